// The files another tool chose (numoria replace --files-from), walked in
// the order given instead of a folder tree. Each file is still opened
// relative to its folder, which is opened once by its path text and then
// held (or, when many folders are named, opened again only while it is
// still the same folder); the file is taken only when it is a regular
// file itself, never through a symbolic link, and never a save's own
// leftover; a file named twice is handled once.

#include "files/FileIdentity.h"
#include "files/Folder.h"
#include "files/SaveNames.h"
#include "files/WriteRights.h"
#include "run/FileStep.h"
#include "run/RunHost.h"
#include "run/TreeWalk.h"
#include "text/CodePage.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <map>
#include <set>
#include <unistd.h>

using namespace base;
using namespace files;
using namespace text;

namespace run {

namespace {

std::string AbsoluteFolder(const std::string& folderText) {
  if (!folderText.empty() && folderText[0] == '/') return folderText;
  char here[PATH_MAX];
  if (!::getcwd(here, sizeof here)) return folderText.empty() ? "./" : folderText;
  return std::string(here) + "/" + folderText;
}

// The folders named so far, by their path text: the identity each had when
// first opened, and the handles of the few used last.
class ChosenFolders {
 public:
  struct Named {
    std::string absolute;
    std::optional<Folder> folder;  // held while among the last used
    dev_t device = 0;
    ino_t inode = 0;
    int error = 0;         // why it could not be opened
    bool opened = false;   // it could be, the first time
    bool changed = false;  // it is no longer the folder first opened
  };

  Named& Of(const std::string& folderText) {
    auto [it, first] = named_.try_emplace(folderText);
    Named& named = it->second;
    if (first) {
      named.absolute = AbsoluteFolder(folderText);
      named.folder = Folder::Open(named.absolute, &named.error);
      named.opened = named.folder.has_value();
      if (named.folder) {
        named.device = named.folder->Device();
        named.inode = named.folder->Inode();
      }
      Hold(named);
    } else if (named.opened && !named.changed && !named.folder) {
      // Again by its text, and only while it is the folder it was.
      named.folder = Folder::Open(named.absolute, &named.error);
      if (named.folder && (named.folder->Device() != named.device || named.folder->Inode() != named.inode))
        named.folder.reset();
      named.changed = !named.folder;
      Hold(named);
    }
    return named;
  }

 private:
  void Hold(Named& named) {
    if (!named.folder) return;
    held_.push_back(&named);
    if (held_.size() <= TreeWalk::kHeldFolders) return;
    held_.front()->folder.reset();
    held_.pop_front();
  }

  std::map<std::string, Named> named_;
  std::deque<Named*> held_;
};

// Why a named entry is no file to open: the errno an open without
// following links would give.
int NotARegularFile(mode_t mode) {
  if (S_ISDIR(mode)) return EISDIR;
  if (S_ISLNK(mode)) return ELOOP;
  return ENXIO;
}

}  // namespace

void TreeWalk::WalkFiles(const std::vector<std::string>& paths, FileStep& step) {
  step_ = &step;
  levels_.clear();
  folders_.clear();
  ChosenFolders chosen;
  std::set<std::pair<dev_t, ino_t>> searched;
  for (const std::string& path : paths) {
    if (Stopped()) return;
    const std::string folderText = ExtractFilePath(path);
    const std::string name = path.substr(folderText.size());
    ChosenFolders::Named& folder = chosen.Of(folderText);
    if (folder.changed) {
      OmitFolder(folderText, OmissionKind::FolderChanged, Cause{"openat", Folder::kNotTheFolderListed});
      continue;
    }
    if (!folder.folder) {
      Omit(Omission{OmissionKind::FileUnreadable, path, Cause{"openat", folder.error}, {}, {}});
      continue;
    }
    if (searched.insert({folder.device, folder.inode}).second) ++counters_.DirCount;
    rootText_ = folder.absolute;
    rootDevice_ = folder.device;
    rootInode_ = folder.inode;
    VisitChosenFile(path, *folder.folder, name);
    host_.ProcessMessages();
  }
}

void TreeWalk::VisitChosenFile(const std::string& path, const Folder& folder, const std::string& name) {
  if (IsSaveLeftoverName(name)) return;
  if (name.empty()) return Omit(Omission{OmissionKind::FileUnreadable, path, Cause{"openat", EISDIR}, {}, {}});
  const auto st = StatxAt(folder.Fd(), name);
  if (!st) return Omit(Omission{OmissionKind::FileUnreadable, path, Cause{"statx", errno}, {}, {}});
  if (!S_ISREG(st->stx_mode))
    return Omit(Omission{OmissionKind::FileUnreadable, path, Cause{"openat", NotARegularFile(st->stx_mode)}, {}, {}});
  DirEntry entry;
  entry.name = name;
  entry.attributes = faArchive;
  if (HasNoWriteBit(st->stx_mode)) entry.attributes |= faReadOnly;
  if (name[0] == '.') entry.attributes |= faHidden;
  const FileIdentity identity = IdentityOf(*st);
  entry.device = identity.device;
  entry.inode = identity.inode;
  entry.birth = identity.birth;
  if (filesSeen_.Contains(entry.Identity())) return;  // named before, or written by this run
  step_->Visit(WalkedFile{path, &folder, name, entry}, *this);
}

}  // namespace run
