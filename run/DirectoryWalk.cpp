// The directory walk: matching entries first, then the subdirectories,
// depth first, one open enumeration per level.

#include "platform/DirectoryEnum.h"
#include "run/Replacement.h"

using namespace platform;

namespace run {

namespace {

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

}  // namespace

// Directories, symbolic links, FIFOs and the like get no file step, and
// neither does a file this run has already loaded or written.
bool Replacement::AcceptedForFileStep(const DirEntry& entry) const {
  if (entry.attributes & (faDirectory | faSysFile)) return false;
  return !filesSeen_.Contains(FileIdentity{entry.device, entry.inode, 0, {}});
}

void Replacement::FileStep(const std::string& Path, const DirEntry& entry) {
  if (mode_ == Mode::List)
    ListFile(Path, entry);
  else
    ReplaceFile(Path, entry);
}

void Replacement::ReplaceDir(std::string Dir, std::string Wildcard) {
  if (Stopped()) return;
  ++counters_.DirCount;

  {
    DirectoryEnum files;
    DirEntry entry;
    for (bool found = files.FindFirst(Dir + Wildcard, faAnyFile, entry); found; found = files.FindNext(entry)) {
      if (AcceptedForFileStep(entry)) {
        FileStep(Dir + entry.name, entry);
        if (Stopped()) break;
      }
      host_.ProcessMessages();
    }
  }
  if (Stopped()) return;
  if (!host_.SubDirChecked()) return;

  DirectoryEnum dirs;
  DirEntry entry;
  // Only the kind of each entry matters here, which the file system tells
  // without a look at the entry itself.
  for (bool found = dirs.FindFirst(Dir + "*.*", faDirectory, entry, EntryDetail::Kind);
       found && host_.SubDirChecked();
       found = dirs.FindNext(entry)) {
    if (!IsDotEntry(entry.name) && (entry.attributes & faDirectory)) {
      ReplaceDir(Dir + entry.name + "/", Wildcard);
      if (Stopped()) break;
    }
    host_.ProcessMessages();
  }
}

}  // namespace run
