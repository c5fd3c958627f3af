// The program in English: with the English translation loaded, as under an
// English locale, no Japanese character shows in the window, its menus,
// hints, boxes, the folder picker, the confirmation wait or the summary,
// nor in the terminal's help and output. User data (file names, file
// contents) is ASCII here, so every character looked at is the program's.

#include "base/Texts.h"
#include "term/Translation.h"
#include "tests/FormFixture.h"
#include "tests/ProgramRun.h"
#include "ui/Layout.h"
#include "widgets/Application.h"
#include "widgets/HintFilter.h"
#include "widgets/MemoView.h"
#include "widgets/Process.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// A text a person can read, and where it stands.
struct Shown {
  std::string where;
  QString text;
};
using Texts = std::vector<Shown>;

void Add(Texts& texts, const QObject* o, const char* what, const QString& text) {
  if (!text.isEmpty()) texts.push_back({o->objectName().toStdString() + " " + what, text});
}

void AddMenu(Texts& texts, const QMenu* menu) {
  Add(texts, menu, "title", menu->title());
  for (const QAction* action : menu->actions()) {
    Add(texts, action, "entry", action->text());
    Add(texts, action, "tooltip", action->toolTip());
    Add(texts, action, "hint", QString::fromStdString(widgets::OwnHint(action)));
  }
}

// Every text of a widget and its children: captions, titles, tooltips,
// hints, list entries, column headers, menus.
void AddWidget(Texts& texts, const QWidget* w) {
  Add(texts, w, "window title", w->windowTitle());
  Add(texts, w, "tooltip", w->toolTip());
  Add(texts, w, "status tip", w->statusTip());
  Add(texts, w, "hint", QString::fromStdString(widgets::OwnHint(w)));
  if (auto* l = qobject_cast<const QLabel*>(w)) Add(texts, w, "label", l->text());
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) Add(texts, w, "button", b->text());
  if (auto* e = qobject_cast<const QLineEdit*>(w)) {
    Add(texts, w, "text", e->text());
    Add(texts, w, "placeholder", e->placeholderText());
  }
  if (auto* g = qobject_cast<const QGroupBox*>(w)) Add(texts, w, "title", g->title());
  if (auto* c = qobject_cast<const QComboBox*>(w))
    for (int i = 0; i < c->count(); ++i) Add(texts, w, "entry", c->itemText(i));
  if (auto* h = qobject_cast<const QHeaderView*>(w); h && h->model())
    for (int i = 0; i < h->count(); ++i)
      Add(texts, w, "column", h->model()->headerData(i, h->orientation()).toString());
  if (auto* m = qobject_cast<const QMenu*>(w)) AddMenu(texts, m);
}

Texts TextsOf(const QWidget* top) {
  Texts texts;
  AddWidget(texts, top);
  for (const QWidget* w : top->findChildren<QWidget*>()) AddWidget(texts, w);
  return texts;
}

// Hiragana, katakana (full and half width), CJK ideographs and symbols,
// full-width forms.
bool IsJapanese(char32_t c) {
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// "where: text" for each text that holds a Japanese character.
std::vector<std::string> Japanese(const Texts& texts) {
  std::vector<std::string> found;
  for (const Shown& shown : texts) {
    for (const char32_t c : shown.text.toUcs4())
      if (IsJapanese(c)) {
        found.push_back(shown.where + ": " + shown.text.toStdString());
        break;
      }
  }
  return found;
}

Texts One(const char* where, const std::string& utf8) { return {{where, QString::fromStdString(utf8)}}; }

void Append(Texts& to, const Texts& more) { to.insert(to.end(), more.begin(), more.end()); }

// Answers each modal box or dialog that opens (as Escape would), keeping
// its texts.
class ModalWatcher {
 public:
  ModalWatcher() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  const Texts& Seen() const { return seen_; }
  int Answered() const { return answered_; }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    Append(seen_, TextsOf(modal));
    ++answered_;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      box->escapeButton() ? box->escapeButton()->click() : box->button(QMessageBox::Ok)->click();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    }
  }

  QTimer timer_;
  Texts seen_;
  int answered_ = 0;
};

// The English translation for as long as it lives; then what was loaded
// before.
class EnglishTexts {
 public:
  EnglishTexts() { term::InstallTranslations(term::Language::English); }
  ~EnglishTexts() {
    term::RemoveTranslations();
    if (hadToolkit_) term::InstallToolkitTranslation();
  }

