// The search-scope picker through the real window and the real open
// dialog, answered while it runs modally.

#include "tests/FormFixture.h"
#include "widgets/OpenDialog.h"
#include "term/Translation.h"

#include <QComboBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QTreeView>
#include <gmock/gmock.h>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <set>

using namespace text;
using namespace widgets;

using namespace testing_support;
using text::CodePage;

namespace {

using Answer = std::function<void(QFileDialog&)>;
using Listing = std::set<std::string>;

QString Q(const std::string& utf8) { return QString::fromUtf8(utf8.c_str()); }

QAbstractButton* ButtonWithRole(QFileDialog& d, QDialogButtonBox::ButtonRole role) {
  for (QAbstractButton* b : d.findChild<QDialogButtonBox*>("buttonBox")->buttons())
    if (d.findChild<QDialogButtonBox*>("buttonBox")->buttonRole(b) == role) return b;
  return nullptr;
}

// As the user would: type the name, press Open.
void Choose(QFileDialog& d, const std::string& path) {
  auto* name = d.findChild<QLineEdit*>("fileNameEdit");
  name->setFocus();
  name->setText(Q(path));
  ButtonWithRole(d, QDialogButtonBox::AcceptRole)->click();
}

void Cancel(QFileDialog& d) { ButtonWithRole(d, QDialogButtonBox::RejectRole)->click(); }

QComboBox& FilterCombo(QFileDialog& d) { return *d.findChild<QComboBox*>("fileTypeCombo"); }

// Picks the filter entry (0-based) with the keyboard.
void SelectFilterEntry(QFileDialog& d, int index) {
  QTest::keyClick(&FilterCombo(d), Qt::Key_Home);
  for (int i = 0; i < index; ++i) QTest::keyClick(&FilterCombo(d), Qt::Key_Down);
}

// The names the file list shows.
Listing Listed(QFileDialog& d) {
  const auto* view = d.findChild<QListView*>("listView");
  Listing names;
  for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
    names.insert(view->model()->index(r, 0, view->rootIndex()).data().toString().toStdString());
  return names;
}

std::string WithoutSlash(std::string path) {
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Root runs as the user nobody for a while, without the rights of root;
// anyone else stays who they are.
class AsNobody {
 public:
  AsNobody() {
    if (geteuid() != 0) return;
    group_ = setegid(65534) == 0;
    user_ = seteuid(65534) == 0;
    EXPECT_TRUE(group_ && user_) << "could not become nobody";
  }
  ~AsNobody() {
    if (user_ && seteuid(0) != 0) std::abort();
    if (group_ && setegid(0) != 0) std::abort();
  }

 private:
  bool group_ = false;
  bool user_ = false;
};

class ScopePicker : public FormTest {
 protected:
  // Clicks OpenBtn (or runs click) and answers the dialog, once it shows,
  // with answer. False when no dialog was shown.
  bool Open(const Answer& answer, const std::function<void()>& click = {});
  void Pick(const std::string& path) {
    ASSERT_TRUE(Open([&](QFileDialog& d) { Choose(d, path); }));
  }
  void SetScope(const std::string& pathName, const std::string& wildcard) {
    form->PathName->SetText(pathName);
    form->FileName->SetText(wildcard);
  }
  // Both scope fields and what the dialog remembers, in one text.
  std::string State() const {
    const auto& od = *form->OpenDialog;
    return "PathName=" + form->PathName->Text() + " FileName=" + form->FileName->Text() + " chosen=" + od.FileName +
           " entry=" + std::to_string(od.FilterIndex) + " initial=" + od.InitialDir;
  }
};

bool ScopePicker::Open(const Answer& answer, const std::function<void()>& click) {
  bool shown = false;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QFileDialog* d = form->OpenDialog->Running();
    if (shown || !d || QApplication::activeModalWidget() != d) return;
    shown = true;
    timer.stop();
    // The user works in the dialog, so it has the keyboard.
    d->activateWindow();
    if (!QTest::qWaitForWindowActive(d)) ADD_FAILURE() << "the dialog never became the active window";
    answer(*d);
    if (d->isVisible()) {
      ADD_FAILURE() << "the answer left the dialog open";
      d->reject();
    }
  });
  timer.start();
  click ? click() : form->OpenBtn->Click();
  return shown;
}

