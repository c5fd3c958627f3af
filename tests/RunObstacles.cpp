/*
 * Puts real obstacles in a run's way and clears them in the destructors: a tiny mounted file
 * system that can be filled to an exact number of free pages, and an exclusive lock on the undo
 * record's lock file. A refusal by the system ends up in a flag, which a test has to ask for
 * before it relies on the obstacle.
 */
#include "tests/RunObstacles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace testing_support {
namespace {

constexpr std::size_t kPage = 4096;

// Free pages of the file system that holds folder; 0 when it cannot tell.
std::size_t FreePages(const std::string& folder) {
  struct statvfs st {};
  if (::statvfs(folder.c_str(), &st) != 0) return 0;
  return static_cast<std::size_t>(st.f_bavail) * st.f_frsize / kPage;
}

}  // namespace

SmallDisk::SmallDisk(std::string folder, std::size_t pages) : folder_(std::move(folder)) {
  const std::string options = "size=" + std::to_string(pages * kPage) + ",mode=0755";
  mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

bool SmallDisk::LeaveFree(const std::string& name, std::size_t pages) const {
  // With 10 pages free and 3 to be left, the loop counts from 3 to 9 and writes 7 pages; the
  // second count at the end confirms the result.
  const std::size_t free = FreePages(folder_);
  if (!mounted_ || free < pages) return false;
  const int fd = ::open((folder_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string page(kPage, 'x');
  bool written = true;
  for (std::size_t i = pages; i < free && written; ++i) written = ::write(fd, page.data(), page.size()) == kPage;
  ::close(fd);
  return written && FreePages(folder_) == pages;
}

RecordHeldElsewhere::RecordHeldElsewhere(const std::string& stateHome) {
  std::string folder = stateHome;
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  folder += "/numoria";
  lockPath_ = folder + "/lock";
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
  fd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // The lock belongs to this open of the file, so another open conflicts with it even within the
  // same process. Closing fd_ releases it; the lock file stays.
  held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

RecordHeldElsewhere::~RecordHeldElsewhere() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace testing_support
