#pragma once
// The directory walk: the entries of a folder matching the wildcard, then
// its subfolders, depth first. It owns what lasts across files (the open
// folders from the root down, the files already seen, the read-ahead) and
// hands each file it accepts to a file step.

#include "files/DirectoryEnum.h"
#include "files/Folder.h"
#include "files/ReadAhead.h"
#include "files/WildcardList.h"
#include "run/FilesSeen.h"
#include "run/Omission.h"
#include "run/ReadAheadUse.h"
#include "run/RunCounters.h"
#include "undo/UndoLog.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace run {

class FileStep;
class RunHost;
class SubfolderListing;
struct WalkedFile;


class TreeWalk {
 public:
  // How many folders, from the one being searched up, the walk holds open
  // at most, besides the root; those above are opened again through ".."
  // on the way back. Each costs two descriptors while its subfolders are
  // walked.
  static constexpr std::size_t kHeldFolders = 16;

  // reading: how the files are read, by the read-ahead and the steps.
  // omissions: where what could not be searched is named.
  TreeWalk(RunHost& host, RunCounters& counters, Omissions& omissions, ReadAheadUse readAhead,
           text::TextReading reading);
  TreeWalk(const TreeWalk&) = delete;
  TreeWalk& operator=(const TreeWalk&) = delete;

  // Walks from the directory text, handing each accepted file to `step`.
  void Walk(const std::string& directory, const std::string& wildcard, FileStep& step);
  // Hands each of the files that `paths` name to `step`, in their order:
  // the files another tool chose, in place of a folder and a wildcard. A
  // file that cannot be taken is named, with its reason.
  void WalkFiles(const std::vector<std::string>& paths, FileStep& step);

  FilesSeen& Seen() { return filesSeen_; }
  // Names something the run could not do, after the summary.
  void Omit(Omission omission) { omissions_.push_back(std::move(omission)); }
  text::TextReading Reading() const { return reading_; }
  // The read-ahead, where a thread could be had for it.
  files::ReadAhead* Ahead() { return readAhead_ ? &*readAhead_ : nullptr; }
  // Where the file lies, from the root's identity down, for the undo record.
  undo::FileLocation LocationOf(const WalkedFile& file) const;

  // Waits until the read-ahead has read all it may for now (for tests
  // that change files behind it).
  void WaitUntilReadAheadIdle() {
    if (readAhead_) readAhead_->WaitUntilIdle();
  }

 private:
  // A folder on the way down from the root, while the walk is in it.
  struct Level {
    std::optional<files::Folder> folder;  // let go of while far above the folder searched
    dev_t device = 0;
    ino_t inode = 0;
    SubfolderListing* subfolders = nullptr;  // its subfolder pass, while under way
  };
  class Entered;

  // Walks a folder: `level` is the top of the levels, or none where the
  // directory text names no folder that could be opened.
  void WalkFolder(const std::string& dir, Level* level);
  void FilePass(const std::string& dir, const files::Folder* folder, const std::string& prefix);
  void SubfolderPass(const std::string& dir, Level* level, const std::string& prefix);
  void EnterSubfolder(const std::string& dir, Level& parent, const files::DirEntry& entry,
                      const std::string& prefix);
  // Lets go of the highest folder held while more than kHeldFolders are.
  void HoldFewerFolders();
  // Opens the parent of the top level again, where it was let go of.
  void RegainParent(Level& parent);
  void OmitFolder(const std::string& dir, OmissionKind kind, base::Cause cause = {});
  bool Stopped() const;
  bool AcceptedForFileStep(const files::DirEntry& entry) const;
  // One file of WalkFiles, `name` in its folder.
  void VisitChosenFile(const std::string& path, const files::Folder& folder, const std::string& name);
  // Whether the folder is the root or one of the folders entered below it.
  bool IsFolderOnThePath(dev_t device, ino_t inode) const;

  RunHost& host_;
  RunCounters& counters_;
  text::TextReading reading_;
  FileStep* step_ = nullptr;
  files::WildcardList wildcards_;
  // The folder the directory text's folder part names, and the folders
  // entered below it: where each file lies, for the undo record.
  std::string rootText_;
  dev_t rootDevice_ = 0;
  ino_t rootInode_ = 0;
  std::vector<undo::FolderStep> folders_;
  // The folders entered, from the root down; the root and those from
  // firstHeld_ on are held open.
  std::deque<Level> levels_;
  std::size_t firstHeld_ = 0;
  Omissions& omissions_;
  std::optional<files::ReadAhead> readAhead_;
  FilesSeen filesSeen_;
};

}  // namespace run
