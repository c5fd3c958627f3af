// The working buffer as the program uses it: load, edit through the view,
// save.

#include "platform/Failure.h"
#include "platform/Memo.h"
#include "platform/MemoView.h"
#include "tests/FormFixture.h"

#include <QTest>

using namespace testing_support;
using platform::CodePage;
using platform::TMemo;

namespace {

struct ShownMemo {
  ShownMemo() : memo(&host) {
    host.resize(400, 300);
    memo.SetBounds(0, 0, 400, 300);
    host.show();
    QApplication::processEvents();
  }
  QWidget host;
  TMemo memo;
};

TEST(Memo, RoundTripKeepsEveryByteOutsideTheEdit) {
  CodePageScope cp(CodePage::Cp932);
  ScratchDir dir;
  // Invalid Shift-JIS (a lone lead byte, a lead byte with a bad trail, 0x80,
  // 0xA0, 0xFD), valid ソ, and every kind of line break.
  const std::string original = "\x81\r\nA\x82\x20" "B\x80\xA0\xFD\nソ\x83\x5c\rlast\n\rend\xE0";
  dir.Write("f.txt", original);
  ShownMemo shown;
  const auto loaded = shown.memo.LoadFromFile(dir / "f.txt");
  EXPECT_FALSE(loaded.heldNul);
  const std::string normalised(shown.memo.Text());
  // 0x81 followed by CR: the CR belongs to the character, the LF is alone.
  EXPECT_EQ(normalised, "\x81\r\r\nA\x82\x20" "B\x80\xA0\xFD\r\nソ\x83\x5c\r\nlast\r\n\r\nend\xE0");

  // Type "X" right behind "last" through the view.
  const std::size_t at = normalised.find("last") + 4;
  shown.memo.SetCaret(at);
  QTest::keyClicks(shown.memo.Widget(), "X");
  shown.memo.SaveToFile(dir / "f.txt", &loaded.identity);

  std::string expected = normalised;
  expected.insert(at, "X");
  EXPECT_EQ(dir.Read("f.txt"), expected);
  EXPECT_TRUE(shown.memo.Modified());
}

TEST(Memo, LoadSetsTheTextUpToTheFirstNul) {
  ScratchDir dir;
  dir.Write("bin", std::string("ab\nc\0de", 7));
  ShownMemo shown;
  const auto loaded = shown.memo.LoadFromFile(dir / "bin");
  EXPECT_TRUE(loaded.heldNul);
  EXPECT_EQ(shown.memo.Text(), "ab\r\nc");
}

TEST(Memo, LoadingTheSameTextChangesNothing) {
  ScratchDir dir;
  dir.Write("f", "same\n");
  ShownMemo shown;
  shown.memo.LoadFromFile(dir / "f");
  shown.memo.SetCaret(2);
  shown.memo.SetSelLength(2);
  shown.memo.SetModified(true);
  shown.memo.LoadFromFile(dir / "f");
  EXPECT_EQ(shown.memo.SelStart(), 2u);
  EXPECT_EQ(shown.memo.SelLength(), 2u);
  EXPECT_TRUE(shown.memo.Modified());
}

TEST(Memo, AppendLineAndReplaceSelection) {
  ShownMemo shown;
  auto& m = shown.memo;
  m.AppendLine("");
  m.AppendLine("a");
  EXPECT_EQ(m.Text(), "\r\na\r\n");
  m.Clear();
  m.SetCaret(0);
  m.ReplaceSelection("tail");
  m.AppendLine("b");  // the text does not end with a line break
  EXPECT_EQ(m.Text(), "tail\r\nb");
  m.SetCaret(1);
  m.SetSelLength(2);
  m.ReplaceSelection("XYZ");
  EXPECT_EQ(m.Text(), "tXYZl\r\nb");
  EXPECT_EQ(m.SelStart(), 4u);
  EXPECT_EQ(m.SelLength(), 0u);
  EXPECT_TRUE(m.Modified());
}

TEST(Memo, MissingFileFailsWithTheOpenMessage) {
  ScratchDir dir;
  ShownMemo shown;
  try {
    shown.memo.LoadFromFile(dir / "absent");
    FAIL() << "no failure";
  } catch (const platform::Failure& f) {
    EXPECT_EQ(std::string(f.what()), "ﾌｧｲﾙ " + (dir / "absent") + " は開けません");
  }
}

}  // namespace
