// The directory walk: matching entries first, then the subdirectories,
// depth first, one open folder and one open enumeration per level. Every
// level below the start is opened relative to its parent, without
// following a link, and only when it is still the folder that the parent
// listed.

#include "run/TreeWalk.h"

#include "files/DirectoryEnum.h"
#include "files/Folder.h"
#include "files/SaveNames.h"
#include "run/FileStep.h"
#include "run/RunHost.h"
#include "text/CodePage.h"

#include <climits>
#include <system_error>
#include <unistd.h>

using namespace platform;

namespace run {

namespace {

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

// The folder that holds what `relative` (a folder part, with its last
// "/") names below folder; none when there is no such folder.
std::optional<Folder> FolderBeneath(const Folder* folder, const std::string& relative) {
  if (!folder) return std::nullopt;
  return folder->OpenBeneath(relative);
}

// A relative directory text against the current folder, so that the
// undo record finds the folder again after a restart.
std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char here[PATH_MAX];
  if (!::getcwd(here, sizeof here)) return path;
  return std::string(here) + "/" + path;
}

}  // namespace

TreeWalk::TreeWalk(RunHost& host, RunCounters& counters, ReadAheadUse readAhead, TextReading reading)
    : host_(host), counters_(counters), reading_(reading) {
  // Without a thread the step loads every file itself.
  if (readAhead == ReadAheadUse::ReadAhead) {
    try {
      readAhead_.emplace();
    } catch (const std::system_error&) {
    }
  }
}

void TreeWalk::Walk(const std::string& directory, const std::string& wildcard, FileStep& step) {
  step_ = &step;
  wildcard_ = wildcard;
  // The one path text resolved as such: the folder the directory text's
  // folder part names. Everything below is reached from its handle.
  rootText_ = AbsolutePath(ExtractFilePath(directory));
  const std::optional<Folder> root = Folder::Open(rootText_);
  rootDevice_ = root ? root->Device() : 0;
  rootInode_ = root ? root->Inode() : 0;
  WalkFolder(directory, root ? &*root : nullptr);
}

FileLocation TreeWalk::LocationOf(const WalkedFile& file) const {
  return {rootText_, rootDevice_, rootInode_, folders_, file.name, file.path};
}

bool TreeWalk::Stopped() const { return step_->Stopped(); }

// Directories, symbolic links, FIFOs and the like get no file step, nor
// do the files a save makes beside a file, nor a file this run has already
// loaded or written.
bool TreeWalk::AcceptedForFileStep(const DirEntry& entry) const {
  if (entry.attributes & (faDirectory | faSysFile)) return false;
  if (IsSaveLeftoverName(entry.name)) return false;
  return !filesSeen_.Contains(entry.Identity());
}

void TreeWalk::WalkFolder(const std::string& dir, const Folder* folder) {
  if (Stopped()) return;
  ++counters_.DirCount;
  // The part of the directory text behind the folder it names: empty but
  // for a start text without its final "/", whose last component then
  // begins every name the walk forms.
  const std::string prefix = dir.substr(ExtractFilePath(dir).size());
  FilePass(dir, folder, prefix);
  if (Stopped()) return;
  if (!host_.SubDirChecked()) return;
  SubfolderPass(dir, folder, prefix);
}

void TreeWalk::FilePass(const std::string& dir, const Folder* folder, const std::string& prefix) {
  // A wildcard holding "/" lists a folder below this one.
  const std::string pattern = prefix + wildcard_;
  const std::string below = ExtractFilePath(pattern);
  const std::optional<Folder> listed = below.empty() ? std::nullopt : FolderBeneath(folder, below);
  const Folder* listing = below.empty() ? folder : (listed ? &*listed : nullptr);
  // Where the names listed are the names the file step opens, its files
  // are read ahead.
  const bool readAhead = readAhead_ && listing && listing == folder && prefix.empty();
  if (readAhead) readAhead_->BeginFolder(*listing, pattern, reading_);
  DirectoryEnum files;
  DirEntry entry;
  bool found = listing && files.FindFirst(*listing, pattern.substr(below.size()), faAnyFile, entry);
  for (; found; found = files.FindNext(entry)) {
    if (AcceptedForFileStep(entry)) {
      // The file step opens what dir + name names in dir's folder, and
      // only when that is the entry listed.
      const std::string path = dir + entry.name;
      const std::string name = prefix + entry.name;
      step_->Take(WalkedFile{path, folder, name, entry}, *this);
      if (Stopped()) break;
    }
    host_.ProcessMessages();
  }
  if (readAhead) readAhead_->EndFolder();
}

void TreeWalk::SubfolderPass(const std::string& dir, const Folder* folder, const std::string& prefix) {
  DirectoryEnum dirs;
  DirEntry entry;
  // Only the kind of each entry matters here, which the file system tells
  // without a look at a file; a folder's device and inode are looked at.
  bool found = folder && dirs.FindFirst(*folder, prefix + "*.*", faDirectory, entry, EntryDetail::Kind);
  for (; found && host_.SubDirChecked(); found = dirs.FindNext(entry)) {
    if (!IsDotEntry(entry.name) && (entry.attributes & faDirectory)) {
      // A folder that has gone or changed since it was listed is entered
      // as one that names nothing: counted, and nothing found in it.
      // So is a folder that is one of its own ancestors (a bind mount of
      // an upper folder below itself), which would lead round forever.
      std::optional<Folder> child;
      if (prefix.empty() && !IsFolderOnThePath(entry.device, entry.inode))
        child = folder->OpenChild(entry.name, entry.device, entry.inode);
      folders_.push_back({entry.name, entry.device, entry.inode});
      WalkFolder(dir + entry.name + "/", child ? &*child : nullptr);
      folders_.pop_back();
      if (Stopped()) break;
    }
    host_.ProcessMessages();
  }
}

bool TreeWalk::IsFolderOnThePath(dev_t device, ino_t inode) const {
  if (device == rootDevice_ && inode == rootInode_) return true;
  for (const FolderStep& step : folders_)
    if (step.device == device && step.inode == inode) return true;
  return false;
}

}  // namespace run
