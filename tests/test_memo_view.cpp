/*
 * Drives a real memo widget with key, mouse, wheel, clipboard and input method events and checks
 * what becomes of the byte buffer behind it. Most tests first set the process's code page with a
 * scope, because the buffer of a shown view takes the code page in force when it is made. They
 * then place caret or selection through the buffer, by byte offset, and send events to the view or
 * its viewport. Results are read back as raw bytes and offsets from the buffer, and as visible
 * text, geometry or pixels from the view. After a change made through the buffer, pending events
 * must run before scrolling is checked.
 */
#include "tests/CodePageScope.h"
#include "widgets/MemoView.h"

#include "text/CodePage.h"
#include "text/TextBuffer.h"
#include "widgets/Fonts.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace text;
using namespace widgets;

using testing_support::CodePageScope;

namespace {

const char* Name(CodePage cp) { return cp == CodePage::Cp932 ? "932" : "UTF-8"; }

// A real view of a buffer, shown offscreen.
struct ShownView {
  // The members below are initialised before this body runs, and the buffer asks for the system
  // code page there, so a CodePageScope has to exist before a ShownView is declared. The text is
  // set before the view is made; the wait and the event pass let showing and layout finish before
  // a test looks at geometry.
  explicit ShownView(const std::string& text, QSize size = QSize(320, 200)) {
    buffer.SetText(text);
    view = std::make_unique<MemoView>(owner);
    view->resize(size);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QCoreApplication::processEvents();
  }
  // Typed text; QTest's key table knows ASCII only, so anything else
  // arrives as one key event carrying the text, as from a keyboard layout.
  void Type(const QString& text) {
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
      return QTest::keyClicks(view.get(), text);
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    // sendEvent delivers at once and does not take ownership, so the events may live on the stack
    // and the view has handled both when Type returns.
    QCoreApplication::sendEvent(view.get(), &press);
    QCoreApplication::sendEvent(view.get(), &release);
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(view.get(), key, modifiers);
  }
  // A copy, so a string taken here keeps its value when the buffer is edited later.
  std::string Bytes() { return std::string(buffer.Text()); }

  // Has to stay above buffer, whose reference is bound from *owner. Members are destroyed in
  // reverse order, so the view goes while this pointer still keeps the buffer alive.
  std::shared_ptr<TextBuffer> owner = std::make_shared<TextBuffer>(text::SystemCodePage());
  TextBuffer& buffer = *owner;
  std::unique_ptr<MemoView> view;
};

// Counts exact matches only. Pixels blended at the edge of a glyph drop out, so callers compare
// with zero or a low bound and not with an expected area.
int CountPixels(const QImage& image, QColor color) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == color;
  }
  return count;
}

// Undecodable sequences and every kind of line break, per code page.
std::string MixedText(CodePage cp) {
  // In code page 932 the lead byte 83 is followed by 39, which is no trail byte, E0 by a line
  // break and the last 83 by nothing, while 83 5C is a whole ソ. The UTF-8 text has the same shape:
  // E3 81 and C3 are cut short by a break, F0 by the end of the text, and E3 82 BD is the ソ.
  return cp == CodePage::Cp932 ? std::string("ab\x80\x83\x39\r\n\x83\x5c\xfd\ncd\r\xe0\r\n\x83")
                               : std::string("ab\x80\xe3\x81\r\n\xe3\x82\xbd\xfd\ncd\r\xc3\r\n\xf0");
}

