// The working buffer as the program uses it: load, edit through the view,
// save.

#include "base/Failure.h"
#include "tests/FormFixture.h"
#include "widgets/Memo.h"
#include "widgets/MemoView.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <ostream>

using namespace widgets;

using namespace testing_support;
using namespace text;
using text::CodePage;
using widgets::TMemo;

namespace {

// The host is declared before the memo, so it is built first and, at the end of a test, outlives
// the memo whose view is its child. A small capacity lets a test reach the limit with a few
// characters.
struct ShownMemo {
  explicit ShownMemo(std::size_t capacity = TMemo::kCapacity) : memo(&host, capacity) {
    host.resize(400, 300);
    memo.SetBounds(0, 0, 400, 300);
    host.show();
    // Handles the events that showing the window queued, before a test sends keys or asks for a
    // menu.
    QApplication::processEvents();
  }
  QWidget host;
  TMemo memo;
};

// The buffer holds each line break as CR LF: a lone LF, a lone CR and each half of LF CR become
// one. The bytes between the breaks stay as they are, valid in the code page or not.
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

  // The save writes the buffer's CR LF breaks, so the expected file is built from the normalised
  // text and not from the original bytes.
  std::string expected = normalised;
  expected.insert(at, "X");
  EXPECT_EQ(dir.Read("f.txt"), expected);
  // This save does not clear the modified flag.
  EXPECT_TRUE(shown.memo.Modified());
}

TEST(Memo, LoadSetsTheTextUpToTheFirstNul) {
  ScratchDir dir;
  // The length is given because a plain literal would end at the NUL: seven bytes, of which the
  // four before the NUL are loaded.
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
  // Set by hand, so that a second load which reset the flag would show, as would one that moved
  // the selection.
  shown.memo.SetModified(true);
  shown.memo.LoadFromFile(dir / "f");
  EXPECT_EQ(shown.memo.SelStart(), 2u);
  EXPECT_EQ(shown.memo.SelLength(), 2u);
  EXPECT_TRUE(shown.memo.Modified());
}

// AppendLine puts the break behind the new line when the text is empty or ends with a break, and
// in front of it otherwise. ReplaceSelection leaves the caret behind the new text with nothing
// selected: "ai" at 1 becomes "XYZ", so the caret stands at 1 + 3 = 4.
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
    // FAIL returns from the test and throws nothing, so the handler below sees just what the load
    // throws.
    FAIL() << "no failure";
  } catch (const base::Failure& f) {
    EXPECT_EQ(std::string(f.what()), "ﾌｧｲﾙ " + (dir / "absent") + " は開けません");
  }
}

// Undo ------------------------------------------------------------------------

void Undo(TMemo& memo) { QTest::keyClick(memo.Widget(), Qt::Key_Z, Qt::ControlModifier); }

// The four typed characters are undone in one step, and undoing again brings them back, so the
// undo holds a single edit that swaps back and forth.
TEST(Memo, CtrlZUndoesTheUsersLastEditAndASecondRedoes) {
  ShownMemo shown;
  auto& m = shown.memo;
  m.Buffer().SetText("one two");
  m.SetCaret(3);
  QTest::keyClicks(m.Widget(), " and");
  EXPECT_EQ(m.Text(), "one and two");
  // Cleared first, so that the flag seen after the undo is the undo's own doing.
  m.SetModified(false);
  Undo(m);
  EXPECT_EQ(m.Text(), "one two");
  EXPECT_TRUE(m.Modified());  // an undo is an edit of the user's
  QTest::keyClick(m.Widget(), Qt::Key_Backspace, Qt::AltModifier);  // the control's other undo key
  EXPECT_EQ(m.Text(), "one and two");
  EXPECT_EQ(m.SelStart(), 3u);  // what came back is selected
  EXPECT_EQ(m.SelLength(), 4u);
}

