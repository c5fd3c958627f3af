// The directory walk: matching entries first, then the subdirectories,
// depth first, one open folder and one open enumeration per level, for the
// deepest levels only: a tree of any depth is walked with a bounded number
// of descriptors. Every level below the start is opened relative to its
// parent, without following a link, and only when it is still the folder
// that the parent listed; a level let go of is opened again through ".."
// of the folder below it, and only when it is still the folder it was.

#include "run/TreeWalk.h"

#include "files/DirectoryEnum.h"
#include "files/Folder.h"
#include "files/SaveNames.h"
#include "run/FileStep.h"
#include "run/RunHost.h"
#include "run/SubfolderListing.h"
#include "text/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>
#include <unistd.h>

using namespace base;
using namespace text;
using namespace files;
using namespace undo;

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

// The walk's stay in a subfolder: its level and its step on the way down,
// taken off again however the stay ends.
class TreeWalk::Entered {
 public:
  Entered(TreeWalk& walk, const DirEntry& entry, std::optional<Folder> folder) : walk_(walk) {
    walk_.folders_.push_back({entry.name, entry.device, entry.inode});
    if (!folder) return;
    level_ = &walk_.levels_.emplace_back();
    level_->device = folder->Device();
    level_->inode = folder->Inode();
    level_->folder = std::move(folder);
    walk_.HoldFewerFolders();
  }
  ~Entered() {
    if (level_) walk_.levels_.pop_back();
    walk_.folders_.pop_back();
  }
  Entered(const Entered&) = delete;
  Entered& operator=(const Entered&) = delete;

  Level* level() const { return level_; }

 private:
  TreeWalk& walk_;
  Level* level_ = nullptr;
};

