/*
 * Ties one file's save to its entry in the undo record: WillSave creates the pending entry and its
 * slot, the swap or in-place path fills the slot with the old content, and Saved commits it.
 * unsettled_ carries the state between these calls to the destructor.
 */
#include "undo/UndoWitness.h"
#include "files/FileSave.h"

#include "base/Failure.h"
#include "base/FileDescriptor.h"
#include "files/FileIo.h"

#include <fcntl.h>

#include <cerrno>

namespace undo {

UndoWitness::UndoWitness(UndoRecord& record, const FileLocation& location, off_t oldSize,
                         std::uint64_t oldChecksum)
    : record_(record), location_(location), oldSize_(oldSize), oldChecksum_(oldChecksum) {}

void UndoWitness::WillSave(off_t newSize, std::uint64_t newChecksum) {
  slot_.emplace(record_.BeginFile(location_, oldSize_, oldChecksum_, newSize, newChecksum));
}

UndoSlot& UndoWitness::Slot() {
  // A save tells WillSave before anything else.
  if (!slot_) files::Fail(base::FailureKind::CannotCreate, base::CannotCreateMessage(record_.Folder()), "no entry", 0);
  return *slot_;
}

UndoWitness::~UndoWitness() {
  if (unsettled_) record_.KeepRun();
}

files::OldFileFate UndoWitness::OldFileSwappedOut(int folderFd, const std::string& oldName) {
  // Set before the slot is filled, so that if the move or the copy throws, the destructor still
  // keeps the run and its pending entry.
  unsettled_ = true;  // the new file is in place
  if (Slot().KeepOldFile(folderFd, oldName)) return files::OldFileFate::MovedAway;
  // The record lies on another file system: copy what cannot be moved.
  const base::FileDescriptor old = files::OpenAt(folderFd, oldName, O_RDONLY | O_NOFOLLOW);
  if (!old) files::Fail(base::FailureKind::CannotCreate, base::CannotCreateMessage(record_.Folder()), "openat", errno);
  Slot().CopyOldContent(old.get(), oldSize_);
  return files::OldFileFate::LeftThere;
}

void UndoWitness::BeforeInPlaceWrite(int oldFd, off_t oldSize) {
  // Copied first: if this throws, the file is untouched and unsettled_ stays false.
  Slot().CopyOldContent(oldFd, oldSize);
  unsettled_ = true;  // the file is written next
}

void UndoWitness::Saved(const files::FileIdentity&, off_t size, std::uint64_t checksum) {
  // If Commit throws, unsettled_ stays true and the run is kept.
  record_.Commit(Slot(), size, checksum);
  unsettled_ = false;
}

void UndoWitness::TakenBack() { unsettled_ = false; }

bool UndoWitness::ReturnOldFile(int folderFd, const std::string& oldName) {
  // Tests slot_ directly: with no entry the answer is false, where Slot() would throw.
  return slot_ && slot_->ReturnOldFile(folderFd, oldName);
}

}  // namespace undo