// One insertion and one deletion between undecodable bytes. A view that decoded the text and wrote
// it back encoded would turn those bytes into something else, and the comparison of the whole
// buffer would show it.
TEST(MemoView, EditsLeaveEveryOtherByteAlone) {
  for (CodePage cp : {CodePage::Cp932, CodePage::Utf8}) {
    CodePageScope scope(cp);
    const std::string original = MixedText(cp);
    ShownView shown(original);
    const std::size_t cd = original.find("cd");
    shown.buffer.SetCaret(cd + 1);  // between c and d
    shown.Type("X");
    shown.buffer.SetCaret(2);  // behind "ab"
    shown.Key(Qt::Key_Backspace);
    // The same two edits on a plain string. The insertion comes first and lies behind offset 1, so
    // both offsets can be taken from the original text.
    std::string expected = original;
    expected.insert(cd + 1, "X");
    expected.erase(1, 1);
    EXPECT_EQ(shown.Bytes(), expected) << Name(cp);
    EXPECT_EQ(shown.buffer.Caret(), 1u) << Name(cp);
  }
}

TEST(MemoView, KeysEditWholeCharacters) {
  // Carets are byte offsets. In the first case the caret at 3 stands behind ソ, bytes 1 and 2, so
  // Backspace removes both and ends at 1. Return puts in CR LF, which moves the caret from 1 to 3.
  // An incomplete E3 82 is no character, so Backspace takes the 82 alone. The literals are split
  // before "b" because b is a hex digit and would be read into the escape.
  struct Case {
    CodePage cp;
    std::string text;
    std::size_t caret;
    Qt::Key key;
    std::string expected;
    std::size_t caretAfter;
  } cases[] = {
      {CodePage::Cp932, "a\x83\x5c" "b", 3, Qt::Key_Backspace, "ab", 1},
      {CodePage::Cp932, "a\x83\x5c" "b", 1, Qt::Key_Delete, "ab", 1},
      {CodePage::Cp932, "a\x83\x39" "b", 2, Qt::Key_Backspace, "a9b", 1},  // a placeholder is one byte
      {CodePage::Cp932, "a\r\nb", 3, Qt::Key_Backspace, "ab", 1},
      {CodePage::Cp932, "a\r\nb", 1, Qt::Key_Delete, "ab", 1},
      {CodePage::Cp932, "a\x83\x5c", 1, Qt::Key_Return, "a\r\n\x83\x5c", 3},
      {CodePage::Utf8, "a\xe3\x82\xbd" "b", 4, Qt::Key_Backspace, "ab", 1},
      {CodePage::Utf8, "a\xf0\x9f\x98\x80" "b", 1, Qt::Key_Delete, "ab", 1},
      {CodePage::Utf8, "a\xe3\x82" "b", 3, Qt::Key_Backspace, "a\xe3" "b", 2},
      {CodePage::Utf8, "ab", 1, Qt::Key_Enter, "a\r\nb", 3},
  };
  for (const auto& c : cases) {
    CodePageScope scope(c.cp);
    ShownView shown(c.text);
    shown.buffer.SetCaret(c.caret);
    shown.Key(c.key);
    EXPECT_EQ(shown.Bytes(), c.expected) << Name(c.cp) << " key " << c.key << " at " << c.caret;
    EXPECT_EQ(shown.buffer.Caret(), c.caretAfter) << Name(c.cp) << " key " << c.key << " at " << c.caret;
  }
}

TEST(MemoView, ArrowsStepOverWholeCharacters) {
  // The stops are all the offsets the caret may rest on. In the first text a starts at 0, ソ at 1,
  // CR LF at 3, and the two undecodable bytes at 5 and 6, with the end at 7. The offsets 2 and 4
  // would be inside a character or a line break.
  struct Case { CodePage cp; std::string text; std::vector<std::size_t> stops; } cases[] = {
      {CodePage::Cp932, "a\x83\x5c\r\n\x80\x83", {0, 1, 3, 5, 6, 7}},
      {CodePage::Utf8, "a\xe3\x82\xbd\r\n\x80\xf0\x9f\x98\x80", {0, 1, 4, 6, 7, 11}},
  };
  for (const auto& c : cases) {
    CodePageScope scope(c.cp);
    ShownView shown(c.text);
    // Braces make a vector holding the one caret offset; parentheses would make that many zeros.
    // The first stop is thus the caret of a fresh buffer, which has to be 0.
    std::vector<std::size_t> forward{shown.buffer.Caret()}, backward;
    for (std::size_t i = 1; i < c.stops.size(); ++i) {
      shown.Key(Qt::Key_Right);
      forward.push_back(shown.buffer.Caret());
    }
    backward.push_back(shown.buffer.Caret());
    for (std::size_t i = 1; i < c.stops.size(); ++i) {
      shown.Key(Qt::Key_Left);
      // Inserted at the front, so the way back reads in ascending order and can be compared with
      // the same stops.
      backward.insert(backward.begin(), shown.buffer.Caret());
    }
    EXPECT_EQ(forward, c.stops) << Name(c.cp);
    EXPECT_EQ(backward, c.stops) << Name(c.cp);
  }
}

