#include "files/Folder.h"

#include "files/FileIo.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

std::optional<Folder> Folder::Adopt(int fd) {
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  return Folder(fd, st.st_dev, st.st_ino);
}

std::optional<Folder> Folder::Open(const std::string& path) {
  return Adopt(OpenAt(AT_FDCWD, path.empty() ? "." : path, kFolderByPath).Release());
}

std::optional<Folder> Folder::OpenChild(const std::string& name, dev_t device, ino_t inode) const {
  auto child = Adopt(OpenAt(fd_, name, kFolderNoLink).Release());
  if (child && (child->device_ != device || child->inode_ != inode)) return std::nullopt;
  return child;
}

std::optional<Folder> Folder::OpenBeneath(const std::string& relative) const {
  open_how how{};
  how.flags = kFolderByPath | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long fd = Retrying([&] { return ::syscall(SYS_openat2, fd_, relative.c_str(), &how, sizeof how); });
  return Adopt(static_cast<int>(fd));
}

Folder::Folder(Folder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), device_(other.device_), inode_(other.inode_) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    device_ = other.device_;
    inode_ = other.inode_;
  }
  return *this;
}

Folder::~Folder() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