TEST_F(ScopePicker, ChosenFileGivesItsFolderAndExtension) {
  struct Case { std::string file, folder, wildcard; } cases[] = {
      {"data/page.html", "data/", "*.html"},     {"data/README", "data/", "*"},
      {"data/archive.tar.gz", "data/", "*.gz"},  {"ver1.2/README", "ver1.2/", "*"},
      {"x/DATA.TXT", "x/", "*.TXT"},             {"a.txt", "", "*.txt"},
      {"ソフト/表.txt", "ソフト/", "*.txt"},
  };
  for (const CodePage cp : {CodePage::Utf8, CodePage::Cp932}) {
    CodePageScope scope(cp);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.file + (cp == CodePage::Cp932 ? " (932)" : " (UTF-8)"));
      dir.Write(c.file, "x");
      Pick(dir / c.file);
      EXPECT_EQ(form->PathName->Text(), dir / c.folder);
      EXPECT_EQ(form->FileName->Text(), c.wildcard);
      EXPECT_EQ(form->OpenDialog->FileName, dir / c.file);
    }
  }
  EXPECT_TRUE(boxes->Texts().empty());
}

TEST_F(ScopePicker, DialogIsSetUpAsDesigned) {
  std::string title;
  std::vector<std::string> entries;
  QFileDialog::FileMode mode{};
  EXPECT_EQ(form->OpenDialog->FileName, "");
  EXPECT_EQ(form->OpenDialog->InitialDir, "");
  ASSERT_TRUE(Open([&](QFileDialog& d) {
    title = d.windowTitle().toStdString();
    mode = d.fileMode();
    for (int i = 0; i < FilterCombo(d).count(); ++i) entries.push_back(FilterCombo(d).itemText(i).toStdString());
    EXPECT_EQ(FilterCombo(d).currentIndex(), 0);
    EXPECT_TRUE(d.isModal());
    Cancel(d);
  }));
  EXPECT_EQ(title, "検索するディレクトリでファイルを選ぶ");
  EXPECT_EQ(mode, QFileDialog::ExistingFile);
  EXPECT_EQ(entries, (std::vector<std::string>{"すべてのﾌｧｲﾙ (*.*)", "テキストファイル(*.txt)",
                                               "HTMLファイル(*.htm, *.html)"}));
}

TEST_F(ScopePicker, EachFilterEntryListsWhatItsPatternsMatch) {
  for (const char* name : {"a.htm", "b.html", "C.HTML", "c.txt", "D.Txt", "README", "x.html.bak"})
    dir.Write(std::string("web/") + name, "x");
  dir.MakeDir("web/sub");
  const Listing expected[] = {
      {"C.HTML", "D.Txt", "README", "a.htm", "b.html", "c.txt", "sub", "x.html.bak"},
      {"D.Txt", "c.txt", "sub"},
      {"C.HTML", "a.htm", "b.html", "sub"},
  };
  form->PathName->SetText(dir / "web/");
  ASSERT_TRUE(Open([&](QFileDialog& d) {
    for (int entry : {0, 2, 1, 0}) {
      SCOPED_TRACE(entry);
      SelectFilterEntry(d, entry);
      const Listing& want = expected[entry];
      // The list fills in from a background thread.
      if (!QTest::qWaitFor([&] { return Listed(d) == want; })) ADD_FAILURE() << "the list never showed the expected names";
      EXPECT_EQ(Listed(d), want);
    }
    Cancel(d);
  }));
}