// A lone surrogate stands for what UTF-8 cannot hold, since every complete character has a UTF-8
// form.
TEST(MemoView, RefusesTextTheCodePageCannotHold) {
  struct Case { CodePage cp; QString text; } cases[] = {
      {CodePage::Cp932, QString::fromUtf8("é")},
      {CodePage::Cp932, QString::fromUtf8("😀")},
      {CodePage::Utf8, QString(QChar(0xD800))},
  };
  for (const auto& c : cases) {
    CodePageScope scope(c.cp);
    ShownView shown("abc");
    shown.buffer.SetCaret(1);
    // The text comes in both ways, as a key event and as an input method commit, before anything
    // is checked. Each has to be refused.
    shown.Type(c.text);
    QInputMethodEvent commit;
    commit.setCommitString(c.text);
    QCoreApplication::sendEvent(shown.view.get(), &commit);
    EXPECT_EQ(shown.Bytes(), "abc") << Name(c.cp);
    // Equal bytes alone would not reveal an edit that was made and taken back; the flag shows that
    // none was recorded.
    EXPECT_FALSE(shown.buffer.Modified()) << Name(c.cp);
  }
}

TEST(MemoView, InputMethodCommitIsEncoded) {
  CodePageScope scope(CodePage::Cp932);
  ShownView shown("ab");
  shown.buffer.SetCaret(1);
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("ソ"));
  QCoreApplication::sendEvent(shown.view.get(), &commit);
  EXPECT_EQ(shown.Bytes(), "a\x83\x5c" "b");
  EXPECT_EQ(shown.buffer.Caret(), 3u);
  // Input methods place their candidate window by this rectangle, so it has to follow the caret
  // and lie within the widget.
  const QRect cursor = shown.view->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  EXPECT_TRUE(shown.view->rect().contains(cursor.center()));
}

TEST(MemoView, ComposedTextIsDrawnButNotInTheBuffer) {
  CodePageScope scope(CodePage::Cp932);
  ShownView shown("ab");
  shown.buffer.SetCaret(1);
  const QImage before = shown.view->viewport()->grab().toImage();
  // A preedit string without a commit: the view has to show it at the caret while the bytes stay
  // as they are.
  QInputMethodEvent compose(QString::fromUtf8("にほん"), {});
  QCoreApplication::sendEvent(shown.view.get(), &compose);
  EXPECT_EQ(shown.Bytes(), "ab");
  EXPECT_NE(shown.view->viewport()->grab().toImage(), before);
  // With an empty preedit string this event ends the composition, and its commit string is what
  // reaches the buffer: 日本 as 93 FA 96 7B, without any of the composed にほん.
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("日本"));
  QCoreApplication::sendEvent(shown.view.get(), &commit);
  EXPECT_EQ(shown.Bytes(), "a\x93\xfa\x96\x7b" "b");
}

