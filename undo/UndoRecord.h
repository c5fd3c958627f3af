#pragma once
// The undo record: what each run needs to take its rewrites back, kept
// under the user's state folder so that it outlives the program.
//
// On disk, below the state folder (mode 0700):
//   lock                      flock()ed while a run records or an undo runs
//   runs/<sequence>/entries   append-only log of the run's files
//   runs/<sequence>/old/<g>/<i>  the old content of the log's entry
//                             128 g + i (older runs: old/<n>)
//   runs/<sequence>/size      what the run keeps, written at its end
//   runs/<sequence>/undone/<g>/<i>  what an undo's restore of entry
//                             128 g + i replaced, removed with the run
//   trash/                    dropped runs, emptied by the sweeper
// A log record is written whole or, after a crash, torn at the end of the
// log. An entry becomes restorable by a later "done" record, appended once
// the file's save has succeeded; one that a dead save left pending, when
// its file is what the entry says that save was to write and the slot
// holds the old content. UndoLog.h tells a torn end from damage.

#include <sys/types.h>

#include <cerrno>

#include "base/FileDescriptor.h"
#include "undo/StateFolder.h"
#include "undo/UndoLog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace files {
struct SaveSeams;
}

namespace undo {

struct RecordedRun {
  std::uint64_t sequence = 0;
  OldLayout layout = OldLayout::Grouped;
  std::vector<RecordedFile> files;    // done entries, in the order recorded
  // Entries never done whose log says what the save was to write: a save
  // that died, or failed, after it had put the new file in place.
  std::vector<RecordedFile> pending;
  std::vector<DamagedEntry> damaged;  // entries the log cannot vouch for
  // The log cannot be read at all: nothing in it is trusted, and damaged
  // holds an entry for each old content kept.
  bool logUnreadable = false;
  bool Damaged() const { return logUnreadable || !damaged.empty(); }
};

// Where one file's old content goes. Borrowed from the record that made it;
// valid while that record lives.
class UndoSlot {
 public:
  // The folder of the current run's old contents, and the entry's name there.
  int FolderFd() const { return folderFd_; }
  const std::string& Name() const { return name_; }

  // Moves the old file (named `name` in `fromFolderFd`) into the slot without
  // copying. False when it lies on another file system (the caller copies
  // instead); Failure naming the state folder for any other refusal.
  bool KeepOldFile(int fromFolderFd, const std::string& name);
  // Copies the first `size` bytes of the old file into the slot. Failure
  // naming the state folder when they cannot all be written (a full disk):
  // then the save must not happen.
  void CopyOldContent(int oldFd, off_t size);
  // Puts the old file that KeepOldFile moved into the slot back at `name`
  // in `toFolderFd`, for a save that is taken back. False when it was
  // copied, not moved, or cannot be moved back.
  bool ReturnOldFile(int toFolderFd, const std::string& name);
  // The old content is in place.
  bool Holds() const { return holds_; }

 private:
  friend class UndoRecord;
  // The slot's path, for messages.
  std::string DisplayPath() const;
  [[noreturn]] void Fail(const char* call, int error = errno) const;

  UndoSlot(int folderFd, std::string name, std::uint64_t index, std::uint64_t sequence, const std::string& stateFolder,
           off_t oldSize)
      : folderFd_(folderFd),
        name_(std::move(name)),
        index_(index),
        sequence_(sequence),
        stateFolder_(stateFolder),
        oldSize_(oldSize) {}

  int folderFd_;
  std::string name_;
  std::uint64_t index_;
  std::uint64_t sequence_;  // the run's
  std::string stateFolder_;
  off_t oldSize_;
  bool holds_ = false;
  bool moved_ = false;  // holds the old file itself
};

// The record, opened and locked for one run or one undo; the lock ends with
// the object. Another instance holding it makes the opening fail.
class UndoRecord {
 public:
  // Throws Failure: CannotCreateMessage naming the folder when it cannot
  // be used, RecordInUseMessage when another instance holds the lock.
  // seams: the tests' hooks at the record's steps of a save, none in the
  // program; handed on to the saves that this record witnesses.
  explicit UndoRecord(const files::SaveSeams* seams = nullptr);
  explicit UndoRecord(const std::string& stateFolder, const files::SaveSeams* seams = nullptr);
  // Ends a run still open, as EndRun does, ignoring failures.
  ~UndoRecord();
  UndoRecord(const UndoRecord&) = delete;
  UndoRecord& operator=(const UndoRecord&) = delete;

  const std::string& Folder() const { return folder_; }
  const files::SaveSeams* Seams() const { return seams_; }

  // --- Recording a run ---