TEST_F(ScopePicker, CancelChangesNothing) {
  dir.Write("site/page.html", "x");
  dir.Write("site/other.txt", "x");
  auto cancelAfterChanges = [&](QFileDialog& d) {
    SelectFilterEntry(d, 1);
    d.findChild<QLineEdit*>("fileNameEdit")->setText(Q(dir / "site/other.txt"));
    Cancel(d);
  };
  SetScope("検索範囲のディレクトリ", "*.*");
  std::string before = State();
  ASSERT_TRUE(Open(cancelAfterChanges));
  EXPECT_EQ(State(), before);

  ASSERT_TRUE(Open([&](QFileDialog& d) {
    SelectFilterEntry(d, 2);
    Choose(d, dir / "site/page.html");
  }));
  SetScope("typed by hand", "*.c");
  before = State();
  ASSERT_TRUE(Open(cancelAfterChanges));
  EXPECT_EQ(State(), before);
  EXPECT_EQ(form->OpenDialog->FilterIndex, 3);
  EXPECT_TRUE(boxes->Texts().empty());
}

TEST_F(ScopePicker, NextOpeningPresetsTheLastChoice) {
  dir.Write("docs/a.txt", "x");
  dir.MakeDir("elsewhere");
  ASSERT_TRUE(Open([&](QFileDialog& d) {
    SelectFilterEntry(d, 1);
    Choose(d, dir / "docs/a.txt");
  }));
  EXPECT_EQ(form->OpenDialog->FilterIndex, 2);
  // A directory text elsewhere does not outweigh the preset path.
  form->PathName->SetText(dir / "elsewhere/");
  QStringList selected;
  std::string folder, typed;
  int entry = -1;
  ASSERT_TRUE(Open([&](QFileDialog& d) {
    selected = d.selectedFiles();
    folder = d.directory().absolutePath().toStdString();
    typed = d.findChild<QLineEdit*>("fileNameEdit")->text().toStdString();
    entry = FilterCombo(d).currentIndex();
    Cancel(d);
  }));
  EXPECT_EQ(selected, QStringList{Q(dir / "docs/a.txt")});
  EXPECT_EQ(folder, dir / "docs");
  EXPECT_EQ(typed, "a.txt");
  EXPECT_EQ(entry, 1);
}

TEST_F(ScopePicker, InitialFolderComesFromADirectoryText) {
  dir.MakeDir("one");
  dir.Write("two/file.txt", "x");
  const std::string start = QDir::currentPath().toStdString();
  // Each step: directory text, the dialog's initial folder afterwards, the
  // folder it shows.
  struct Step { std::string text, initial, shown; } steps[] = {
      {"検索範囲のディレクトリ", "", start},
      {dir / "one", dir / "one", dir / "one"},
      {dir / "two/", dir / "two/", dir / "two"},
      {dir / "two/file.txt", dir / "two/", dir / "two"},
      {dir / "missing/", dir / "two/", dir / "two"},
      {"", dir / "two/", dir / "two"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE("directory text: " + s.text);
    form->PathName->SetText(s.text);
    std::string shown;
    ASSERT_TRUE(Open([&](QFileDialog& d) {
      shown = d.directory().absolutePath().toStdString();
      Cancel(d);
    }));
    EXPECT_EQ(form->OpenDialog->InitialDir, s.initial);
    EXPECT_EQ(shown, WithoutSlash(s.shown));
    EXPECT_EQ(form->PathName->Text(), s.text);
  }
}

TEST_F(ScopePicker, FileThatMayNotBeWrittenIsRefusedAndTheDialogStaysOpen) {
  // Root may write anything whose mode has a write bit, so the cases that
  // rest on the process's rights run as another user (AsNobody).
  enum class Who { Self, Other, OtherOwner };
  struct Case { std::string file; mode_t fileMode, folderMode; Who who; std::string why; } cases[] = {
      {"mode/locked.txt", 0444, 0755, Who::Self, "このファイルは読み取り専用です。"},
      {"shut/open.txt", 0666, 0555, Who::Other, "このファイルのあるフォルダには書き込めません。"},
      {"owner/theirs.txt", 0644, 0777, Who::OtherOwner, "このファイルは読み取り専用です。"},
  };
  fs::permissions(dir.Path(), static_cast<fs::perms>(0755));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.who == Who::OtherOwner && geteuid() != 0) GTEST_SKIP() << "a file of another owner needs root to make";
    dir.Write(c.file, "x");
    fs::permissions(dir / c.file, static_cast<fs::perms>(c.fileMode));
    fs::permissions(fs::path(dir / c.file).parent_path(), static_cast<fs::perms>(c.folderMode));
    SetScope("typed by hand", "*.c");
    const std::string before = State();
    const std::size_t boxesBefore = boxes->Texts().size();
    bool stayedOpen = false;
    {
      std::optional<AsNobody> other;
      if (c.who != Who::Self) other.emplace();
      ASSERT_TRUE(Open([&](QFileDialog& d) {
        Choose(d, dir / c.file);
        stayedOpen = d.isVisible() && d.result() == QDialog::Rejected;
        Cancel(d);
      }));
    }
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(State(), before);
    ASSERT_EQ(boxes->Texts().size(), boxesBefore + 1);
    EXPECT_EQ(boxes->Texts().back(), dir / c.file + "\n" + c.why + "\n別のファイルを選んでください。");
  }
}

