// The search-scope picker: choose one sample file, and its folder and
// extension become the directory and the wildcard.

#include "base/Texts.h"
#include "text/CodePage.h"
#include "ui/SDIMain.h"

#include <QMainWindow>

#include <sys/stat.h>

using namespace text;
using namespace widgets;

namespace {

// With or without a trailing "/"; a file, or nothing, is not a directory.
bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void TSDIAppForm::BuildOpenDialog() {
  OpenDialog = std::make_unique<TOpenDialog>(Window());
  OpenDialog->Title = NUMORIA_TEXT("Window", "検索するディレクトリでファイルを選ぶ");
  OpenDialog->Filter = NUMORIA_TEXT(
      "Window", "すべてのﾌｧｲﾙ (*.*)|*.*|テキストファイル(*.txt)|*.txt|HTMLファイル(*.htm, *.html)|*.htm;*.html");
  OpenDialog->FilterIndex = 1;
  OpenDialog->Options = {TOpenOption::HideReadOnly, TOpenOption::PathMustExist, TOpenOption::FileMustExist,
                         TOpenOption::NoReadOnlyReturn};
}

void TSDIAppForm::PathSetItemClick(TObject*) {
  if (Busy()) return;
  // A text that names no directory leaves the dialog where it was.
  if (DirectoryExists(PathName->Text())) OpenDialog->InitialDir = PathName->Text();
  if (!OpenDialog->Execute()) return;
  PathName->SetText(ExtractFilePath(OpenDialog->FileName));
  FileName->SetText("*" + ExtractFileExt(OpenDialog->FileName));
}