  // Starts the run's record; BeginFile calls it at the first file, so a run
  // that rewrites nothing leaves no record.
  void BeginRun();
  // Records a pending entry for a file about to be saved, with what the
  // save will write. Failure naming the state folder when it cannot be
  // written: then the save must not happen.
  UndoSlot BeginFile(const FileLocation& location, off_t oldSize, std::uint64_t oldChecksum, off_t newSize,
                     std::uint64_t newChecksum);
  // The save succeeded: the entry becomes restorable. An entry whose slot
  // never received the old content stays pending.
  void Commit(const UndoSlot& slot, off_t newSize, std::uint64_t newChecksum);
  // A save may have changed its file and never got its entry done: the run
  // is kept at its end even with nothing done, so that the undo finds the
  // entry.
  void KeepRun() { keepRun_ = true; }
  // Ends the run: a run with nothing done is removed, then the record is
  // pruned to the last 10 runs and 1 GiB, oldest first; the newest run is
  // kept whole whatever its size. Once a run has a done entry, the runs it
  // pushes out of those limits go at once, not at its end.
  void EndRun();

  // --- Undoing ---

  // The newest run: the undo takes back this one or none. Runs that hold
  // nothing to undo (no done entry, no damage: cut off before any file
  // was saved) are removed on the way; a damaged run is returned as it is,
  // so that the undo reports it instead of reaching past it. nullopt when
  // there is no run.
  std::optional<RecordedRun> NewestRun();
  // The old content of a recorded file; nullopt when the record's copy is
  // missing or is not what was recorded.
  std::optional<std::string> OldContent(const RecordedRun& run, const RecordedFile& file) const;
  // The path of an entry's old content, for messages.
  std::string OldContentPath(const RecordedRun& run, const RecordedFile& file) const;
  std::string OldContentPath(const RecordedRun& run, std::uint64_t index) const;
  // The path of the run's log, for messages.
  std::string LogPath(const RecordedRun& run) const;
  // Moves the file `name` in folderFd, which an undo's restore of entry
  // `index` replaced, into the run's folder (undone/), to go with it.
  // False when it cannot.
  bool SetAside(const RecordedRun& run, std::uint64_t index, int folderFd, const std::string& name);
  // Removes a run's record. Failure naming the state folder when it cannot.
  void DropRun(const RecordedRun& run);

  // --- What a dead save left ---

  // `leftover` in the folder folderFd (open as fd, locked), the new-file
  // name of a save by rename beside the file `name`: when it holds the old
  // content of a pending entry for that file whose slot is empty, the save
  // died (or could not swap back) after the exchange, and it goes into that
  // slot, moved or copied. True when taken; Failure naming the state folder
  // when it should be and cannot.
  bool TakeLeftOldFile(int folderFd, const std::string& leftover, int fd, const std::string& name);

  // Whether some run is recorded: cheap, takes no lock, never throws.
  static bool HasUndoableRun();
  static bool HasUndoableRun(const std::string& stateFolder);

 private:
  struct RunSizeEntry {
    std::uint64_t sequence;
    std::uint64_t size;
  };

  // A CannotCreateMessage naming the folder, with the call that failed.
  [[noreturn]] void Fail(const char* call, int error = errno) const;
  void Append(const std::string& record);
  bool AppendEnd();
  std::optional<RecordedRun> ReadRun(std::uint64_t sequence);
  int GroupFolderFor(std::uint64_t index);
  void KeepWithinLimits();
  void Prune();
  bool Discard(std::uint64_t sequence);

  std::string folder_;
  const files::SaveSeams* seams_;
  base::FileDescriptor folderFd_;
  base::FileDescriptor lockFd_;
  base::FileDescriptor runsFd_;
  base::FileDescriptor trashFd_;
  // Where the undo of run undoneSequence_ sets files aside: its current group.
  std::uint64_t undoneSequence_ = 0;
  std::uint64_t undoneGroup_ = 0;
  base::FileDescriptor undoneGroupFd_;
  std::uint64_t trashCount_ = 0;
  // The run being recorded.
  std::uint64_t sequence_ = 0;
  base::FileDescriptor runFd_;
  base::FileDescriptor oldFd_;
  base::FileDescriptor groupFd_;  // the old contents' current group
  base::FileDescriptor logFd_;
  off_t logSize_ = 0;
  std::uint64_t nextIndex_ = 0;
  bool anyDone_ = false;
  bool keepRun_ = false;
  std::uint64_t storedBytes_ = 0;  // old contents this run keeps
  // The runs before this one that still fit beside it, newest first.
  std::optional<std::vector<RunSizeEntry>> earlierRuns_;
};

}  // namespace undo
