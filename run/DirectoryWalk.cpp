// The directory walk: matching entries first, then the subdirectories,
// depth first, one open enumeration per level.

#include "platform/DirectoryEnum.h"
#include "run/RunState.h"
#include "ui/SDIMain.h"

using namespace platform;

namespace {

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

}  // namespace

// Directories, symbolic links, FIFOs and the like get no file step, and
// neither does a file this run has already loaded or written.
bool TSDIAppForm::AcceptedForFileStep(const DirEntry& entry) const {
  if (entry.attributes & (faDirectory | faSysFile)) return false;
  return !filesSeen_.Contains(entry.device, entry.inode);
}

void TSDIAppForm::ReplaceDir(std::string Dir, std::string Wildcard) {
  if (BtnStop->Tag) return;
  ++DirCount;

  {
    DirectoryEnum files;
    DirEntry entry;
    for (bool found = files.FindFirst(Dir + Wildcard, faAnyFile, entry); found; found = files.FindNext(entry)) {
      if (AcceptedForFileStep(entry)) {
        currentEntry_ = FileIdentity{entry.device, entry.inode, 0, {}};
        ReplaceFile(Dir + entry.name);
        if (BtnStop->Tag) break;
      }
      Application().ProcessMessages();
    }
  }
  if (BtnStop->Tag) return;
  if (!SubDir->Checked()) return;

  DirectoryEnum dirs;
  DirEntry entry;
  // Only the kind of each entry matters here, which the file system tells
  // without a look at the entry itself.
  for (bool found = dirs.FindFirst(Dir + "*.*", faDirectory, entry, EntryDetail::Kind);
       found && SubDir->Checked();
       found = dirs.FindNext(entry)) {
    if (!IsDotEntry(entry.name) && (entry.attributes & faDirectory)) {
      ReplaceDir(Dir + entry.name + "/", Wildcard);
      if (BtnStop->Tag) break;
    }
    Application().ProcessMessages();
  }
}