// Each case types "XY" so that there is an edit to undo, then lets the program change the text.
// Ctrl+Z must then do nothing, not even bring back the text before the typing.
TEST(Memo, NoUndoReachesAcrossTheProgramsChanges) {
  ScratchDir dir;
  dir.Write("first", "first file\n");
  dir.Write("second", "second file\n");
  struct Case { const char* what; std::function<void(TMemo&)> change; } cases[] = {
      {"load", [&](TMemo& m) { m.LoadFromFile(dir / "second"); }},
      {"clear", [](TMemo& m) { m.Clear(); }},
      {"summary line", [](TMemo& m) { m.AppendLine("total"); }},
      {"replacement by the run", [](TMemo& m) {
         m.SetCaret(0);
         m.SetSelLength(5);
         m.ReplaceSelection("FIRST");
       }},
  };
  for (const auto& c : cases) {
    ShownMemo shown;
    auto& m = shown.memo;
    m.LoadFromFile(dir / "first");
    m.SetCaret(5);
    QTest::keyClicks(m.Widget(), "XY");
    c.change(m);
    // Taken after the change, since the cases leave different texts and may leave different flags.
    const std::string before(m.Text());
    const bool modified = m.Modified();
    Undo(m);
    EXPECT_EQ(m.Text(), before) << c.what;
    EXPECT_EQ(m.Modified(), modified) << c.what;
  }
}

// Context menu -------------------------------------------------------------------

struct MenuEntry {
  QString text;
  bool enabled;
  bool operator==(const MenuEntry&) const = default;
};

// Lets a failed comparison print the entries by name and state.
std::ostream& operator<<(std::ostream& out, const MenuEntry& e) {
  return out << e.text.toStdString() << (e.enabled ? " on" : " off");
}

// Opens the view's context menu as a right click does, records its
// entries and triggers the one named `choose` (none when empty).
std::vector<MenuEntry> OpenContextMenu(TMemo& memo, const QString& choose = {}) {
  std::vector<MenuEntry> entries;
  // Queued before the event is sent, because the menu holds up sendEvent in its own event loop and
  // the timer fires in there. The lambda refers to locals of this function, so it has to run
  // before sendEvent returns.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // Without a popup the list stays empty, and a comparison with the expected entries fails.
    if (!menu) return;
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      entries.push_back({action->text(), action->isEnabled()});
      if (action->text() == choose) chosen = action;
    }
    // Closing the menu ends its loop and lets sendEvent return; the chosen action is triggered
    // afterwards.
    menu->close();
    if (chosen && chosen->isEnabled()) chosen->trigger();
  });
  QWidget* viewport = memo.View()->viewport();
  const QPoint at(5, 5);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
  QApplication::sendEvent(viewport, &event);
  return entries;
}

// The expected entries in menu order. The captions include the "&" of the mnemonic, so a caption
// passed as `choose` needs it too.
std::vector<MenuEntry> Entries(bool undo, bool cut, bool copy, bool paste, bool del, bool all) {
  return {{QString::fromUtf8("元に戻す(&U)"), undo}, {QString::fromUtf8("切り取り(&T)"), cut},
          {QString::fromUtf8("コピー(&C)"), copy},   {QString::fromUtf8("貼り付け(&P)"), paste},
          {QString::fromUtf8("削除(&D)"), del},      {QString::fromUtf8("すべて選択(&A)"), all}};
}

TEST(Memo, ContextMenuOffersWhatTheEditControlOffers) {
  ShownMemo shown;
  auto& m = shown.memo;
  // The clipboard is shared by all tests in the process, and the paste entry depends on it.
  QApplication::clipboard()->clear();
  EXPECT_EQ(OpenContextMenu(m), Entries(false, false, false, false, false, false));  // empty text
  m.Buffer().SetText("abc def");
  EXPECT_EQ(OpenContextMenu(m), Entries(false, false, false, false, false, true));
  m.SetCaret(4);
  m.SetSelLength(3);
  QApplication::clipboard()->setText("x");
  EXPECT_EQ(OpenContextMenu(m), Entries(false, true, true, true, true, true));
  m.SetCaret(0);
  m.SetSelLength(7);
  EXPECT_EQ(OpenContextMenu(m), Entries(false, true, true, true, true, false));  // all selected
  // Typing over the full selection leaves "n" with nothing selected: cut, copy and delete go off,
  // undo and select all come on, and paste stays on for the "x" still in the clipboard.
  QTest::keyClicks(m.Widget(), "n");
  EXPECT_EQ(OpenContextMenu(m), Entries(true, false, false, true, false, true));
}

