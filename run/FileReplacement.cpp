// The file step: load one file, select, decide and replace each
// occurrence in turn, and write the file back when its text changed.

#include "run/RunState.h"
#include "ui/SDIMain.h"

#include <utility>

using namespace platform;

void TSDIAppForm::ReplaceFile(const std::string& Path) {
  if (BtnStop->Tag) return;
  Target->SetCaption(Path);
  ++FileCount;
  BtnAll->Tag = 0;

  Memo->Clear();
  const auto entry = std::exchange(currentEntry_, std::nullopt);
  const TLoadedText loaded = Memo->LoadFromFile(Path, entry ? &*entry : nullptr);
  filesSeen_.Add(loaded.identity);
  Memo->SetCaret(0);
  Memo->Show();
  // A file with a NUL byte is only partly in the buffer: never search or
  // write it, so nothing behind the NUL is lost.
  if (loaded.heldNul) return;

  std::size_t found = Memo->Find(Search->Text(), 0);
  while (found != TextBuffer::npos) {
    BtnDo->Tag = 0;
    BtnNext->Tag = 0;
    Memo->SetCaret(found);
    Memo->SetSelLength(Search->Text().size());
    if (Confirm->Checked() && BtnAll->Tag == 0) WaitForDecision();
    if (BtnStop->Tag) break;
    if (BtnNext->Tag) {
      ++SkipCount;
    } else {
      Memo->ReplaceSelection(Replace->Text());
      ++ReplaceCount;
    }
    Application().ProcessMessages();
    // Resume behind the selection as the view reports it now: the user may
    // have edited or selected meanwhile.
    found = Memo->Find(Search->Text(), Memo->SelStart() + Memo->SelLength());
  }

  if (Memo->Modified() && !BtnStop->Tag) {
    filesSeen_.Add(Memo->SaveToFile(Path, &loaded.identity));
    Memo->SetModified(false);
    ++RewriteCount;
  }
}
