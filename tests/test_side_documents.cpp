// The three side documents beside the executable, and the start-up.

#include "platform/Process.h"
#include "tests/FormFixture.h"

using namespace testing_support;

namespace {

class SideDocuments : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    platform::SetExecutablePath(dir / "bin/numoria");
    dir.Write("bin/numoria", "");
    dir.Write("bin/numoria.HTU", "how\nto\ruse");
    dir.Write("bin/numoria.DOC", "version notes");
    dir.Write("bin/numoria.CM", "");
  }
  void TearDown() override {
    platform::SetExecutablePath({});
    FormTest::TearDown();
  }
};

TEST_F(SideDocuments, EachEntryShowsItsDocument) {
  struct Case { platform::TMenuItem* item; const char* caption; std::string text; } cases[] = {
      {form->AboutHowToUse.get(), "このプログラムの使用方法", "how\r\nto\r\nuse"},
      {form->AboutVersion.get(), "このプログラムについて", "version notes"},
      {form->AboutCM.get(), "このプログラムのできるまで", ""},
  };
  for (const auto& c : cases) {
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
  platform::SetExecutablePath(dir / "bin/OTHER.exe");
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
  EXPECT_EQ(form->Target->Caption(), "このプログラムについて");
  EXPECT_EQ(MemoText(), "");
}

TEST_F(SideDocuments, StartUpShowsTheHowToUseDocument) {
  platform::Application().Invoke([this] { form->FormCreate(form.get()); });
  EXPECT_TRUE(platform::Application().ShowHint());
  EXPECT_EQ(form->Target->Caption(), "このプログラムの使用方法");
  EXPECT_EQ(MemoText(), "how\r\nto\r\nuse");
  EXPECT_TRUE(boxes->Texts().empty());
}

TEST_F(SideDocuments, StartUpWithoutTheHowToUseDocumentStillSetsUpHints) {
  std::filesystem::remove(dir / "bin/numoria.HTU");
  platform::Application().SetShowHint(false);
  platform::Application().Invoke([this] { form->FormCreate(form.get()); });
  ASSERT_EQ(boxes->Texts().size(), 1u);
  EXPECT_EQ(boxes->Texts()[0], "ﾌｧｲﾙ " + (dir / "bin/numoria.HTU") + " は開けません.");
  EXPECT_EQ(form->Target->Caption(), "このプログラムの使用方法");
  EXPECT_EQ(MemoText(), "");
  EXPECT_TRUE(platform::Application().ShowHint());
  platform::Application().IdleAt(form->Search->Widget());
  EXPECT_EQ(form->StatusBar->SimpleText(), "検索する文字列を記入してください。");
}

TEST_F(SideDocuments, NoDocumentDuringARun) {
  dir.Write("data/a.txt", "x");
  SetRun(dir / "data/", "*.txt", "x", "y");
  std::string targetSeen;
  AtNextPump([&] {
    form->AboutHowToUseClick(nullptr);
    form->AboutVersion->Click();
    targetSeen = form->Target->Caption();
  });
  Execute();
  EXPECT_EQ(targetSeen, dir / "data/a.txt");
  EXPECT_EQ(MemoText(), SummaryText({1, 1, 1, 1, 0}));
}

TEST_F(SideDocuments, ShowingADocumentAfterARunReplacesTheSummary) {
  dir.Write("data/a.txt", "x");
  SetRun(dir / "data/", "*.txt", "x", "y");
  Execute();
  form->AboutVersion->Click();
  EXPECT_EQ(MemoText(), "version notes");
}

}  // namespace
