// The three side documents beside the executable, and the start-up.

#include "tests/FormFixture.h"
#include "widgets/Process.h"

#include <fstream>
#include <sstream>

using namespace text;

using namespace testing_support;
using text::CodePage;

namespace {

class SideDocuments : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    widgets::SetExecutablePath(dir / "bin/numoria");
    dir.Write("bin/numoria", "");
    // A bare LF and a bare CR, so the expected "how\r\nto\r\nuse" proves that both become CR LF.
    dir.Write("bin/numoria.HTU", "how\nto\ruse");
    dir.Write("bin/numoria.DOC", "version notes");
    // Present but empty: it must show as an empty memo without a message box, unlike a missing
    // document.
    dir.Write("bin/numoria.CM", "");
  }
  void TearDown() override {
    // The path is set for the whole process, not for the form, so it is reset before the next
    // test.
    widgets::SetExecutablePath({});
    FormTest::TearDown();
  }
};

TEST_F(SideDocuments, EachEntryShowsItsDocument) {
  struct Case { widgets::TMenuItem* item; const char* caption; std::string text; } cases[] = {
      {form->AboutHowToUse.get(), "このプログラムの使用方法", "how\r\nto\r\nuse"},
      {form->AboutVersion.get(), "このプログラムについて", "version notes"},
      {form->AboutCM.get(), "このプログラムのできるまで", ""},
  };
  for (const auto& c : cases) {
    // Dirties the memo before each entry, so the checks of text, caret and Modified cannot pass on
    // what an earlier state left.
    form->Memo->SetCaret(0);
    form->Memo->ReplaceSelection("left over");
    c.item->Click();
    EXPECT_EQ(form->Target->Caption(), c.caption);
    EXPECT_EQ(MemoText(), c.text);
    EXPECT_EQ(form->Memo->SelStart(), 0u);
    EXPECT_EQ(form->Memo->SelLength(), 0u);
    EXPECT_FALSE(form->Memo->Modified());
  }
  EXPECT_TRUE(boxes->Texts().empty());
}

TEST_F(SideDocuments, DocumentsAreNamedAfterTheExecutable) {
  // The extension is replaced, not appended: bin/OTHER.exe leads to bin/OTHER.DOC. numoria.DOC
  // still exists with another text, so a fixed name would fail here.
  widgets::SetExecutablePath(dir / "bin/OTHER.exe");
  dir.Write("bin/OTHER.DOC", "other notes");
  form->AboutVersion->Click();
  EXPECT_EQ(MemoText(), "other notes");
}

TEST_F(SideDocuments, MissingDocumentShowsTheOpenFailureOverAnEmptyBuffer) {
  std::filesystem::remove(dir / "bin/numoria.DOC");
  form->Memo->SetCaret(0);
  form->Memo->ReplaceSelection("before");
  form->AboutVersion->Click();
  ASSERT_EQ(boxes->Texts().size(), 1u);
  EXPECT_EQ(boxes->Texts()[0], "ﾌｧｲﾙ " + (dir / "bin/numoria.DOC") + " は開けません.");
  // The caption changes and the old text goes even though the open fails, so "before" never stands
  // under the new title.
  EXPECT_EQ(form->Target->Caption(), "このプログラムについて");
  EXPECT_EQ(MemoText(), "");
}

TEST_F(SideDocuments, StartUpShowsTheHowToUseDocument) {
  widgets::Application().Invoke([this] { form->FormCreate(form.get()); });
  EXPECT_TRUE(widgets::Application().ShowHint());
  EXPECT_EQ(form->Target->Caption(), "このプログラムの使用方法");
  EXPECT_EQ(MemoText(), "how\r\nto\r\nuse");
  EXPECT_TRUE(boxes->Texts().empty());
}

TEST_F(SideDocuments, StartUpWithoutTheHowToUseDocumentStillSetsUpHints) {
  std::filesystem::remove(dir / "bin/numoria.HTU");
  // Turned off first, so that finding it on afterwards can only be the work of FormCreate.
  widgets::Application().SetShowHint(false);
  widgets::Application().Invoke([this] { form->FormCreate(form.get()); });
  ASSERT_EQ(boxes->Texts().size(), 1u);
  EXPECT_EQ(boxes->Texts()[0], "ﾌｧｲﾙ " + (dir / "bin/numoria.HTU") + " は開けません.");
  EXPECT_EQ(form->Target->Caption(), "このプログラムの使用方法");
  EXPECT_EQ(MemoText(), "");
  EXPECT_TRUE(widgets::Application().ShowHint());
  // Idling over the search box must bring its hint to the status bar, which shows that the missing
  // document did not cut the hint set-up short.
  widgets::Application().IdleAt(form->Search->Widget());
  EXPECT_EQ(form->StatusBar->SimpleText(), "検索する文字列を記入してください。");
}

