#pragma once
// Which file an entry or an open descriptor is, and in what state.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>

namespace files {

struct FileIdentity {
  FileIdentity() = default;
  FileIdentity(dev_t device, ino_t inode, off_t size, timespec mtime, timespec ctime = {},
               std::optional<timespec> birth = std::nullopt)
      : device(device), inode(inode), size(size), mtime(mtime), ctime(ctime), birth(birth) {}

  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec mtime{};
  // The status-change time: a program can put the modification time back,
  // never this one.
  timespec ctime{};
  // Where the file system reports it: tells a reused inode from the file
  // that had it before.
  std::optional<timespec> birth;
};

// The same file in the same state: device, inode, size, modification and
// status-change time (what the lost-update check compares).
bool operator==(const FileIdentity& a, const FileIdentity& b);
FileIdentity IdentityOf(const struct stat& st);
FileIdentity IdentityOf(const struct statx& st);
// The same file, whatever its state: device and inode, and the birth time
// where both sides have one.
bool SameFile(const FileIdentity& a, const FileIdentity& b);

// statx of `name` in the folder `at` (AT_FDCWD for a path; "" with
// AT_EMPTY_PATH for `at` itself), never following a symbolic link at the
// end. nullopt with errno set when it fails.
std::optional<struct statx> StatxAt(int at, const std::string& name, int flags = AT_SYMLINK_NOFOLLOW);
std::optional<struct statx> StatxOf(int fd);

}  // namespace files
