#pragma once
// The small system-call helpers that loading, saving and restoring share.
// Every file is named relative to an open folder.

#include <sys/types.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>

#include "base/Failure.h"
#include "base/FileDescriptor.h"

namespace platform {

// The folder part of a path text (up to its last "/", "" for none) and
// the name after it.
std::pair<std::string, std::string> SplitPath(const std::string& path);

// openat, retried when a signal interrupts it.
FileDescriptor OpenAt(int folder, const std::string& name, int flags, mode_t mode = 0);

// Creates `name` in folder (O_EXCL, never following a link) and takes
// flock(LOCK_EX) on it, making sure the name still holds the file locked.
// An invalid descriptor (errno set) when any of that fails.
FileDescriptor CreateLocked(int folder, const std::string& name, int access, mode_t mode);

// flock(LOCK_EX | LOCK_NB): false (errno EWOULDBLOCK) when another holds it.
bool TryLock(int fd);

// Whether `name` in folder is still the open file fd.
bool StillNamed(int folder, const std::string& name, int fd);

enum class WriteOutcome { Complete, Short };

// Writes all of bytes at offset; Short when the file system takes less
// (full disk, file-size limit, quota, I/O error), with errno set.
WriteOutcome WriteAllAt(int fd, std::string_view bytes, off_t offset);

// Reads into [data, data + size) from offset until it is full or the file
// ends; the count read, or -1 with errno set.
ssize_t ReadFullyAt(int fd, char* data, std::size_t size, off_t offset);

// Copies length bytes of from, starting at fromOffset, to the start of to.
// Short (errno set) when fewer arrive.
WriteOutcome CopyBytes(int from, off_t fromOffset, int to, off_t length);

// Raises message with the failing call and the errno it left.
[[noreturn]] inline void Fail(FailureKind kind, const std::string& message, const char* call, int error = errno) {
  throw Failure(kind, message, Cause{call, error});
}

}  // namespace platform