TEST(MemoView, DoubleClickSelectsAWord) {
  ShownView shown("abc defg hij");
  shown.buffer.SetCaret(6);  // inside "defg"
  // Taking the point from the caret's rectangle puts the click inside the word whatever the font's
  // widths are.
  const QPoint at = shown.view->CaretRect().center();
  QTest::mouseDClick(shown.view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  // "defg" covers bytes 4 to 7, so neither of the spaces around it is selected.
  EXPECT_EQ(shown.buffer.SelStart(), 4u);
  EXPECT_EQ(shown.buffer.SelLength(), 4u);
  EXPECT_EQ(shown.Bytes(), "abc defg hij");
}

TEST(MemoView, PastesOnlyWhatTheCodePageHolds) {
  // A paste is taken whole or not at all: 932 has no é, so not even "caf" arrives, and a NUL
  // character refuses the clip under UTF-8 as well. The bare LF of the first clip goes in as CR
  // LF.
  struct Case { CodePage cp; QString clip; std::string expected; } cases[] = {
      {CodePage::Cp932, QString::fromUtf8("ソ\nX"), "a\x83\x5c\r\nXb"},
      {CodePage::Cp932, QString::fromUtf8("café"), "ab"},
      {CodePage::Utf8, QString::fromUtf8("café"), "acaféb"},
      {CodePage::Utf8, QString("x") + QChar(0) + "y", "ab"},
  };
  for (const auto& c : cases) {
    CodePageScope scope(c.cp);
    ShownView shown("ab");
    shown.buffer.SetCaret(1);
    QApplication::clipboard()->setText(c.clip);
    shown.Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(shown.Bytes(), c.expected) << Name(c.cp) << " " << c.clip.toStdString();
  }
}

TEST(MemoView, CutAndCopyGoThroughTheClipboard) {
  CodePageScope scope(CodePage::Cp932);
  ShownView shown("x\x83\x5cy");
  // The arguments are two offsets, not a start and a length: bytes 1 and 2 are ソ, and the y at 3
  // stays out.
  shown.buffer.Select(1, 3);
  shown.Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("ソ"));
  EXPECT_EQ(shown.Bytes(), "x\x83\x5cy");
  // Copying has left the selection in place, so the cut works on the same two bytes without
  // selecting again.
  shown.Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(shown.Bytes(), "xy");
  shown.Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(shown.buffer.SelStart(), 0u);
  EXPECT_EQ(shown.buffer.SelLength(), 2u);
}

