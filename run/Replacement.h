#pragma once
// The replacement run: the Execute command's driver with its guard and
// counters, the directory walk and the file step; and the listing, a walk
// that writes nothing. It speaks bytes and flags; everything it needs of
// the window comes through the RunHost.

#include "files/DirectoryEnum.h"
#include "files/ReadAhead.h"
#include "run/FilesSeen.h"
#include "run/RunHost.h"
#include "run/RunListing.h"
#include "undo/UndoRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Folder;
struct FileAsLoaded;
}

namespace run {

// The five counts the summary reports; zero at the start of every run.
// 64 bits: a listing adds whole files' counts, and a tree can hold more
// than 2^31 occurrences.
struct RunCounters {
  std::int64_t DirCount = 0;      // directories entered
  std::int64_t FileCount = 0;     // files the file step began work on
  std::int64_t RewriteCount = 0;  // files written back
  std::int64_t ReplaceCount = 0;  // occurrences replaced
  std::int64_t SkipCount = 0;     // occurrences passed over
  bool operator==(const RunCounters&) const = default;
};

// A file as the walk hands it on: its folder, held open by the walk (none
// when the directory text names no folder that the run listed), its name
// there, and the entry the listing gave.
struct ListedFile {
  const platform::Folder* folder;
  std::string name;
  const platform::DirEntry& entry;
};

class Replacement {
 public:
  explicit Replacement(RunHost& host) : host_(host) {}
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // The Execute command: refuses while a run is under way; otherwise walks
  // the tree from the directory text and ends with the summary. A failure
  // ends the run (commands enabled again, not busy) and leaves through here.
  void Execute();
  // The listing command: walks exactly as Execute would, but never asks,
  // replaces or writes; ends with the list of what a run would do and the
  // summary such a run without confirmation would write.
  void List();
  // The undo command: puts back the files of the last recorded run that
  // are still as it left them; lists what it restored and what it left.
  void Undo();
  // Whether a recorded run is there to undo.
  static bool CanUndo();

  // The walk: the entries of Dir matching Wildcard, then the subfolders.
  // folder: the open folder that Dir's folder part names.
  void ReplaceDir(std::string Dir, std::string Wildcard, const platform::Folder* folder);
  // The file step for the entry the walk listed at Path.
  void ReplaceFile(const std::string& Path, const ListedFile& file);
  // The listing's file step: counts what ReplaceFile would replace.
  void ListFile(const std::string& Path, const ListedFile& file);

  // Waits until the read-ahead of a run under way has read all it may for
  // now (for tests that change files behind it).
  void WaitUntilReadAheadIdle() {
    if (readAhead_) readAhead_->WaitUntilIdle();
  }

  // The counts of the current run, or of the last one.
  const RunCounters& Counters() const { return counters_; }

 private:
  enum class Mode { Replace, List };

  bool Stopped() { return host_.Flag(ConfirmButton::Stop) != 0; }
  void Walk(Mode mode);
  void FileStep(const std::string& Path, const ListedFile& file);
  void SubfolderPass(const std::string& Dir, const std::string& Wildcard, const platform::Folder* folder,
                     const std::string& prefix);
  bool AcceptedForFileStep(const platform::DirEntry& entry) const;
  // Whether the folder is the root or one of the folders entered below it.
  bool IsFolderOnThePath(dev_t device, ino_t inode) const;
  void ReplaceOccurrences(std::size_t found);
  void SaveReplaced(const std::string& Path, const ListedFile& file, const platform::FileAsLoaded& loaded);
  FileLocation LocationOf(const ListedFile& file, const std::string& Path) const;
  UndoRecord& Record();
  void WriteSummary();
  void AppendSummary();

  RunHost& host_;
  Mode mode_ = Mode::Replace;
  std::string directory_;  // the directory text of the walk under way
  // The folder the directory text's folder part names, and the folders
  // entered below it: where each file lies, for the undo record.
  std::string rootText_;
  dev_t rootDevice_ = 0;
  ino_t rootInode_ = 0;
  std::vector<FolderStep> folders_;
  std::optional<UndoRecord> record_;  // opened at the run's first save
  std::optional<platform::ReadAhead> readAhead_;  // of a run that replaces, while it walks
  RunCounters counters_;
  RunListing listing_;
  FilesSeen filesSeen_;
};

}  // namespace run