TEST_F(ScopePicker, AMissingNameIsRefusedWithAWarningAndTheDialogStaysOpen) {
  dir.MakeDir("here");
  struct Case { std::string typed, says; } cases[] = {
      {"nodir/x.txt", "\nパスが存在しません。\nパスが正しいかどうか確認してください。"},
      {"missing.txt", "\nファイルが見つかりません。\nファイル名が正しいかどうか確認してください。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    SetScope(dir / "here/", "*.c");  // the dialog opens in here/
    const std::string before = "PathName=" + dir / "here/" + " FileName=*.c chosen= entry=1 initial=" + dir / "here/";
    const std::size_t boxesBefore = boxes->Texts().size();
    bool stayedOpen = false;
    ASSERT_TRUE(Open([&](QFileDialog& d) {
      auto* name = d.findChild<QLineEdit*>("fileNameEdit");
      name->setFocus();
      name->setText(Q(c.typed));
      QTest::keyClick(name, Qt::Key_Return);
      stayedOpen = d.isVisible() && d.result() == QDialog::Rejected;
      Cancel(d);
    }));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(State(), before);
    ASSERT_EQ(boxes->Texts().size(), boxesBefore + 1);
    EXPECT_EQ(boxes->Texts().back(), dir / ("here/" + c.typed) + c.says);
  }
}

TEST_F(ScopePicker, NoDialogDuringARun) {
  dir.MakeDir("data");
  dir.Write("data/a.txt", "x");
  // The handler itself, as a click that slipped past the disabled button
  // would reach it, and the menu item.
  const std::function<void()> commands[] = {[&] { form->PathSetItemClick(form.get()); },
                                            [&] { form->PathSetItem->Click(); }};
  for (const auto& click : commands) {
    // A directory text that would otherwise become the initial folder.
    SetRun(dir / "data/", "*.txt", "x", "y", /*confirm=*/true);
    const std::string before = State();
    // The click comes while the run waits at its occurrence; then 中断.
    bool opened = true;
    AtNextPump([&] {
      opened = Open([](QFileDialog& d) { Cancel(d); }, click);
      form->BtnStop->Click();
    });
    Execute();
    EXPECT_FALSE(opened);
    EXPECT_EQ(State(), before);
  }
}

TEST_F(ScopePicker, LongPathsAreTakenWhole) {
  // Paths here are not bound to a 260-byte name buffer.
  const std::string folder = std::string(120, 'd') + "/" + std::string(120, 'e') + "/";
  const std::string path = dir.Path() + folder + std::string(60, 'n') + ".txt";
  ASSERT_GT(path.size(), 300u);
  dir.Write(path.substr(dir.Path().size()), "x");
  SetScope("before", "*.c");
  Pick(path);
  EXPECT_EQ(form->OpenDialog->FileName, path);
  EXPECT_EQ(form->PathName->Text(), dir.Path() + folder);
  EXPECT_EQ(form->FileName->Text(), "*.txt");
}

TEST(ScopePickerFilter, EntriesAndTheirPatterns) {
  using widgets::TFilterEntry;
  struct Case { std::string filter; std::vector<TFilterEntry> entries; } cases[] = {
      {"", {}},
      {"All (*.*)|*.*", {{"All (*.*)", {"*.*"}}}},
      {"HTML(*.htm, *.html)|*.htm;*.html|Text|*.txt",
       {{"HTML(*.htm, *.html)", {"*.htm", "*.html"}}, {"Text", {"*.txt"}}}},
      {"Spaced| *.a ; *.b |Dangling", {{"Spaced", {"*.a", "*.b"}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(widgets::ParseFilter(c.filter), c.entries) << c.filter;
}

}  // namespace

namespace {

QString WithoutMnemonic(QString text) { return text.remove(QLatin1Char('&')); }

// Qt's own texts in Japanese, and none of them cut short.
class ScopePickerInJapanese : public ScopePicker {
 protected:
  void SetUp() override {
    ScopePicker::SetUp();
    ASSERT_TRUE(term::InstallToolkitTranslation()) << "Qt's Japanese translation is not installed";
  }
};

TEST_F(ScopePickerInJapanese, TheDialogSpeaksJapaneseAndShowsItsTextsWhole) {
  dir.Write("sample/index.html", std::string(3000, 'x'));
  dir.Write("sample/notes.txt", "x");
  dir.MakeDir("sample/subfolder");
  form->PathName->SetText(dir / "sample/");
  std::vector<std::string> buttons;
  std::vector<std::string> tooNarrow;
  ASSERT_TRUE(Open([&](QFileDialog& d) {
    auto* view = d.findChild<QTreeView*>("treeView");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) == 3; }));
    // The kinds of the rows come after the names.
    const auto kindsShown = [&] {
      for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
        if (view->model()->index(r, 2, view->rootIndex()).data().toString().isEmpty()) return false;
      return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(kindsShown));
    for (QAbstractButton* b : d.findChildren<QAbstractButton*>()) {
      if (!b->isVisible() || b->text().isEmpty()) continue;
      const QString text = WithoutMnemonic(b->text());
      buttons.push_back(text.toStdString());
      if (b->width() < b->fontMetrics().horizontalAdvance(text)) tooNarrow.push_back("button " + text.toStdString());
    }
    const QHeaderView* header = view->header();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int i = 0; i < header->count(); ++i) {
      const QString heading = header->model()->headerData(i, Qt::Horizontal).toString();
      if (header->sectionSize(i) < header->fontMetrics().horizontalAdvance(heading) + 2 * margin)
        tooNarrow.push_back("heading " + heading.toStdString());
      for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r) {
        const QModelIndex cell = view->model()->index(r, i, view->rootIndex());
        const int indent = i == 0 ? view->iconSize().width() + view->indentation() : 0;
        if (header->sectionSize(i) < view->fontMetrics().horizontalAdvance(cell.data().toString()) + indent)
          tooNarrow.push_back("value " + cell.data().toString().toStdString());
      }
    }
    Cancel(d);
  }));
  EXPECT_THAT(buttons, testing::Contains("キャンセル"));
  EXPECT_THAT(buttons, testing::Contains(testing::StartsWith("開く")));
  EXPECT_TRUE(tooNarrow.empty()) << testing::PrintToString(tooNarrow);
}

TEST_F(ScopePickerInJapanese, EditFieldsOfferTheirContextMenuInJapanese) {
  auto* edit = static_cast<QLineEdit*>(form->Search->Widget());
  std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
  std::vector<std::string> entries;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) entries.push_back(WithoutMnemonic(a->text()).section(QLatin1Char('\t'), 0, 0).toStdString());
  EXPECT_THAT(entries, testing::Contains(testing::StartsWith("元に戻す")));
  EXPECT_THAT(entries, testing::Contains(testing::StartsWith("貼り付け")));
}

}  // namespace
