#include "undo/UndoWitness.h"

#include "base/Failure.h"
#include "base/FileDescriptor.h"
#include "files/FileIo.h"

#include <fcntl.h>

#include <cerrno>

namespace run {

UndoWitness::UndoWitness(UndoRecord& record, const FileLocation& location, off_t oldSize,
                         std::uint64_t oldChecksum)
    : record_(record), slot_(record.BeginFile(location, oldSize, oldChecksum)), oldSize_(oldSize) {}

platform::OldFileFate UndoWitness::OldFileSwappedOut(int folderFd, const std::string& oldName) {
  if (slot_.KeepOldFile(folderFd, oldName)) return platform::OldFileFate::MovedAway;
  // The record lies on another file system: copy what cannot be moved.
  const platform::FileDescriptor old(::openat(folderFd, oldName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!old) platform::Fail(platform::CannotCreateMessage(record_.Folder()), "openat", errno);
  slot_.CopyOldContent(old.get(), oldSize_);
  return platform::OldFileFate::LeftThere;
}

void UndoWitness::BeforeInPlaceWrite(int oldFd, off_t oldSize) { slot_.CopyOldContent(oldFd, oldSize); }

void UndoWitness::Saved(const platform::FileIdentity&, off_t size, std::uint64_t checksum) {
  record_.Commit(slot_, size, checksum);
}

}  // namespace run
