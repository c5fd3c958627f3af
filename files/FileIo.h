#pragma once
// The small system-call helpers that loading, saving, restoring and the
// undo record share. Every file is named relative to an open folder, every
// descriptor is closed on exec, and every call is retried when a signal
// interrupts it.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/Failure.h"
#include "base/FileDescriptor.h"

namespace files {

// A folder named by a path text, as a typed path is meant: links on the way
// and at its end are followed.
inline constexpr int kFolderByPath = O_RDONLY | O_DIRECTORY;
// A folder met one name at a time below a folder already open: the name
// must be the folder itself, never a link to one.
inline constexpr int kFolderNoLink = kFolderByPath | O_NOFOLLOW;

// call() again while it fails with EINTR.
template <class Call>
auto Retrying(Call call) {
  decltype(call()) result;
  do result = call();
  while (result < 0 && errno == EINTR);
  return result;
}

// The folder part of a path text (up to its last "/", "" for none) and
// the name after it.
std::pair<std::string, std::string> SplitPath(const std::string& path);

// openat, with O_CLOEXEC added.
base::FileDescriptor OpenAt(int folder, const std::string& name, int flags, mode_t mode = 0);

// A second descriptor of the same open file, closed on exec.
base::FileDescriptor Duplicate(int fd);

// Makes the folder `name` unless it is there already (of whatever kind:
// the caller opens it and sees); false (errno set) when neither.
bool MakeFolderAt(int folder, const std::string& name, mode_t mode = 0700);

// Creates `name` in folder (O_EXCL, never following a link) and takes
// flock(LOCK_EX) on it, making sure the name still holds the file locked.
// An invalid descriptor (errno set) when any of that fails. status, when
// given, receives the new file's statx.
base::FileDescriptor CreateLocked(int folder, const std::string& name, int access, mode_t mode,
                            struct statx* status = nullptr);

// flock(LOCK_EX | LOCK_NB): false (errno EWOULDBLOCK) when another holds it.
bool TryLock(int fd);

// Whether `name` in folder is still the open file fd.
bool StillNamed(int folder, const std::string& name, int fd, struct statx* status = nullptr);

enum class WriteOutcome { Complete, Short };

// Writes all of bytes at offset; Short when the file system takes less
// (full disk, file-size limit, quota, I/O error), with errno set.
WriteOutcome WriteAllAt(int fd, std::string_view bytes, off_t offset);
// The same at the descriptor's position (an O_APPEND log, say).
WriteOutcome WriteAll(int fd, std::string_view bytes);

// Reads into [data, data + size) from offset until it is full or the file
// ends; the count read, or -1 with errno set.
ssize_t ReadFullyAt(int fd, char* data, std::size_t size, off_t offset);

// Everything from the descriptor's position to the end; `expected`, when
// the caller knows about how much that is, sizes the first read. nullopt
// when a read fails.
std::optional<std::string> ReadAll(int fd, std::size_t expected = 0);

// Copies length bytes of from, starting at fromOffset, to the start of to.
// Short (errno set) when fewer arrive.
WriteOutcome CopyBytes(int from, off_t fromOffset, int to, off_t length);

// Calls visit(name) for each entry of the open folder but "." and "..";
// false when the folder cannot be listed.
template <class Visit>
bool ForEachEntry(int folder, Visit visit) {
  // A fresh open: a duplicate would share, and move, the caller's position.
  base::FileDescriptor own = OpenAt(folder, ".", kFolderNoLink);
  // Closed however the visit ends, an exception included.
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(own ? ::fdopendir(own.get()) : nullptr, &::closedir);
  if (!listing) return false;
  own.Release();
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") visit(std::string(name));
  }
  return true;
}

// Raises message with the failing call and the errno it left.
[[noreturn]] inline void Fail(base::FailureKind kind, const std::string& message, const char* call, int error = errno) {
  throw base::Failure(kind, message, base::Cause{call, error});
}

}  // namespace files
