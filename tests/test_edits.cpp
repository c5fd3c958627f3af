// The single-line edits: search texts in the code page, scope fields as
// file names.

#include "tests/FormFixture.h"

#include <QClipboard>
#include <QLineEdit>

using namespace text;

using namespace testing_support;
using text::CodePage;

namespace {

class Edits : public FormTest {
 protected:
  // Types text into an edit as the user would.
  static void Type(widgets::TEdit& edit, const QString& text) {
    // The cast is unchecked, so Widget() has to be a QLineEdit for each edit given here.
    auto* line = static_cast<QLineEdit*>(edit.Widget());
    line->setFocus();
    line->selectAll();
    // Deleting the selection first makes the typed text replace the old one, so cases that share
    // an edit do not run into each other.
    QTest::keyClick(line, Qt::Key_Delete);
    for (QChar c : text) {
      // Each UTF-16 unit goes in as its own key press, carried by the event's text and not by its
      // key code. A character above U+FFFF would arrive as two presses of half a pair each.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(line, &press);
    }
  }
};

TEST_F(Edits, SearchTextsHoldOnlyWhatTheCodePageCan) {
  // ソ and 表 are both two bytes in cp932 with 0x5C, the ASCII backslash, as the second, so three
  // typed characters leave four bytes.
  struct Case { CodePage cp; QString typed; std::string bytes; } cases[] = {
      {CodePage::Cp932, QString::fromUtf8("ソé表"), "\x83\x5c\x95\x5c"},  // é refused
      {CodePage::Utf8, QString::fromUtf8("ソé表"), "ソé表"},
      {CodePage::Cp932, QString::fromUtf8("a") + QChar(0) + "b", "ab"},     // NUL refused
      {CodePage::Utf8, QString::fromUtf8("a") + QChar(0) + "b", "ab"},
  };
  for (const auto& c : cases) {
    CodePageScope scope(c.cp);
    Type(*form->Search, c.typed);
    EXPECT_EQ(form->Search->Text(), c.bytes) << c.typed.toStdString();
  }
}

TEST_F(Edits, BytesSetByTheProgramStayExactUntilTheUserTypes) {
  CodePageScope scope(CodePage::Cp932);
  // 0x81 needs a second byte to be a character, so the bytes could not be had back from the text
  // shown.
  form->Replace->SetText("\x81");  // a lone lead byte: shown as a placeholder
  EXPECT_EQ(form->Replace->Text(), "\x81");
  Type(*form->Replace, "ok");
  EXPECT_EQ(form->Replace->Text(), "ok");
}

TEST_F(Edits, APasteTheCodePageCannotHoldIsRefusedAndNamedInTheStatusBar) {
  // 😀 is two UTF-16 units but has to be named as one character. The x and y around it would fit,
  // yet nothing of the paste may go in.
  struct Case { QString pasted; const char* says; } cases[] = {
      {QString::fromUtf8("x😀y"), "「😀」(U+1F600) はシフトJISで表せない文字なので入力できません。"},
      {QString::fromUtf8("é"), "「é」(U+00E9) はシフトJISで表せない文字なので入力できません。"},
  };
  CodePageScope scope(CodePage::Cp932);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pasted.toStdString());
    for (widgets::TEdit* edit : {form->Search.get(), form->Replace.get()}) {
      edit->SetText("abc");
      // Emptied for each edit, so that the message left by the one before cannot pass the check.
      form->StatusBar->SetSimpleText("");
      QApplication::clipboard()->setText(c.pasted);
      auto* line = static_cast<QLineEdit*>(edit->Widget());
      line->setFocus();
      QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
      EXPECT_EQ(edit->Text(), "abc");
      EXPECT_EQ(line->text(), "abc");
      EXPECT_EQ(form->StatusBar->SimpleText(), c.says);
    }
  }
  // What the code page holds is pasted as before, and says nothing.
  form->StatusBar->SetSimpleText("");
  // Search still holds "abc" from the loop, so the paste lands behind it.
  QApplication::clipboard()->setText(QString::fromUtf8("表"));
  QTest::keyClick(form->Search->Widget(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form->Search->Text(), "abc\x95\x5c");
  EXPECT_EQ(form->StatusBar->SimpleText(), "");
}

TEST_F(Edits, ScopeFieldsAreUtf8WhateverTheCodePage) {
  CodePageScope scope(CodePage::Cp932);
  Type(*form->PathName, QString::fromUtf8("/データ/"));
  EXPECT_EQ(form->PathName->Text(), "/データ/");
}

// A pasted text is taken whole, however long: a cut search text would
// replace something the user never asked for.
TEST_F(Edits, APastedLongTextIsTakenWholeAndRunsWhole) {
  // QLineEdit cuts at 32767 characters by default. A search text cut there would match three times
  // (98301 bytes) and leave RRR, 1699 y and the z instead of "Rz".
  const std::string longer(100'000, 'y');
  dir.Write("f.txt", longer + "z");
  // Comes before the pastes, as it sets both texts to empty.
  SetRun(dir.Path(), "*.txt", "", "");
  for (widgets::TEdit* edit : {form->Search.get(), form->Replace.get()}) {
    QApplication::clipboard()->setText(QString::fromStdString(edit == form->Search.get() ? longer : "R"));
    auto* line = static_cast<QLineEdit*>(edit->Widget());
    line->setFocus();
    QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
  }
  EXPECT_EQ(form->Search->Text().size(), longer.size());
  Execute();
  const std::string after = dir.Read("f.txt");
  // Not EXPECT_EQ, which would print up to 100,001 bytes on a failure.
  EXPECT_TRUE(after == "Rz") << after.size() << " bytes: " << after.substr(0, 40) << "...";
  EXPECT_EQ(CurrentCounters(), (Counters{1, 1, 1, 1, 0}));
}

}  // namespace
