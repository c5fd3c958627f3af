#pragma once
// Records in the undo record what a save replaces, as the save does it:
// first the entry, with what the save will write; then the old file itself
// where the save swaps the new one in by rename (moved into the record,
// not copied, where both share a file system), else a copy of the old
// content; and at the end that the save is done.

#include "files/FileSave.h"
#include "files/FileStream.h"
#include "undo/UndoRecord.h"

#include <optional>

namespace undo {

class UndoWitness : public files::SaveWitness {
 public:
  UndoWitness(UndoRecord& record, const FileLocation& location, off_t oldSize, std::uint64_t oldChecksum);

  // Writes the record's entry for the file (still pending) before the save
  // touches anything: a record that cannot take it fails here.
  void WillSave(off_t newSize, std::uint64_t newChecksum) override;
  files::OldFileFate OldFileSwappedOut(int folderFd, const std::string& oldName) override;
  void BeforeInPlaceWrite(int oldFd, off_t oldSize) override;
  void Saved(const files::FileIdentity& identity, off_t size, std::uint64_t checksum) override;
  bool ReturnOldFile(int folderFd, const std::string& oldName) override;
  void TakenBack() override;
  // A save that may have changed the file without its entry being done
  // keeps the run in the record.
  ~UndoWitness() override;

 private:
  UndoSlot& Slot();

  UndoRecord& record_;
  FileLocation location_;
  off_t oldSize_;
  std::uint64_t oldChecksum_;
  std::optional<UndoSlot> slot_;  // once the entry is written
  bool unsettled_ = false;        // the save may have changed the file, and is not done
};

}  // namespace undo