 private:
  const bool hadToolkit_ = term::HasToolkitTranslation();
};

class EnglishWindow : public FormTest {
 protected:
  void SetUp() override {
    english_ = std::make_unique<EnglishTexts>();
    FormTest::SetUp();
    boxes.reset();  // this test answers the boxes itself
    widgets::Application().SetTitle(base::Text("Window", layout::kAppTitle));
  }
  void TearDown() override {
    FormTest::TearDown();
    english_.reset();
  }

  Texts WindowTexts() const { return TextsOf(form->Window()); }

 private:
  std::unique_ptr<EnglishTexts> english_;
};

TEST_F(EnglishWindow, IdleWindowMenusHintsAndTooltipsHoldNoJapanese) {
  const Texts texts = WindowTexts();
  EXPECT_THAT(Japanese(texts), testing::IsEmpty());
  // The texts are there, in English: not merely empty.
  EXPECT_EQ(form->Caption(), "Numoria 1.1");
  EXPECT_EQ(form->FileMenu->Menu()->title().toStdString(), "&File");
  EXPECT_EQ(form->OptionMenu->Menu()->title().toStdString(), "&Options");
  EXPECT_EQ(form->HelpMenu->Menu()->title().toStdString(), "&Help");
  EXPECT_EQ(form->PathName->Text(), "Folder to search");
  EXPECT_GT(texts.size(), 60u);
}

TEST_F(EnglishWindow, ConfirmationWaitSummaryAndUndoQuestionHoldNoJapanese) {
  dir.Write("a.txt", "foo bar foo\n");
  dir.Write("sub/b.txt", "foo\n");
  SetRun(dir.Path(), "*.txt", "foo", "baz", true);
  Texts seen;
  // The listing first: it writes nothing.
  form->ListRunItem->Click();
  Append(seen, One("listing", MemoText()));
  Append(seen, One("target", form->Target->Caption()));
  EXPECT_THAT(MemoText(), testing::HasSubstr("[foo] bar [foo]"));
  int waits = 0;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!form->ConfirmBox->Visible() || form->BtnDo->Tag != 0) return;
    if (waits++ == 0) {
      Append(seen, WindowTexts());
      Append(seen, One("status bar", form->StatusBar->SimpleText()));
    }
    form->BtnAll->Click();
  });
  poll.start();
  Execute();
  poll.stop();
  ASSERT_EQ(waits, 2);  // one for each file

  // The summary, the caption and the status bar after the run.
  Append(seen, One("summary", MemoText()));
  Append(seen, One("target", form->Target->Caption()));
  Append(seen, One("status bar", form->StatusBar->SimpleText()));
  EXPECT_THAT(MemoText(), testing::HasSubstr("Files searched:"));
  EXPECT_EQ(form->Target->Caption(), "Replacement finished.");

  // The undo's question, answered Cancel.
  const ModalWatcher watcher;
  form->UndoRunItem->Click();
  EXPECT_EQ(watcher.Answered(), 1);
  Append(seen, watcher.Seen());
  EXPECT_THAT(Japanese(seen), testing::IsEmpty());
}

TEST_F(EnglishWindow, FailureBoxHoldsNoJapanese) {
  dir.Write("a.txt", "foo\n");
  SetRun(dir.Path(), "*.txt", "a(", "b");
  form->RegexItem->Click();
  const ModalWatcher watcher;
  Execute();
  ASSERT_EQ(watcher.Answered(), 1);
  EXPECT_THAT(Japanese(watcher.Seen()), testing::IsEmpty());
  std::vector<std::string> all;
  for (const Shown& shown : watcher.Seen()) all.push_back(shown.text.toStdString());
  EXPECT_THAT(all, testing::Contains(testing::HasSubstr("Error in the regular expression")));
  EXPECT_THAT(all, testing::Contains("Numoria"));  // the box's title
}