TreeWalk::TreeWalk(RunHost& host, RunCounters& counters, Omissions& omissions, ReadAheadUse readAhead,
                   TextReading reading)
    : host_(host), counters_(counters), reading_(reading), omissions_(omissions) {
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
  wildcards_ = WildcardList::Parse(wildcard);
  // The one path text resolved as such: the folder the directory text's
  // folder part names. Everything below is reached from its handle.
  rootText_ = AbsolutePath(ExtractFilePath(directory));
  int error = 0;
  std::optional<Folder> root = Folder::Open(rootText_, &error);
  levels_.clear();
  firstHeld_ = 1;  // the root is never let go of
  if (!root) {
    // Counted all the same, as the one folder searched; but named.
    const OmissionKind kind = error == ELOOP ? OmissionKind::FolderUnreadable : FolderOmissionKind(error);
    OmitFolder(ExtractFilePath(directory), kind, Cause{"openat", error});
    return WalkFolder(directory, nullptr);
  }
  rootDevice_ = root->Device();
  rootInode_ = root->Inode();
  Level& level = levels_.emplace_back();
  level.device = rootDevice_;
  level.inode = rootInode_;
  level.folder = std::move(root);
  WalkFolder(directory, &level);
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

void TreeWalk::WalkFolder(const std::string& dir, Level* level) {
  if (Stopped()) return;
  ++counters_.DirCount;
  // The part of the directory text behind the folder it names: empty but
  // for a start text without its final "/", whose last component then
  // begins every name the walk forms.
  const std::string prefix = dir.substr(ExtractFilePath(dir).size());
  FilePass(dir, level ? &*level->folder : nullptr, prefix);
  if (Stopped()) return;
  if (!host_.SubDirChecked()) return;
  if (level) SubfolderPass(dir, level, prefix);
}

void TreeWalk::FilePass(const std::string& dir, const Folder* folder, const std::string& prefix) {
  // A wildcard holding "/" lists a folder below this one; in a list, such
  // a pattern matches no name.
  const bool single = wildcards_.IsSingle();
  const std::string pattern = single ? prefix + wildcards_.Includes().front() : std::string();
  const std::string below = ExtractFilePath(pattern);
  const WildcardList selected =
      single ? WildcardList::Single(pattern.substr(below.size())) : wildcards_.Prefixed(prefix);
  if (single && pattern.size() == below.size()) return;  // names no file
  const std::optional<Folder> listed = below.empty() ? std::nullopt : FolderBeneath(folder, below);
  const Folder* listing = below.empty() ? folder : (listed ? &*listed : nullptr);
  // Where the names listed are the names the file step opens, its files
  // are read ahead.
  const bool readAhead = readAhead_ && listing && listing == folder && prefix.empty();
  if (readAhead) readAhead_->BeginFolder(*listing, selected, reading_, step_->Needles());
  DirectoryEnum files;
  DirEntry entry;
  bool found = listing && files.FindFirst(*listing, selected, faAnyFile, entry);
  for (; found; found = files.FindNext(entry)) {
    if (AcceptedForFileStep(entry)) {
      // The file step opens what dir + name names in dir's folder, and
      // only when that is the entry listed.
      const std::string path = dir + entry.name;
      const std::string name = prefix + entry.name;
      step_->Visit(WalkedFile{path, folder, name, entry}, *this);
      if (Stopped()) break;
    }
    host_.ProcessMessages();
  }
  if (readAhead) readAhead_->EndFolder();
  if (!Stopped() && files.Error() != 0)
    OmitFolder(dir, FolderOmissionKind(files.Error()), Cause{"readdir", files.Error()});
}

void TreeWalk::SubfolderPass(const std::string& dir, Level* level, const std::string& prefix) {
  SubfolderListing subfolders;
  level->subfolders = &subfolders;
  DirEntry entry;
  bool found = subfolders.First(*level->folder, prefix + "*.*", entry);
  for (; found && host_.SubDirChecked(); found = subfolders.Next(entry)) {
    // A folder the wildcard excludes is neither entered nor counted.
    if (!IsDotEntry(entry.name) && (entry.attributes & faDirectory) && wildcards_.Enters(entry.name)) {
      EnterSubfolder(dir, *level, entry, prefix);
      if (Stopped()) break;
      // Let go of on the way down, and not to be had again: moved away.
      if (!level->folder) {
        OmitFolder(dir, OmissionKind::FolderChanged, Cause{"openat ..", Folder::kNotTheFolderListed});
        break;
      }
    }
    host_.ProcessMessages();
  }
  level->subfolders = nullptr;
  if (!found && !Stopped() && subfolders.Error() != 0)
    OmitFolder(dir, FolderOmissionKind(subfolders.Error()), Cause{"readdir", subfolders.Error()});
}

void TreeWalk::EnterSubfolder(const std::string& dir, Level& parent, const DirEntry& entry,
                              const std::string& prefix) {
  const std::string path = dir + entry.name + "/";
  // A folder that cannot be opened, has gone or changed since it was
  // listed is entered as one that names nothing: counted, nothing found in
  // it, and named. So is a folder that is one of its own ancestors (a bind
  // mount of an upper folder below itself), which would lead round
  // forever. Behind a directory text without its final "/", the path
  // names no folder the run listed.
  std::optional<Folder> child;
  int error = 0;
  if (!prefix.empty()) {
  } else if (IsFolderOnThePath(entry.device, entry.inode)) {
    OmitFolder(path, OmissionKind::FolderLoop);
  } else if (!(child = parent.folder->OpenChild(entry.name, entry.device, entry.inode, &error))) {
    OmitFolder(path, FolderOmissionKind(error), Cause{"openat", error});
  }
  const Entered entered(*this, entry, std::move(child));
  WalkFolder(path, entered.level());
  if (entered.level() && !parent.folder) RegainParent(parent);
}

void TreeWalk::HoldFewerFolders() {
  if (levels_.size() - firstHeld_ <= kHeldFolders) return;
  Level& level = levels_[firstHeld_++];
  // Its listing goes on from memory, so that its handle can go too.
  if (level.subfolders) level.subfolders->ReadRest();
  level.folder.reset();
}

void TreeWalk::RegainParent(Level& parent) {
  const std::size_t at = levels_.size() - 2;
  firstHeld_ = std::max<std::size_t>(at, 1);
  const Level& child = levels_.back();
  if (child.folder) parent.folder = child.folder->OpenParent(parent.device, parent.inode);
  if (parent.folder) return;
  // The folder below has moved: down again from the root, which is always
  // held, each folder checked on the way.
  const Folder* above = &*levels_.front().folder;
  std::optional<Folder> step;
  for (std::size_t i = 1; i <= at && above; ++i) {
    step = above->OpenChild(folders_[i - 1].name, levels_[i].device, levels_[i].inode);
    above = step ? &*step : nullptr;
  }
  if (above) parent.folder = std::move(step);
}

void TreeWalk::OmitFolder(const std::string& dir, OmissionKind kind, Cause cause) {
  // Both passes may find the same folder unreadable: named once.
  if (!omissions_.empty() && omissions_.back().path == dir && omissions_.back().kind == kind) return;
  Omit(Omission{kind, dir, std::move(cause), {}, {}});
}

bool TreeWalk::IsFolderOnThePath(dev_t device, ino_t inode) const {
  if (device == rootDevice_ && inode == rootInode_) return true;
  for (const FolderStep& step : folders_)
    if (step.device == device && step.inode == inode) return true;
  return false;
}

}  // namespace run