TEST_F(SideDocuments, NoDocumentDuringARun) {
  dir.Write("data/a.txt", "x");
  SetRun(dir / "data/", "*.txt", "x", "y");
  // Stays empty if the callback never runs, which the comparison after the run would catch.
  std::string targetSeen;
  AtNextPump([&] {
    // Called once directly and once through the menu item, so the handler itself has to turn the
    // request down while a run is under way.
    form->AboutHowToUseClick(nullptr);
    form->AboutVersion->Click();
    targetSeen = form->Target->Caption();
  });
  Execute();
  EXPECT_EQ(targetSeen, dir / "data/a.txt");
  EXPECT_EQ(MemoText(), SummaryText({1, 1, 1, 1, 0}));
}

// One installation, any locale: the documents supplied (as UTF-8) read as
// the same text in each code page.
TEST_F(SideDocuments, TheSuppliedDocumentsReadTheSameInEveryCodePage) {
  // No such executable is needed: the path only supplies the folder and the base name to which the
  // extensions are added.
  widgets::SetExecutablePath(NUMORIA_SOURCE_DIR "/docs/numoria");
  struct Document { const char* ext; void (TSDIAppForm::*show)(widgets::TObject*); } documents[] = {
      {"HTU", &TSDIAppForm::AboutHowToUseClick},
      {"DOC", &TSDIAppForm::AboutVersionClick},
      {"CM", &TSDIAppForm::AboutCMClick},
  };
  for (const auto& d : documents) {
    std::ifstream in(std::string(NUMORIA_SOURCE_DIR "/docs/numoria.") + d.ext, std::ios::binary);
    std::ostringstream file;
    file << in.rdbuf();
    QString text = QString::fromUtf8(file.str().c_str());
    // Goes to LF first and then to CR LF; replacing LF alone would turn an existing CR LF into CR
    // CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    // A file that could not be opened also reads as empty and stops the test here, before an empty
    // memo could match it.
    ASSERT_FALSE(text.isEmpty()) << d.ext;
    for (const CodePage cp : {CodePage::Utf8, CodePage::Cp932}) {
      CodePageScope scope(cp);
      (form.get()->*d.show)(nullptr);
      // Ansi converts to the code page in force, so the expected text is made inside the scope,
      // anew for each code page.
      EXPECT_EQ(MemoText(), testing_support::Ansi(text.toStdString()))
          << d.ext << (cp == CodePage::Cp932 ? " in 932" : " in UTF-8");
      EXPECT_FALSE(form->Memo->Modified());
      EXPECT_EQ(form->Memo->SelStart(), 0u);
    }
  }
  EXPECT_TRUE(boxes->Texts().empty());
}

// Line breaks are found in the document's own encoding: in UTF-8 "す" ends
// in 0x99, a lead byte of code page 932.
TEST_F(SideDocuments, LineBreaksBehindAnyCharacterReadTheSameInCodePage932) {
  CodePageScope scope(CodePage::Cp932);
  for (const char* breakText : {"\n", "\r\n", "\r"}) {
    // The break stands once between two characters and once at the end, and each must come out as
    // exactly one CR LF.
    dir.Write("bin/numoria.DOC", std::string("す") + breakText + "あ" + breakText);
    form->AboutVersion->Click();
    EXPECT_EQ(MemoText(), testing_support::Ansi("す\r\nあ\r\n")) << testing::PrintToString(breakText);
  }
}

TEST_F(SideDocuments, ADocumentAlreadyInTheCodePageIsShownAsItIs) {
  CodePageScope scope(CodePage::Cp932);
  // Converted after the scope is set, so these are Shift-JIS bytes. The first, 0x83, cannot begin
  // a UTF-8 character, so the document cannot pass for UTF-8 and must not be converted again.
  const std::string shiftJis = testing_support::Ansi("バージョン情報\r\n");
  dir.Write("bin/numoria.DOC", shiftJis);
  form->AboutVersion->Click();
  EXPECT_EQ(MemoText(), shiftJis);
}

// The counterpart of NoDocumentDuringARun: once Execute has returned, documents open again, and
// the text takes the summary's place instead of joining it.
TEST_F(SideDocuments, ShowingADocumentAfterARunReplacesTheSummary) {
  dir.Write("data/a.txt", "x");
  SetRun(dir / "data/", "*.txt", "x", "y");
  Execute();
  form->AboutVersion->Click();
  EXPECT_EQ(MemoText(), "version notes");
}

}  // namespace