TEST_F(EnglishWindow, TheTextViewsContextMenuHoldsNoJapanese) {
  Texts seen;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    seen = TextsOf(menu);
    menu->close();
  });
  QWidget* viewport = form->Memo->View()->viewport();
  const QPoint at(5, 5);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
  QApplication::sendEvent(viewport, &event);
  std::vector<std::string> entries;
  for (const Shown& shown : seen) entries.push_back(shown.text.toStdString());
  EXPECT_THAT(entries, testing::IsSupersetOf({"&Undo", "Cu&t", "&Copy", "&Paste", "&Delete", "Select &All"}));
  EXPECT_THAT(Japanese(seen), testing::IsEmpty());
}

TEST_F(EnglishWindow, FolderPickerHoldsNoJapanese) {
  dir.Write("a.txt", "foo\n");
  form->PathName->SetText(dir.Path());
  const ModalWatcher watcher;
  form->PathSetItem->Click();
  ASSERT_EQ(watcher.Answered(), 1);
  EXPECT_THAT(Japanese(watcher.Seen()), testing::IsEmpty());
  std::vector<std::string> all;
  for (const Shown& shown : watcher.Seen()) all.push_back(shown.text.toStdString());
  EXPECT_THAT(all, testing::Contains("Choose a file in the folder to search"));
  EXPECT_THAT(all, testing::Contains("All files (*.*)"));
}

TEST_F(EnglishWindow, HelpEntriesShowTheEnglishDocuments) {
  widgets::SetExecutablePath(NUMORIA_SOURCE_DIR "/docs/numoria");
  for (widgets::TMenuItem* item : {form->AboutHowToUse.get(), form->AboutVersion.get(), form->AboutCM.get()}) {
    item->Click();
    SCOPED_TRACE(form->Target->Caption());
    EXPECT_THAT(MemoText(), testing::StartsWith("====="));
    Texts shown = One("target", form->Target->Caption());
    Append(shown, One("document", MemoText()));
    EXPECT_THAT(Japanese(shown), testing::IsEmpty());
  }
  widgets::SetExecutablePath({});
}

// A document without its English version is shown as it is.
TEST_F(EnglishWindow, ADocumentWithoutItsEnglishIsShownInJapanese) {
  dir.Write("bin/numoria", "");
  dir.Write("bin/numoria.HTU", "使い方");
  dir.Write("bin/numoria.DOC", "版");
  dir.Write("bin/numoria.en.DOC", "version");
  widgets::SetExecutablePath(dir / "bin/numoria");
  form->AboutHowToUse->Click();
  EXPECT_EQ(MemoText(), "使い方");
  form->AboutVersion->Click();
  EXPECT_EQ(MemoText(), "version");
  widgets::SetExecutablePath({});
}

