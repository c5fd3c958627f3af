// The side documents beside the executable: how to use the program, notes
// on it and its version, and a promotional text.

#include "platform/CodePage.h"
#include "platform/Process.h"
#include "run/RunState.h"
#include "ui/SDIMain.h"

using namespace platform;

void TSDIAppForm::ShowSideDocument(const char* caption, const char* extension) {
  if (Busy) return;
  Target->SetCaption(caption);
  const std::string path = ChangeFileExt(ExecutablePath(), extension);
  Memo->Clear();
  Memo->LoadFromFile(path);
  Memo->SetCaret(0);
  Memo->Show();
}

void TSDIAppForm::AboutHowToUseClick(TObject*) { ShowSideDocument("このプログラムの使用方法", ".HTU"); }

void TSDIAppForm::AboutVersionClick(TObject*) { ShowSideDocument("このプログラムについて", ".DOC"); }

void TSDIAppForm::AboutCMClick(TObject*) { ShowSideDocument("このプログラムのできるまで", ".CM"); }