// The steps build on each other: the undo restores the text but leaves "def" in the clipboard,
// which the paste then puts over the whole selection.
TEST(Memo, ContextMenuEntriesAct) {
  ShownMemo shown;
  auto& m = shown.memo;
  m.Buffer().SetText("abc def");
  m.SetCaret(4);
  m.SetSelLength(3);
  OpenContextMenu(m, QString::fromUtf8("切り取り(&T)"));
  EXPECT_EQ(m.Text(), "abc ");
  EXPECT_EQ(QApplication::clipboard()->text(), "def");
  EXPECT_TRUE(m.Modified());
  OpenContextMenu(m, QString::fromUtf8("元に戻す(&U)"));
  EXPECT_EQ(m.Text(), "abc def");
  OpenContextMenu(m, QString::fromUtf8("すべて選択(&A)"));
  EXPECT_EQ(m.SelLength(), 7u);
  OpenContextMenu(m, QString::fromUtf8("貼り付け(&P)"));
  EXPECT_EQ(m.Text(), "def");
  m.SetCaret(0);
  m.SetSelLength(1);
  OpenContextMenu(m, QString::fromUtf8("削除(&D)"));
  EXPECT_EQ(m.Text(), "ef");
  OpenContextMenu(m, QString::fromUtf8("コピー(&C)"));  // disabled: nothing selected, nothing happens
  EXPECT_EQ(QApplication::clipboard()->text(), "def");
}

// Capacity -------------------------------------------------------------------------

TEST(Memo, ReplacementPastTheCapacityFailsAndChangesNothing) {
  ShownMemo shown(10);
  auto& m = shown.memo;
  m.Buffer().SetText("aaaa bbbb");
  m.SetCaret(5);
  m.SetSelLength(4);
  try {
    m.ReplaceSelection("cccccc");
    FAIL() << "no failure";
  } catch (const base::Failure& f) {
    EXPECT_EQ(std::string(f.what()), "文字列の大きさが ﾒﾓ の制限を越えました");
  }
  EXPECT_EQ(m.Text(), "aaaa bbbb");
  EXPECT_EQ(m.SelStart(), 5u);
  EXPECT_EQ(m.SelLength(), 4u);
  EXPECT_FALSE(m.Modified());
}

TEST(Memo, TypingOrPastingPastTheCapacityIsRefused) {
  ShownMemo shown(10);
  auto& m = shown.memo;
  m.Buffer().SetText("aaaa bbbb");
  m.SetCaret(9);
  QTest::keyClicks(m.Widget(), "c");
  EXPECT_EQ(m.Text(), "aaaa bbbbc");
  // The buffer is full at ten bytes, so a character, a paste and a line break are each dropped
  // without a failure.
  QTest::keyClicks(m.Widget(), "d");
  QApplication::clipboard()->setText("xy");
  QTest::keyClick(m.Widget(), Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(m.Widget(), Qt::Key_Return);
  EXPECT_EQ(m.Text(), "aaaa bbbbc");
  m.SetCaret(0);
  m.SetSelLength(2);
  QTest::keyClick(m.Widget(), Qt::Key_V, Qt::ControlModifier);  // as long as what it replaces
  EXPECT_EQ(m.Text(), "xyaa bbbbc");
}

// Lifetimes --------------------------------------------------------------------------

TEST(Memo, TheViewsParentMayGoFirst) {
  auto host = std::make_unique<QWidget>();
  auto memo = std::make_unique<TMemo>(host.get());
  memo->Buffer().SetText("text");
  host.reset();  // deletes the view with its other children
  EXPECT_EQ(memo->View(), nullptr);
  EXPECT_EQ(memo->Text(), "text");
  // Destroyed here on purpose: the memo must not delete the view a second time.
  memo.reset();
}

TEST(Memo, TheMemoMayGoFirst) {
  QWidget host;
  auto memo = std::make_unique<TMemo>(&host);
  // A QPointer turns null when its object is deleted, which shows that the memo takes its view
  // along while the host lives on.
  QPointer<QWidget> view = memo->Widget();
  memo.reset();
  EXPECT_TRUE(view.isNull());
  EXPECT_TRUE(host.findChildren<widgets::MemoView*>().isEmpty());
}

}  // namespace