TEST(MemoView, SelectionInsideACharacterIsNeverCorrected) {
  CodePageScope scope(CodePage::Cp932);
  std::string text;
  // Each row has 17 bytes, 6800 in all, far more than fits the view, so there is room to scroll.
  for (int i = 0; i < 400; ++i) text += "line \x83\x5c\x83\x5c\x83\x5c end\r\n";
  ShownView shown(text);
  shown.buffer.SetCaret(6);  // inside the first ソ
  shown.buffer.SetSelLength(3);  // ends inside the second
  // Taken after the selection is set, so any later difference would come from the view.
  const std::uint64_t revision = shown.buffer.Revision();
  // Resizing, painting, the scroll bar and the wheel all make the view work out its rows again.
  // None of this may move the selection to the edge of a character, although it starts on the
  // second byte of one.
  shown.view->resize(200, 150);
  shown.view->repaint();
  QTest::mouseClick(shown.view->verticalScrollBar(), Qt::LeftButton, {}, QPoint(5, 140));
  shown.view->verticalScrollBar()->setValue(static_cast<int>(text.size() / 2));
  QWheelEvent wheel(QPointF(10, 10), shown.view->mapToGlobal(QPoint(10, 10)), {}, QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(shown.view->viewport(), &wheel);
  shown.view->repaint();
  QCoreApplication::processEvents();
  // Proves that the view did scroll; without that the checks below would say little.
  EXPECT_GT(shown.view->TopOffset(), 0u);
  EXPECT_EQ(shown.buffer.SelStart(), 6u);
  EXPECT_EQ(shown.buffer.SelLength(), 3u);
  EXPECT_EQ(shown.buffer.Revision(), revision);
}

TEST(MemoView, SelectionStaysDrawnWithoutFocus) {
  CodePageScope scope(CodePage::Cp932);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* other = new QLineEdit(&window);
  layout->addWidget(other);
  auto owner = std::make_shared<TextBuffer>(text::SystemCodePage());
  TextBuffer& buffer = *owner;
  buffer.SetText("abc \x83\x5c\x83\x5c def\r\nline two\r\n");
  auto* view = new MemoView(owner, &window);
  layout->addWidget(view);
  window.resize(300, 200);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.activateWindow();
  other->setFocus();
  QCoreApplication::processEvents();
  ASSERT_FALSE(view->hasFocus());
  // The colour is asked for in the active group on purpose: a view without focus has to go on
  // drawing its selection in it.
  const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
  // Nothing else in the viewport may have this colour, so the pixels counted later come from the
  // selection.
  EXPECT_EQ(CountPixels(view->viewport()->grab().toImage(), highlight), 0);
  buffer.SetCaret(5);  // inside the first ソ, so the highlight covers it whole
  buffer.SetSelLength(1);
  QCoreApplication::processEvents();
  const QImage image = view->viewport()->grab().toImage();
  // The bound is low because the glyph's own ink and its blended edges do not count as highlight.
  EXPECT_GT(CountPixels(image, highlight), 20);
  EXPECT_EQ(buffer.SelStart(), 5u);
  EXPECT_EQ(buffer.SelLength(), 1u);
}

// The ink of a drawing in the top quarters of the box around it: a
// backslash falls from the top left, a yen sign's arms reach both top
// corners.
struct TopInk {
  // Sums of darkness, not numbers of pixels: a black pixel adds 255, a white one 0.
  long left = 0, right = 0;
};

// The box encloses the pixels darker than half grey, but the sums take in the fainter ones inside
// it too. If nothing is dark, the box stays null, no row is visited and both sums are 0, which the
// caller has to rule out.
TopInk TopInkOf(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
  TopInk ink;
  const QPoint middle = box.center();
  for (int y = box.top(); y < middle.y(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const int dark = 255 - qGray(image.pixel(x, y));
      // The middle column counts for neither side: in a box from 10 to 20 the left is 10 to 14 and
      // the right 16 to 20.
      if (x < middle.x()) ink.left += dark;
      if (x > middle.x()) ink.right += dark;
    }
  return ink;
}

// The Japanese faces draw U+005C as a yen sign, the convention of code page
// 932; under UTF-8 the character is a backslash and is drawn as one. The
// text keeps its byte either way.
TEST(MemoView, BackslashIsDrawnAsOneUnderUtf8AndAsAYenUnder932) {
  for (CodePage cp : {CodePage::Utf8, CodePage::Cp932}) {
    CodePageScope scope(cp);
    ShownView shown("\\");
    shown.view->setFont(MakeFont("ＭＳ ゴシック", 32));  // the memo's face, large enough to tell the shapes apart
    shown.view->clearFocus();  // no caret beside the glyph
    QCoreApplication::processEvents();
    ASSERT_FALSE(shown.view->hasFocus());
    const TopInk ink = TopInkOf(shown.view->viewport()->grab().toImage());
    ASSERT_GT(ink.left, 0) << Name(cp);
    if (cp == CodePage::Utf8) {
      // The two bounds leave a gap between the shapes. With 1000 on the left, a backslash may have
      // less than 100 on the right and a yen sign needs more than 500; anything between fails
      // under either code page.
      EXPECT_LT(ink.right * 10, ink.left) << Name(cp);
    } else {
      EXPECT_GT(ink.right * 2, ink.left) << Name(cp);
    }
    EXPECT_EQ(shown.Bytes(), "\\");
  }
}

TEST(MemoView, ScrollToCaretBringsAFarCaretIntoSight) {
  for (CodePage cp : {CodePage::Cp932, CodePage::Utf8}) {
    CodePageScope scope(cp);
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "row " + std::to_string(i) + "\r\n";
    ShownView shown(text);
    ASSERT_EQ(shown.view->TopOffset(), 0u);
    const std::size_t far = text.find("row 15000\r\n");
    shown.buffer.SetCaret(far);
    // Nine bytes are exactly "row 15000", without its line break.
    shown.buffer.SetSelLength(9);
    // No call asks the view to scroll. The change in the buffer alone has to bring it along once
    // pending events have run.
    QCoreApplication::processEvents();
    EXPECT_GT(shown.view->TopOffset(), 0u) << Name(cp);
    // The top row may not start behind the occurrence, or the row would be above the visible part.
    EXPECT_LE(shown.view->TopOffset(), far) << Name(cp);
    const QRect caret = shown.view->CaretRect();
    EXPECT_FALSE(caret.isEmpty()) << Name(cp);
    EXPECT_TRUE(shown.view->viewport()->rect().contains(caret)) << Name(cp);
    EXPECT_TRUE(shown.view->VisibleText().contains("row 15000")) << Name(cp);
  }
}

TEST(MemoView, LongLinesWrapForDisplayOnly) {
  CodePageScope scope(CodePage::Cp932);
  std::string line;
  // Each round adds 7 bytes, so the line has 21000 bytes and no break of its own.
  for (int i = 0; i < 3000; ++i) line += "\x82\xa0 word";  // 3000 x "あ word": wraps and spans segments
  ShownView shown(line + "\r\ntail");
  const QString visible = shown.view->VisibleText();
  // The breaks counted here come from wrapping, as the buffer's only CR LF is at the far end of
  // the line.
  EXPECT_GT(visible.count('\n'), 3);
  EXPECT_TRUE(visible.startsWith(QString::fromUtf8("あ word")));
  // Walking down every display line reaches the end, always forward.
  std::size_t previous = 0;
  int presses = 0;
  // Every press has to gain at least one byte, so a caret stuck between two wrapped rows fails at
  // once. The limit keeps the loop finite.
  while (shown.buffer.Caret() < shown.buffer.Size() && presses < 20000) {
    shown.Key(Qt::Key_Down);
    ++presses;
    ASSERT_GT(shown.buffer.Caret(), previous) << "after " << presses << " presses";
    previous = shown.buffer.Caret();
  }
  EXPECT_EQ(shown.buffer.Caret(), shown.buffer.Size());
  EXPECT_EQ(shown.Bytes(), line + "\r\ntail");
  EXPECT_TRUE(shown.view->VisibleText().endsWith("tail"));
  EXPECT_TRUE(shown.view->viewport()->rect().contains(shown.view->CaretRect()));
}

TEST(MemoView, EmptyTextTakesTyping) {
  for (CodePage cp : {CodePage::Cp932, CodePage::Utf8}) {
    CodePageScope scope(cp);
    ShownView shown("");
    // An empty text still needs a place for the caret, inside the viewport.
    EXPECT_TRUE(shown.view->viewport()->rect().contains(shown.view->CaretRect())) << Name(cp);
    shown.Type("ab");
    shown.Key(Qt::Key_Return);
    shown.Type(QString::fromUtf8("ソ"));
    const std::string so = cp == CodePage::Cp932 ? "\x83\x5c" : "\xe3\x82\xbd";
    EXPECT_EQ(shown.Bytes(), "ab\r\n" + so) << Name(cp);
    // The visible text is decoded and joins its rows with a bare LF, so it is the same under both
    // code pages, while the buffer holds CR LF and different bytes for ソ.
    EXPECT_EQ(shown.view->VisibleText(), QString::fromUtf8("ab\nソ")) << Name(cp);
  }
}

TEST(MemoView, MouseSetsAndExtendsTheCaret) {
  CodePageScope scope(CodePage::Utf8);
  ShownView shown("first\r\nsecond\nthird\r\n");
  // One line spacing and a little more down is inside the second row. "first" and its CR LF take
  // bytes 0 to 6, so the row starts at 7.
  QTest::mouseClick(shown.view->viewport(), Qt::LeftButton, {}, QPoint(1, shown.view->fontMetrics().lineSpacing() + 2));
  EXPECT_EQ(shown.buffer.Caret(), 7u);  // start of "second"
  const int thirdY = 2 * shown.view->fontMetrics().lineSpacing() + 2;
  // The point is far to the right of the short word, so the caret goes to the end of the row, in
  // front of its CR LF: "third" is bytes 14 to 18, and Shift keeps the anchor at 7.
  QTest::mouseClick(shown.view->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(300, thirdY));
  EXPECT_EQ(shown.buffer.Anchor(), 7u);
  EXPECT_EQ(shown.buffer.Caret(), 19u);  // end of "third"
  EXPECT_EQ(shown.view->ByteOffsetAt(QPoint(1, 1)), 0u);
}

TEST(MemoView, PagingAndWheelScrollTheView) {
  CodePageScope scope(CodePage::Utf8);
  std::string text;
  for (int i = 0; i < 500; ++i) text += "line " + std::to_string(i) + "\n";
  ShownView shown(text);
  shown.Key(Qt::Key_PageDown);
  const std::size_t afterPage = shown.view->TopOffset();
  EXPECT_GT(afterPage, 0u);
  EXPECT_TRUE(shown.view->viewport()->rect().contains(shown.view->CaretRect()));
  // An angle delta of -120 is one notch of a common wheel, turned towards the user, which scrolls
  // down.
  QWheelEvent wheel(QPointF(10, 10), shown.view->mapToGlobal(QPoint(10, 10)), {}, QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(shown.view->viewport(), &wheel);
  EXPECT_GT(shown.view->TopOffset(), afterPage);
  shown.Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(shown.buffer.Caret(), text.size());
  EXPECT_TRUE(shown.view->VisibleText().contains("line 499"));
  // The anchor stays where Ctrl+End has put the caret, so going to the start with Shift selects
  // the whole text.
  shown.Key(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(shown.view->TopOffset(), 0u);
  EXPECT_EQ(shown.buffer.SelLength(), text.size());
}

TEST(MemoView, NoShortRowAboveAnOccurrenceDeepInALongLine) {
  // One line of 1 MiB without a break: the view wraps it in pieces.
  for (CodePage cp : {CodePage::Cp932, CodePage::Utf8}) {
    CodePageScope scope(cp);
    std::string text(std::size_t{1} << 20, 'x');
    ShownView shown(text, QSize(600, 200));
    const std::size_t piece = MemoView::kSegmentBytes;
    // The first offset is on the border of a piece, the others 1 to 2000 bytes behind one. All
    // have to lie in the text, so the list fits only while a piece is shorter than about 5200
    // bytes.
    for (std::size_t at : {100 * piece, 128 * piece + 128, 130 * piece + 700, 200 * piece + 2000, 201 * piece + 1}) {
      // Back to the top before each offset, so that every jump starts from the same place.
      shown.buffer.SetCaret(0);
      QCoreApplication::processEvents();
      shown.buffer.Replace(at, 3, "abc");
      shown.buffer.SetCaret(at);
      shown.buffer.SetSelLength(3);  // as the run selects an occurrence
      QCoreApplication::processEvents();
      const QStringList rows = shown.view->VisibleText().split('\n');
      // The row has to hold all of "abc"; an occurrence split between two rows is not found and
      // stops the test.
      const auto caretRow = std::find_if(rows.begin(), rows.end(), [](const QString& row) { return row.contains("abc"); });
      ASSERT_NE(caretRow, rows.end()) << Name(cp) << " at " << at;
      // Every character above the occurrence is an x, so full rows have equal lengths and a
      // shorter one would betray a break at the border of a piece. The row with the occurrence is
      // left out, its letters having other widths.
      const qsizetype full = rows.front().size();
      EXPECT_GT(full, 20) << Name(cp) << " at " << at;
      for (auto row = rows.begin(); row != caretRow; ++row) {
        EXPECT_EQ(row->size(), full) << Name(cp) << " at " << at << ": row " << (row - rows.begin());
      }
      // Puts the x's back, so the next offset again meets a line of one letter only.
      shown.buffer.Replace(at, 3, "xxx");
    }
  }
}

}  // namespace