// The English manual page names the menus and their entries as the
// English window shows them.
TEST_F(EnglishWindow, TheManualPageNamesEveryEntryAsTheWindowShowsIt) {
  std::ifstream file(NUMORIA_SOURCE_DIR "/packaging/man/numoria.1");
  const std::string page((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(page.empty());
  int entries = 0;
  for (const layout::MenuDef& menu : layout::kMenus) {
    std::string caption = base::Text("Window", menu.caption);
    if (caption == "-") continue;
    std::erase(caption, '&');
    const bool heading = std::string(menu.parent) == "SDIAppMenu";
    const std::string tag = heading ? ".SS \"" + caption + "\"\n" : ".B " + caption + "\n";
    const std::string shortcut = ".BR " + caption + " \"";
    EXPECT_TRUE(page.find(tag) != std::string::npos || page.find(shortcut) != std::string::npos)
        << "the English manual page has no entry for \"" << caption << "\"";
    ++entries;
  }
  EXPECT_EQ(entries, 14);
}

// The check itself finds what it is for: the Japanese window fails it.
class JapaneseWindow : public FormTest {};

TEST_F(JapaneseWindow, TheCheckFindsTheJapaneseTexts) {
  EXPECT_THAT(Japanese(TextsOf(form->Window())), testing::Not(testing::IsEmpty()));
}

// The terminal: each help and the output of a run, a listing, an undo and
// a refused command, under an English locale; and the languages' rule,
// Japanese under C and Japanese locales, English under any other, LANGUAGE
// first as Qt reads it.
constexpr int kAnyCode = -1;
struct TerminalCase {
  std::vector<std::string> arguments;
  int exitCode;
};

class EnglishTerminal : public testing::Test {
 protected:
  void SetUp() override {
    tree.Write("a.txt", "foo bar foo\n");
    tree.Write("sub/b.txt", "foo\n");
    tree.Write("bad.txt", "foo\n");
    ::chmod((tree / "bad.txt").c_str(), 0444);  // stops the listing: it may not be written
  }
  Outcome Run(const std::vector<std::string>& arguments, const std::vector<std::string>& locale) {
    std::vector<std::string> environment = locale;
    environment.push_back("XDG_STATE_HOME=" + state.Path());
    return RunProgram(arguments, environment);
  }
  ScratchDir tree, state;
};

TEST_F(EnglishTerminal, HelpAndOutputHoldNoJapanese) {
  const std::string folder = tree.Path();
  const TerminalCase cases[] = {
      {{"--help"}, 0},
      {{"replace", "--help"}, 0},
      {{"list", "--help"}, 0},
      {{"undo", "--help"}, 0},
      {{"list", "-s", "foo", "baz", folder}, 0},
      {{"list", "-s", "--count", "foo", "baz", folder}, 0},
      {{"list", "-s", "foo", "baz", folder + "none/"}, 1},
      {{"list", "-E", "a(", "b", folder}, 1},
      {{"replace", "-s", "foo", "baz", folder, "*.txt;!bad.txt"}, 0},
      {{"undo"}, 0},
      {{"undo"}, kAnyCode},
      {{"replace", "foo"}, 2},
      {{"lsit"}, 2},
  };
  for (const char* locale : {"LANG=en_US.UTF-8", "LANG=de_DE.UTF-8"}) {
    for (const TerminalCase& c : cases) {
      const Outcome o = Run(c.arguments, {locale});
      SCOPED_TRACE(std::string(locale) + " " + testing::PrintToString(c.arguments) + "\n" + o.out + o.err);
      if (c.exitCode != kAnyCode) {
        EXPECT_EQ(o.exitCode, c.exitCode);
      }
      EXPECT_FALSE(o.out.empty() && o.err.empty());
      EXPECT_THAT(Japanese(One("standard output", o.out)), testing::IsEmpty());
      EXPECT_THAT(Japanese(One("standard error", o.err)), testing::IsEmpty());
    }
  }
}

TEST_F(EnglishTerminal, TheSummaryIsASmallAlignedTable) {
  const Outcome o = Run({"list", "-s", "foo", "baz", tree.Path(), "*.txt"}, {"LANG=en_US.UTF-8"});
  EXPECT_THAT(o.out, testing::HasSubstr("\n"
                                        "Folders searched:     2\n"
                                        "Files searched:       3\n"
                                        "Files rewritten:      2\n"
                                        "Replacements made:    3\n"
                                        "Occurrences skipped:  0\n"));
}

TEST_F(EnglishTerminal, TheLanguageFollowsTheLocale) {
  struct Case {
    std::vector<std::string> locale;
    bool english;
  };
  const Case cases[] = {
      {{}, false},
      {{"LANG=C"}, false},
      {{"LANG=C.UTF-8"}, false},
      {{"LANG=POSIX", "LANGUAGE=en"}, false},  // as gettext, no LANGUAGE under C
      {{"LANG=ja_JP.UTF-8"}, false},
      {{"LANG=ja_JP.SJIS"}, false},
      {{"LANG=en_US.UTF-8", "LANGUAGE=ja"}, false},
      {{"LANG=en_US.UTF-8"}, true},
      {{"LANG=fr_FR.UTF-8"}, true},
      {{"LANG=ja_JP.UTF-8", "LANGUAGE=en"}, true},
      {{"LANG=ja_JP.UTF-8", "LC_MESSAGES=en_GB.UTF-8"}, true},
      {{"LC_ALL=en_US.UTF-8", "LANG=ja_JP.UTF-8"}, true},
  };
  for (const Case& c : cases) {
    const Outcome o = Run({"list", "foo", "baz", tree.Path()}, c.locale);
    SCOPED_TRACE(testing::PrintToString(c.locale) + "\n" + o.out);
    EXPECT_EQ(o.out.find("Files searched:") != std::string::npos, c.english);
    // Japanese in UTF-8 or Shift-JIS; the English texts and the files are ASCII.
    const bool ascii =
        std::all_of(o.out.begin(), o.out.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; });
    EXPECT_EQ(ascii, c.english);
  }
}

}  // namespace
