// The side documents beside the executable: how to use the program, notes
// on it and its version, and a promotional text.

#include "base/Texts.h"
#include "text/CodePage.h"
#include "ui/SDIMain.h"

#include "widgets/Codec.h"
#include "widgets/Process.h"

#include <QStringDecoder>

#include <unistd.h>

#include <optional>

using namespace text;
using namespace widgets;

namespace {

// UTF-8 text in the code page in force; nullopt when it is no UTF-8, or
// holds a character the code page lacks.
std::optional<std::string> FromUtf8Document(std::string_view document) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(QByteArrayView(document.data(), static_cast<qsizetype>(document.size())));
  if (utf8.hasError()) return std::nullopt;
  return EncodeText(text);
}

}  // namespace

// The documents are supplied as UTF-8, so that one installation reads
// right under every locale: in another code page a document is loaded as
// UTF-8 (its line breaks found as UTF-8) and then converted. One that is
// no UTF-8 is taken to be in the code page already.
void TSDIAppForm::LoadSideDocument(const std::string& path) {
  if (SystemCodePage() != CodePage::Utf8) {
    Memo->LoadFromFile(path, nullptr, TextReading{CodePage::Utf8, EncodingChoice::SystemCodePage});
    if (auto converted = FromUtf8Document(Memo->Text())) {
      Memo->Buffer().SetText(std::move(*converted));  // in the code page in force
      return;
    }
    Memo->Clear();
  }
  Memo->LoadFromFile(path);
}

void TSDIAppForm::ShowSideDocument(const std::string& caption, const char* extension) {
  if (Busy()) return;
  Target->SetCaption(caption);
  std::string path = ChangeFileExt(ExecutablePath(), extension);
  // The document in the language of the texts ("numoria.en.HTU") where
  // there is one.
  if (const std::string language = base::TranslationLanguage(); !language.empty()) {
    const std::string translated = ChangeFileExt(ExecutablePath(), "." + language + extension);
    if (::access(translated.c_str(), F_OK) == 0) path = translated;
  }
  Memo->Clear();
  LoadSideDocument(path);
  Memo->SetCaret(0);
  Memo->Show();
}

void TSDIAppForm::AboutHowToUseClick(TObject*) { ShowSideDocument(NUMORIA_TEXT("Window", "このプログラムの使用方法"), ".HTU"); }

void TSDIAppForm::AboutVersionClick(TObject*) { ShowSideDocument(NUMORIA_TEXT("Window", "このプログラムについて"), ".DOC"); }

void TSDIAppForm::AboutCMClick(TObject*) { ShowSideDocument(NUMORIA_TEXT("Window", "このプログラムのできるまで"), ".CM"); }
