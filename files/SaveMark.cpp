/*
 * Stores the copy's display path in an extended attribute of the file itself, and uses flock to
 * tell a running save from a dead one. The mark outlives a killed process but its lock does not,
 * so a marked file that can be locked was cut off.
 */
#include "files/SaveMark.h"

#include "base/Failure.h"

#include <sys/file.h>
#include <sys/xattr.h>

#include <cerrno>

using namespace base;

namespace files {

namespace {

constexpr const char* kMark = "user.numoria.backup";

}  // namespace

void MarkSaveInPlace(int fd, int lockFd, const std::string& displayPath, const std::string& backupDisplayPath) {
  // Only EWOULDBLOCK means another holder; after any other flock error the save goes on unlocked.
  if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
    throw Failure(FailureKind::SavedElsewhere, SavedElsewhereMessage(displayPath), Cause{"flock", EWOULDBLOCK});
  ::fsetxattr(fd, kMark, backupDisplayPath.data(), backupDisplayPath.size(), 0);
}

void UnmarkSaveInPlace(int fd) { ::fremovexattr(fd, kMark); }

void RefuseMarkedFile(int fd, const std::string& displayPath) {
  char backup[4096];
  const ssize_t size = ::fgetxattr(fd, kMark, backup, sizeof backup);
  if (size < 0) return;  // no mark: no save of it is under way or was cut off
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
    throw Failure(FailureKind::SavedElsewhere, SavedElsewhereMessage(displayPath), Cause{"flock", EWOULDBLOCK});
  ::flock(fd, LOCK_UN);
  // The attribute's value has no terminator, so its size bounds the string.
  throw Failure(FailureKind::InterruptedSave, InterruptedSaveMessage(displayPath, std::string(backup, static_cast<std::size_t>(size))),
                Cause{"marked by an interrupted save in place", 0});
}

}  // namespace files
