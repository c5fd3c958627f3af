// The file step: load one file, select, decide and replace each
// occurrence in turn, and write the file back when its text changed.

#include "base/Failure.h"
#include "files/BufferFile.h"
#include "files/Folder.h"
#include "files/SaveBackup.h"
#include "run/Replacement.h"
#include "text/TextBuffer.h"
#include "undo/UndoWitness.h"

#include <cerrno>

using namespace platform;

namespace run {

void Replacement::ReplaceFile(const std::string& Path, const ListedFile& file) {
  if (Stopped()) return;
  host_.SetTarget(Path);
  ++counters_.FileCount;
  host_.Flag(ConfirmButton::All) = 0;

  TextBuffer& memo = host_.WorkingBuffer();
  memo.Clear();
  // The directory text names no folder that the run listed: what the path
  // names is not the entry listed, and nothing is opened.
  if (!file.folder) throw Failure(CannotOpenMessage(Path), Cause{"openat", ENOENT});
  // An old file that a dead save left beside it belongs in the record.
  RecoverLeftovers(*file.folder, file.name, Path,
                   [this](int folderFd, const std::string& leftover, int fd, const std::string& name) {
                     return Record().TakeLeftOldFile(folderFd, leftover, fd, name);
                   });
  const FileIdentity listed = file.entry.Identity();
  const FileAsLoaded loaded =
      LoadIntoBuffer(memo, *file.folder, file.name, Path, &listed, readAhead_ ? &*readAhead_ : nullptr);
  filesSeen_.Add(loaded.identity);
  memo.SetCaret(0);
  host_.ShowWorkingBuffer();
  // A file with a NUL byte is only partly in the buffer: never search or
  // write it, so nothing behind the NUL is lost.
  if (loaded.heldNul) return;

  ReplaceOccurrences(memo.Find(host_.SearchText(), 0));

  if (memo.Modified() && !Stopped()) {
    SaveReplaced(Path, file, loaded);
    memo.SetModified(false);
    ++counters_.RewriteCount;
  }
}

// Selects, decides and replaces from the occurrence at `found` on, each
// input read anew at its use.
void Replacement::ReplaceOccurrences(std::size_t found) {
  TextBuffer& memo = host_.WorkingBuffer();
  while (found != TextBuffer::npos) {
    host_.Flag(ConfirmButton::Do) = 0;
    host_.Flag(ConfirmButton::Next) = 0;
    memo.SetCaret(found);
    memo.SetSelLength(host_.SearchText().size());
    if (host_.ConfirmChecked() && host_.Flag(ConfirmButton::All) == 0) {
      host_.WaitForDecision();
      // Files may have changed during the wait without a sign in their times.
      if (readAhead_) readAhead_->ForgetWhatWasRead();
    }
    if (Stopped()) break;
    if (host_.Flag(ConfirmButton::Next)) {
      ++counters_.SkipCount;
    } else {
      memo.ReplaceSelection(host_.ReplaceText());
      ++counters_.ReplaceCount;
    }
    host_.ProcessMessages();
    // Resume behind the selection as the view reports it now: the user may
    // have edited or selected meanwhile.
    found = memo.Find(host_.SearchText(), memo.SelStart() + memo.SelLength());
  }
}

// Writes the buffer back, recording the old file for the undo first.
void Replacement::SaveReplaced(const std::string& Path, const ListedFile& file, const FileAsLoaded& loaded) {
  UndoWitness witness(Record(), LocationOf(file, Path), static_cast<off_t>(loaded.size), loaded.checksum);
  const FileIdentity saved =
      SaveBuffer(host_.WorkingBuffer(), *file.folder, file.name, Path, loaded, &witness);
  // A save by rename frees the old inode for some new file.
  if (!SameFile(saved, loaded.identity)) filesSeen_.Forget(loaded.identity);
  filesSeen_.Add(saved);
}

FileLocation Replacement::LocationOf(const ListedFile& file, const std::string& Path) const {
  return {rootText_, rootDevice_, rootInode_, folders_, file.name, Path};
}

UndoRecord& Replacement::Record() {
  if (!record_) record_.emplace();
  return *record_;
}

}  // namespace run
