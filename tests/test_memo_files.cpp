// The working buffer's load and save relative to an open folder: the load
// finds what the save needs (identity, NUL, line-break style).

#include "base/Failure.h"
#include "files/Folder.h"
#include "tests/FormFixture.h"
#include "widgets/Memo.h"

#include <QTest>

using namespace text;
using namespace widgets;

using namespace testing_support;
using text::CodePage;
using text::LineBreakStyle;
using widgets::TMemo;

namespace {

// The host is declared first so that it outlives the memo, whose view is its child.
struct MemoInAWindow {
  MemoInAWindow() : memo(&host) {
    host.resize(400, 300);
    memo.SetBounds(0, 0, 400, 300);
    host.show();
    QApplication::processEvents();
  }
  QWidget host;
  TMemo memo;
};

// The style found by the load decides how the save writes every break. A mixed file counts as CR
// LF, so its lone LF behind "two" comes back as CR LF; the other two files change by the "X"
// alone.
TEST(MemoFiles, EditedFileKeepsItsLineBreaks) {
  CodePageScope cp(CodePage::Utf8);
  struct Case {
    const char* what;
    std::string raw;
    LineBreakStyle style;
    std::string written;  // after "X" is typed at the start
  } cases[] = {
      {"LF file", "one\ntwo\n", LineBreakStyle::Lf, "Xone\ntwo\n"},
      {"CR LF file", "one\r\ntwo\r\n", LineBreakStyle::CrLf, "Xone\r\ntwo\r\n"},
      {"mixed file", "one\r\ntwo\n", LineBreakStyle::CrLf, "Xone\r\ntwo\r\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.Write("f", c.raw);
    const auto folder = files::Folder::Open(dir.Path());
    ASSERT_TRUE(folder);
    MemoInAWindow shown;
    const auto loaded = shown.memo.LoadFromFile(*folder, "f", dir / "f", nullptr);
    EXPECT_EQ(loaded.lineBreaks, c.style) << c.what;
    shown.memo.SetCaret(0);
    QTest::keyClicks(shown.memo.Widget(), "X");
    // Takes the whole load result and not just the identity, since the line-break style is needed
    // too.
    shown.memo.SaveToFile(*folder, "f", dir / "f", loaded);
    EXPECT_EQ(dir.Read("f"), c.written) << c.what;
  }
}

TEST(MemoFiles, FileWithANulIsNeverWritten) {
  ScratchDir dir;
  // Five bytes, with the length given so that the NUL and the "c" behind it are kept.
  const std::string raw("a\nb\0c", 5);
  dir.Write("bin", raw);
  const auto folder = files::Folder::Open(dir.Path());
  ASSERT_TRUE(folder);
  MemoInAWindow shown;
  const auto loaded = shown.memo.LoadFromFile(*folder, "bin", dir / "bin", nullptr);
  ASSERT_TRUE(loaded.heldNul);
  try {
    shown.memo.SaveToFile(*folder, "bin", dir / "bin", loaded);
    // Unlike FAIL, this does not leave the test, so the file's content is still compared below.
    ADD_FAILURE() << "saved";
  } catch (const base::Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), base::CannotCreateMessage(dir / "bin"));
  }
  // The refusal must also leave the file as it was, neither emptied nor cut at the NUL.
  EXPECT_EQ(dir.Read("bin"), raw);
}

}  // namespace
