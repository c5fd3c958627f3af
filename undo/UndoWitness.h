#pragma once
// Records in the undo record what a save replaces, as the save does it:
// the old file itself where the save swaps the new one in by rename (moved
// into the record, not copied, where both share a file system), else a
// copy of the old content; and at the end what the save wrote.

#include "files/FileStream.h"
#include "undo/UndoRecord.h"

namespace run {

class UndoWitness : public platform::SaveWitness {
 public:
  // Writes the record's entry for the file (still pending) before the
  // save touches anything: a record that cannot take it fails here.
  UndoWitness(UndoRecord& record, const FileLocation& location, off_t oldSize, std::uint64_t oldChecksum);

  platform::OldFileFate OldFileSwappedOut(int folderFd, const std::string& oldName) override;
  void BeforeInPlaceWrite(int oldFd, off_t oldSize) override;
  void Saved(const platform::FileIdentity& identity, off_t size, std::uint64_t checksum) override;

 private:
  UndoRecord& record_;
  UndoSlot slot_;
  off_t oldSize_;
};

}  // namespace run
