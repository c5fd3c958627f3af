/*
 * Puts files into the states that tests of saving need, and runs work in forked children that may
 * be killed or limited. The children leave through _exit, so the test program's exit handlers and
 * inherited stdio buffers do not run a second time in them. The parent reaps each child and
 * reports its trouble as a test failure.
 */
#include "tests/ChildProcess.h"
#include "tests/FileFaults.h"

#include "files/FileSave.h"
#include "files/FileStream.h"
#include "undo/RecordSweeper.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <thread>

namespace testing_support {

Attributes AttributesOf(const std::string& path) {
  Attributes attributes;
  char names[4096];
  const ssize_t size = ::llistxattr(path.c_str(), names, sizeof names);
  // The names lie one after another, each ended by a NUL: for user.a and user.b, at goes 0, 7, 14
  // and stops. A failed listing returns -1 and leaves the map empty; a value that cannot be read
  // is kept as an empty string.
  for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    char value[4096];
    const ssize_t n = ::lgetxattr(path.c_str(), names + at, value, sizeof value);
    attributes[names + at] = std::string(value, n < 0 ? 0 : static_cast<std::size_t>(n));
  }
  return attributes;
}

struct stat RewriteWithItsTimesPutBack(const std::string& path, const std::string& bytes) {
  // Without the wait, the rewrite could fall in the same clock tick as the file's last change and
  // leave even the change time equal.
  WaitForTheFileClockToTick();
  struct stat before {};
  EXPECT_EQ(::lstat(path.c_str(), &before), 0) << path;
  // The temporary stream closes at the end of this statement, so its bytes are written before the
  // times are put back.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  const timespec times[2] = {before.st_atim, before.st_mtim};
  EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  return before;
}

std::string Acl(std::initializer_list<std::array<std::uint32_t, 3>> entries) {
  std::string acl;
  const auto put = [&](auto value) { acl.append(reinterpret_cast<const char*>(&value), sizeof value); };
  put(std::uint32_t{2});
  for (const auto& e : entries) {
    // The casts fix the layout: 4 bytes in front, then 8 per entry, so five entries make 44 bytes.
    put(static_cast<std::uint16_t>(e[0]));
    put(static_cast<std::uint16_t>(e[1]));
    put(e[2]);
  }
  return acl;
}

std::string AclForAnotherUser() {
  return Acl({{kAclUserObj, 6, kAclNoId}, {kAclUser, 6, 12345}, {kAclGroupObj, 0, kAclNoId}, {kAclMask, 6, kAclNoId},
              {kAclOther, 0, kAclNoId}});
}

bool KillSaveAfterItsFirstWrite(const std::string& path, const std::string& old, const std::string& content) {
  const pid_t child = ::fork();
  if (child == 0) {
    try {
      files::SaveFileSafely(path, content, "", nullptr);
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(0);
  }
  constexpr std::size_t kBlock = 4096;
  // This descriptor stays on the file it opened, so the loop sees writes made in place, not a new
  // file renamed over path. Both old and content need a full first block, and the two blocks must
  // differ.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  char first[kBlock];
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (::waitpid(child, &status, WNOHANG) == 0) {
    const bool written =
        ::pread(fd, first, kBlock, 0) == static_cast<ssize_t>(kBlock) && std::memcmp(first, old.data(), kBlock) != 0;
    if (written || std::chrono::steady_clock::now() > deadline) {
      EXPECT_TRUE(written) << "the save never wrote its first block";
      ::kill(child, SIGKILL);
      status = WaitForChild(child, "the killed save");
      break;
    }
  }
  ::close(fd);
  // A child that ended by itself, even just before the kill, has a normal exit status and gives
  // false.
  return WIFSIGNALED(status);
}

std::string TextFromChild(const std::function<std::string()>& produce) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  undo::RecordSweeper::Instance().Drain();  // no lock held across the fork
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit must show as a short write
    const std::string text = produce();
    const ssize_t written = ::write(pipeFds[1], text.data(), text.size());
    ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  ::close(pipeFds[1]);
  std::string text;
  char chunk[512];
  // Reads to the end before waiting, since a child with more text than the pipe holds would block
  // in write and never exit.
  for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  const int status = WaitForChild(child, "the child that wrote the text");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return text;
}

}  // namespace testing_support
