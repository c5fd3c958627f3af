#pragma once
// The directory walk: the entries of a folder matching the wildcard, then
// its subfolders, depth first. It owns what lasts across files (the open
// folders from the root down, the files already seen, the read-ahead) and
// hands each file it accepts to a file step.

#include "files/DirectoryEnum.h"
#include "files/ReadAhead.h"
#include "run/FilesSeen.h"
#include "run/RunCounters.h"
#include "undo/UndoLog.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {
class Folder;
}

namespace run {

class FileStep;
class RunHost;
struct WalkedFile;

// Whether the files about to be loaded are read ahead by a thread.
enum class ReadAheadUse { ReadAhead, LoadOnly };

class TreeWalk {
 public:
  // reading: how the files are read, by the read-ahead and the steps.
  TreeWalk(RunHost& host, RunCounters& counters, ReadAheadUse readAhead, platform::TextReading reading);
  TreeWalk(const TreeWalk&) = delete;
  TreeWalk& operator=(const TreeWalk&) = delete;

  // Walks from the directory text, handing each accepted file to `step`.
  void Walk(const std::string& directory, const std::string& wildcard, FileStep& step);

  FilesSeen& Seen() { return filesSeen_; }
  platform::TextReading Reading() const { return reading_; }
  // The read-ahead, where a thread could be had for it.
  platform::ReadAhead* Ahead() { return readAhead_ ? &*readAhead_ : nullptr; }
  // Where the file lies, from the root's identity down, for the undo record.
  FileLocation LocationOf(const WalkedFile& file) const;

  // Waits until the read-ahead has read all it may for now (for tests
  // that change files behind it).
  void WaitUntilReadAheadIdle() {
    if (readAhead_) readAhead_->WaitUntilIdle();
  }

 private:
  void WalkFolder(const std::string& dir, const platform::Folder* folder);
  void FilePass(const std::string& dir, const platform::Folder* folder, const std::string& prefix);
  void SubfolderPass(const std::string& dir, const platform::Folder* folder, const std::string& prefix);
  bool Stopped() const;
  bool AcceptedForFileStep(const platform::DirEntry& entry) const;
  // Whether the folder is the root or one of the folders entered below it.
  bool IsFolderOnThePath(dev_t device, ino_t inode) const;

  RunHost& host_;
  RunCounters& counters_;
  platform::TextReading reading_;
  FileStep* step_ = nullptr;
  std::string wildcard_;
  // The folder the directory text's folder part names, and the folders
  // entered below it: where each file lies, for the undo record.
  std::string rootText_;
  dev_t rootDevice_ = 0;
  ino_t rootInode_ = 0;
  std::vector<FolderStep> folders_;
  std::optional<platform::ReadAhead> readAhead_;
  FilesSeen filesSeen_;
};

}  // namespace run
