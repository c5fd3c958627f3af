// The directory walk: matching entries first, then the subdirectories,
// depth first, one open folder and one open enumeration per level. Every
// level below the start is opened relative to its parent, without
// following a link, and only when it is still the folder that the parent
// listed.

#include "files/DirectoryEnum.h"
#include "files/Folder.h"
#include "files/SaveNames.h"
#include "run/Replacement.h"
#include "text/CodePage.h"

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

}  // namespace

// Directories, symbolic links, FIFOs and the like get no file step, nor
// do the files a save makes beside a file, nor a file this run has already
// loaded or written.
bool Replacement::AcceptedForFileStep(const DirEntry& entry) const {
  if (entry.attributes & (faDirectory | faSysFile)) return false;
  if (IsSaveLeftoverName(entry.name)) return false;
  return !filesSeen_.Contains(entry.Identity());
}

void Replacement::FileStep(const std::string& Path, const ListedFile& file) {
  if (mode_ == Mode::List)
    ListFile(Path, file);
  else
    ReplaceFile(Path, file);
}

void Replacement::ReplaceDir(std::string Dir, std::string Wildcard, const Folder* folder) {
  if (Stopped()) return;
  ++counters_.DirCount;
  // The part of the directory text behind the folder it names: empty but
  // for a start text without its final "/", whose last component then
  // begins every name the walk forms.
  const std::string prefix = Dir.substr(ExtractFilePath(Dir).size());

  {
    // A wildcard holding "/" lists a folder below this one.
    const std::string pattern = prefix + Wildcard;
    const std::string below = ExtractFilePath(pattern);
    const std::optional<Folder> listed = below.empty() ? std::nullopt : FolderBeneath(folder, below);
    const Folder* listing = below.empty() ? folder : (listed ? &*listed : nullptr);
    // Where the names listed are the names the file step opens, its files
    // are read ahead.
    const bool readAhead = readAhead_ && listing && listing == folder && prefix.empty();
    if (readAhead) readAhead_->BeginFolder(*listing, pattern);
    DirectoryEnum files;
    DirEntry entry;
    bool found = listing && files.FindFirst(*listing, pattern.substr(below.size()), faAnyFile, entry);
    for (; found; found = files.FindNext(entry)) {
      if (AcceptedForFileStep(entry)) {
        // The file step opens what Dir + name names in Dir's folder, and
        // only when that is the entry listed.
        FileStep(Dir + entry.name, ListedFile{folder, prefix + entry.name, entry});
        if (Stopped()) break;
      }
      host_.ProcessMessages();
    }
    if (readAhead) readAhead_->EndFolder();
  }
  if (Stopped()) return;
  if (!host_.SubDirChecked()) return;
  SubfolderPass(Dir, Wildcard, folder, prefix);
}

void Replacement::SubfolderPass(const std::string& Dir, const std::string& Wildcard, const Folder* folder,
                                const std::string& prefix) {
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
      ReplaceDir(Dir + entry.name + "/", Wildcard, child ? &*child : nullptr);
      folders_.pop_back();
      if (Stopped()) break;
    }
    host_.ProcessMessages();
  }
}

bool Replacement::IsFolderOnThePath(dev_t device, ino_t inode) const {
  if (device == rootDevice_ && inode == rootInode_) return true;
  for (const FolderStep& step : folders_)
    if (step.device == device && step.inode == inode) return true;
  return false;
}

}  // namespace run
