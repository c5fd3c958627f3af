#pragma once
// The undo record: what each run needs to take its rewrites back, kept
// under the user's state folder so that it outlives the program.
//
// On disk, below the state folder (mode 0700):
//   lock                      flock()ed while a run records or an undo runs
//   runs/<sequence>/entries   append-only log of the run's files
//   runs/<sequence>/old/<n>   the old content of the log's entry n
// A log record is written whole or, after a crash, torn at the end of the
// log, where the reader stops. An entry becomes restorable only by a later
// "done" record, appended once the file's save has succeeded.

#include <sys/types.h>

#include "platform/FileDescriptor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace run {


// Where the state folder is looked for.
struct StateSources {
  std::string xdgStateHome;  // $XDG_STATE_HOME; ignored unless absolute
  std::string home;          // $HOME
  // The password database's home of `user`; nullopt: looked up when needed.
  std::optional<std::string> accountHome;
  uid_t user = 0;  // the user the process runs as (effective)

  static StateSources Current();
};

// The state folder's path, without creating anything: $XDG_STATE_HOME/numoria
// or $HOME/.local/state/numoria, unless that folder (or the nearest existing
// folder on the way to it) belongs to someone else; then the account's home
// from the password database. Throws Failure (CannotCreateMessage naming the
// last candidate) when none belongs to the user.
std::string ResolveStateFolder(const StateSources& sources);

// Resolves the state folder and creates it (mode 0700) with the folders on
// the way. Throws Failure naming it when it cannot be used.
std::string StateFolder(const StateSources& sources = StateSources::Current());

// A file as a run reached it: the root text resolved once, then one folder
// at a time by name, each checked against the device and inode it had.
struct FolderStep {
  std::string name;
  dev_t device = 0;
  ino_t inode = 0;
};

struct FileLocation {
  std::string root;  // the run's directory text; should be absolute
  dev_t rootDevice = 0;
  ino_t rootInode = 0;
  std::vector<FolderStep> folders;  // from the root down to the file's folder
  std::string name;                 // the file's name in its folder
  std::string displayPath;          // the path as the window shows it
};

// One file as a finished save left it, read back from the log.
struct RecordedFile {
  std::uint64_t index = 0;  // the entry's number in its run
  FileLocation location;
  off_t oldSize = 0;
  std::uint64_t oldChecksum = 0;
  off_t newSize = 0;
  std::uint64_t newChecksum = 0;
};

struct RecordedRun {
  std::uint64_t sequence = 0;
  std::vector<RecordedFile> files;  // done entries, in the order recorded
};

// Where one file's old content goes. Borrowed from the record that made it;
// valid while that record lives.
class UndoSlot {
 public:
  // old/ of the current run, and the entry's name there.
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
  // The old content is in place.
  bool Holds() const { return holds_; }

 private:
  friend class UndoRecord;
  UndoSlot(int folderFd, std::string name, std::uint64_t index, const std::string& stateFolder, off_t oldSize)
      : folderFd_(folderFd), name_(std::move(name)), index_(index), stateFolder_(stateFolder), oldSize_(oldSize) {}

  int folderFd_;
  std::string name_;
  std::uint64_t index_;
  std::string stateFolder_;
  off_t oldSize_;
  bool holds_ = false;
};

// The record, opened and locked for one run or one undo; the lock ends with
// the object. Another instance holding it makes the opening fail.
class UndoRecord {
 public:
  // Throws Failure (CannotCreateMessage naming the folder) when the folder
  // cannot be used or another instance holds the lock.
  UndoRecord();
  explicit UndoRecord(const std::string& stateFolder);
  // Ends a run still open, as EndRun does, ignoring failures.
  ~UndoRecord();
  UndoRecord(const UndoRecord&) = delete;
  UndoRecord& operator=(const UndoRecord&) = delete;

  const std::string& Folder() const { return folder_; }

  // --- Recording a run ---

  // Starts the run's record; BeginFile calls it at the first file, so a run
  // that rewrites nothing leaves no record.
  void BeginRun();
  // Records a pending entry for a file about to be saved. Failure naming the
  // state folder when it cannot be written: then the save must not happen.
  UndoSlot BeginFile(const FileLocation& location, off_t oldSize, std::uint64_t oldChecksum);
  // The save succeeded: the entry becomes restorable. An entry whose slot
  // never received the old content stays pending.
  void Commit(const UndoSlot& slot, off_t newSize, std::uint64_t newChecksum);
  // Ends the run: a run with nothing done is removed, then the record is
  // pruned to the last 10 runs and 1 GiB, oldest first; the newest run is
  // kept whole whatever its size.
  void EndRun();

  // --- Undoing ---

  // The newest run with a done entry; runs without one are removed on the
  // way. nullopt when there is none.
  std::optional<RecordedRun> NewestRun();
  // The old content of a recorded file; nullopt when the record's copy is
  // missing or is not what was recorded.
  std::optional<std::string> OldContent(const RecordedRun& run, const RecordedFile& file) const;
  // The path of a file's old content, for messages.
  std::string OldContentPath(const RecordedRun& run, const RecordedFile& file) const;
  // Removes a run's record. Failure naming the state folder when it cannot.
  void DropRun(const RecordedRun& run);

  // Whether some run is recorded: cheap, takes no lock, never throws.
  static bool HasUndoableRun();
  static bool HasUndoableRun(const std::string& stateFolder);

 private:
  [[noreturn]] void Fail() const;
  void Append(const std::string& record);
  void RemoveRun(std::uint64_t sequence);

  std::string folder_;
  platform::FileDescriptor folderFd_;
  platform::FileDescriptor lockFd_;
  platform::FileDescriptor runsFd_;
  // The run being recorded.
  std::uint64_t sequence_ = 0;
  platform::FileDescriptor runFd_;
  platform::FileDescriptor oldFd_;
  platform::FileDescriptor logFd_;
  off_t logSize_ = 0;
  std::uint64_t nextIndex_ = 0;
  bool anyDone_ = false;
  std::uint64_t storedBytes_ = 0;  // old contents this run keeps
};

}  // namespace run
