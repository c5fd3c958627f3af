// The file step: load one file, select, decide and replace each
// occurrence in turn, and write the file back when its text changed.

#include "platform/Memo.h"
#include "run/Replacement.h"

using namespace platform;

namespace run {

void Replacement::ReplaceFile(const std::string& Path, const DirEntry& entry) {
  if (Stopped()) return;
  host_.SetTarget(Path);
  ++counters_.FileCount;
  host_.Flag(ConfirmButton::All) = 0;

  TMemo& memo = host_.WorkingBuffer();
  memo.Clear();
  const FileIdentity listed{entry.device, entry.inode, 0, {}};
  const TLoadedText loaded = memo.LoadFromFile(Path, &listed);
  filesSeen_.Add(loaded.identity);
  memo.SetCaret(0);
  memo.Show();
  // A file with a NUL byte is only partly in the buffer: never search or
  // write it, so nothing behind the NUL is lost.
  if (loaded.heldNul) return;

  ReplaceOccurrences(memo.Find(host_.SearchText(), 0));

  if (memo.Modified() && !Stopped()) {
    const FileIdentity saved = memo.SaveToFile(Path, &loaded.identity);
    // A save by rename frees the old inode for some new file.
    if (!SameFile(saved, loaded.identity)) filesSeen_.Forget(loaded.identity);
    filesSeen_.Add(saved);
    memo.SetModified(false);
    ++counters_.RewriteCount;
  }
}

// Selects, decides and replaces from the occurrence at `found` on, each
// input read anew at its use.
void Replacement::ReplaceOccurrences(std::size_t found) {
  TMemo& memo = host_.WorkingBuffer();
  while (found != TextBuffer::npos) {
    host_.Flag(ConfirmButton::Do) = 0;
    host_.Flag(ConfirmButton::Next) = 0;
    memo.SetCaret(found);
    memo.SetSelLength(host_.SearchText().size());
    if (host_.ConfirmChecked() && host_.Flag(ConfirmButton::All) == 0) host_.WaitForDecision();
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

}  // namespace run
