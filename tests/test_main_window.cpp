// The window as its layout gives it, its hints, menu and keyboard.

#include "run/LastRun.h"
#include "tests/CodePageScope.h"
#include "tests/FormFixture.h"
#include "tests/StoryHost.h"
#include "text/TextCodec.h"
#include "ui/Layout.h"
#include "widgets/Application.h"
#include "widgets/Fonts.h"
#include "widgets/Form.h"
#include "widgets/HintText.h"
#include "widgets/HintFilter.h"
#include "widgets/Process.h"

#include <gmock/gmock.h>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>
#include <QCursor>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QWindow>
#include <QScreen>
#include <QSizeGrip>

#include <ctime>
#include <set>

using namespace text;

using namespace testing_support;
using text::CodePage;

namespace {

// Drives the main window through real widgets: tests send keys, pointer events and menu clicks,
// then read back captions, geometry, hints and the files a run has written. FormTest supplies the
// form and the scratch folder, and this fixture adds the creation handler, so its tests see the
// window after start-up. Runs are set up with SetRun and started with Execute, while AtNextPump
// queues a step to take place inside the run, so it must be called first. Tooltips, the
// application's hint and its quit request outlive a single test, so tests set or clear them before
// relying on them.
class MainWindow : public FormTest {
 protected:
  // The base goes first because it provides the form. The executable path has to be set before
  // FormCreate, which shows a document at start-up and looks for it beside the program. The event
  // pass at the end lets queued window work finish before a test measures anything.
  void SetUp() override {
    FormTest::SetUp();
    // The documents as the build places them beside the program.
    widgets::SetExecutablePath(NUMORIA_SOURCE_DIR "/docs/numoria");
    form->FormCreate(form.get());
    QApplication::processEvents();
  }
  // The executable path and the quit request belong to the process, not to the form. A test that
  // closes the window or presses Alt+X leaves the application terminated, and the next test would
  // start in that state if it were not cleared here.
  void TearDown() override {
    widgets::SetExecutablePath({});
    widgets::Application().ClearQuitRequest();
    FormTest::TearDown();
  }
  QWidget* Named(std::string_view name);
  std::string TextOf(QWidget* w);
};

QWidget* MainWindow::Named(std::string_view name) {
  // The table is built anew on each call, so its pointers belong to the current test's form. A
  // name that is not listed makes at() throw, so a control added to layout::kControls needs an
  // entry here as well.
  const std::map<std::string_view, widgets::TControl*> controls = {
      {"SpeedPanel", form->SpeedPanel.get()}, {"OpenBtn", form->OpenBtn.get()},
      {"SaveBtn", form->SaveBtn.get()},       {"ExitBtn", form->ExitBtn.get()},
      {"Label1", form->Label1.get()},         {"Label2", form->Label2.get()},
      {"Copyright", form->Copyright.get()},   {"PathName", form->PathName.get()},
      {"FileName", form->FileName.get()},     {"SubDir", form->SubDir.get()},
      {"Search", form->Search.get()},         {"Replace", form->Replace.get()},
      {"Confirm", form->Confirm.get()},       {"ConfirmBox", form->ConfirmBox.get()},
      {"BtnDo", form->BtnDo.get()},           {"BtnNext", form->BtnNext.get()},
      {"BtnAll", form->BtnAll.get()},         {"BtnStop", form->BtnStop.get()},
      {"StatusBar", form->StatusBar.get()},   {"Memo", form->Memo.get()},
      {"Panel1", form->Panel1.get()},         {"Target", form->Target.get()},
  };
  return controls.at(name)->Widget();
}

// Check boxes and push buttons are both QAbstractButton, so one cast serves them. A widget of any
// other kind, such as a panel or the status bar, gives an empty string, which is what the tables
// expect for controls without a caption.
std::string MainWindow::TextOf(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title().toStdString();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
  return "";
}

TEST_F(MainWindow, EveryControlStandsAsTheLayoutGivesIt) {
  EXPECT_EQ(form->Caption(), "【ヌモリア！】　Ver．１．1");
  EXPECT_EQ(form->Client()->size(), QSize(layout::kClientWidth, layout::kClientHeight));
  for (const auto& def : layout::kControls) {
    SCOPED_TRACE(def.name);
    QWidget* w = Named(def.name);
    // A label's size follows its text and font, which differ between machines, so only its
    // position is held to the layout. Other controls must match in position and size.
    const bool sizedToText = qobject_cast<QLabel*>(w) != nullptr;
    if (sizedToText) {
      EXPECT_EQ(w->pos(), QPoint(def.left, def.top));
    } else {
      EXPECT_EQ(w->geometry(), QRect(def.left, def.top, def.width, def.height));
    }
    // Search and Replace hold code-page text; the start-up document has
    // already renamed Target.
    const std::string_view name = def.name;
    // An empty caption in the layout is passed over, which also spares controls for which TextOf
    // has no text to give.
    if (*def.caption && name != "Search" && name != "Replace" && name != "Target") {
      EXPECT_EQ(TextOf(w), def.caption);
    }
    EXPECT_EQ(widgets::OwnHint(w), def.hint);
    const auto& font = layout::Font(def.font);
    // The face goes through the same substitution the program offers, so the check holds where the
    // layout's own face is replaced by another. pixelSize() is -1 for a font sized in points, so
    // the next check also requires that the size was set in pixels.
    EXPECT_EQ(w->font().family(), widgets::SubstituteFace(font.face));
    EXPECT_EQ(w->font().pixelSize(), font.heightPx);
  }
}

TEST_F(MainWindow, InitialStates) {
  EXPECT_TRUE(form->SubDir->Checked());
  EXPECT_TRUE(form->Confirm->Checked());
  EXPECT_FALSE(form->ConfirmBox->Visible());
  EXPECT_EQ(form->PathName->Text(), "検索範囲のディレクトリ");
  EXPECT_EQ(form->FileName->Text(), "ファイル名");
  EXPECT_NE(form->Search->Text(), form->Replace->Text());
  EXPECT_EQ(form->StatusBar->SimpleText(), "");
  const QPalette box = form->ConfirmBox->Widget()->palette();
  EXPECT_EQ(box.color(QPalette::Window), QColor(255, 255, 0));
  // focusWidget() is null while no window of the program is active, so the window is activated and
  // the events handled before asking.
  form->Window()->activateWindow();
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), form->SpeedPanel->Widget());  // no field has the caret
}

TEST_F(MainWindow, ResizingGivesTheMemoTheRest) {
  form->Window()->resize(800, 700);
  QApplication::processEvents();
  // The client height is read, not assumed, because the 700 pixels also hold the menu bar. From it
  // the rest follows: 30 go to Panel1 at the top, 44 to the status bar at the bottom and 198 to
  // SpeedPanel above that. A client height of 672 would leave the memo 672 - 272 = 400. PathName
  // keeps its place inside its panel.
  const int client = form->Client()->height();
  EXPECT_EQ(form->Panel1->Widget()->geometry(), QRect(0, 0, form->Client()->width(), 30));
  EXPECT_EQ(form->StatusBar->Widget()->geometry(), QRect(0, client - 44, form->Client()->width(), 44));
  EXPECT_EQ(form->SpeedPanel->Widget()->geometry(), QRect(0, client - 44 - 198, form->Client()->width(), 198));
  EXPECT_EQ(form->Memo->Widget()->geometry(), QRect(0, 30, form->Client()->width(), client - 30 - 198 - 44));
  EXPECT_EQ(form->PathName->Widget()->geometry(), QRect(58, 18, 321, 21));
}

TEST_F(MainWindow, TabOrder) {
  form->Window()->activateWindow();
  form->SpeedPanel->Widget()->setFocus();
  std::vector<QWidget*> visited;
  // Seven controls take the focus while the confirm box is hidden, so the eighth press must wrap
  // round to PathName. Each key goes to the widget that has the focus at that moment, as a typed
  // key would, so the memo is also shown to let Tab pass on.
  for (int i = 0; i < 8; ++i) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget());
  }
  const std::vector<QWidget*> expected = {
      form->PathName->Widget(), form->FileName->Widget(), form->SubDir->Widget(), form->Search->Widget(),
      form->Replace->Widget(),  form->Confirm->Widget(),  form->Memo->Widget(),   form->PathName->Widget()};
  EXPECT_EQ(visited, expected);
}

TEST_F(MainWindow, ShiftTabGoesTheOtherWay) {
  // With the box shown its four buttons join the round, which makes eleven stops. Eleven presses
  // from PathName therefore visit each once, in reverse, and end where they began. Qt reports
  // Shift+Tab as Key_Backtab, hence the key used below.
  form->ConfirmBox->SetVisible(true);
  form->PathName->Widget()->setFocus();
  std::vector<QWidget*> visited;
  for (int i = 0; i < 11; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    visited.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(visited, (std::vector<QWidget*>{form->Memo->Widget(), form->BtnStop->Widget(), form->BtnAll->Widget(),
                                            form->BtnNext->Widget(), form->BtnDo->Widget(), form->Confirm->Widget(),
                                            form->Replace->Widget(), form->Search->Widget(), form->SubDir->Widget(),
                                            form->FileName->Widget(), form->PathName->Widget()}));
}

TEST_F(MainWindow, TabOrderTakesTheBoxButtonsWhileTheBoxIsShown) {
  form->ConfirmBox->SetVisible(true);
  // Confirm is the last stop before the box, so the first Tab must enter it at BtnDo and the fifth
  // must leave it for the memo.
  form->Confirm->Widget()->setFocus();
  std::vector<QWidget*> visited;
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(visited, (std::vector<QWidget*>{form->BtnDo->Widget(), form->BtnNext->Widget(), form->BtnAll->Widget(),
                                            form->BtnStop->Widget(), form->Memo->Widget()}));
}

// Every caption, hint and initial text as the design gives it, typed here
// from the design rather than read from the window's own table.
TEST_F(MainWindow, EveryTextIsTheDesignText) {
  // A null text means the text is not compared here: Search and Replace have a test of their own,
  // and Target has been renamed by the start-up document. Hints are compared whole, bar included.
  // One that begins with "|" has an empty short part and so gives no tooltip, only a status bar
  // text.
  struct Case { const char* name; const char* text; const char* hint; } cases[] = {
      {"OpenBtn", "", "検索範囲|検索範囲のディレクトリを指定します。"},
      {"SaveBtn", "", "実行|置き換えを実行してファイルを保存します。"},
      {"ExitBtn", "", "終了|プログラムを終了します。"},
      {"Label1", "検索文字列", ""},
      {"Label2", "置換文字列", ""},
      {"PathName", "検索範囲のディレクトリ", "検索範囲|検索範囲のディレクトリを指定します。"},
      {"FileName", "ファイル名", "ファイル名|検索するファイル名をワイルドカードで指定します。; で複数、! で除外。"},
      {"SubDir", "検索範囲にサブディレクトリも含める", "|検索範囲にｻﾌﾞﾃﾞｨﾚｸﾄﾘを含めるときにチェックします。"},
      {"Search", nullptr, "|検索する文字列を記入してください。"},
      {"Replace", nullptr, "|置き換える文字列を記入してください。"},
      {"Confirm", "置き換えの確認をする", "|置き換えの度に、確認をするときにチェックしてください。"},
      {"ConfirmBox", "確認", "置換えて良ければ置換ボタン"},
      {"BtnDo", "置換", "置換えてから、次を探します。"},
      {"BtnNext", "次へ", "|これは置き換えずに、次を探します。"},
      {"BtnAll", "全部", "|このファイルのこれ以降をすべて置換えます。"},
      {"BtnStop", "中断", "|置換え操作を中断します。"},
      {"Memo", nullptr, "|ここで編集した結果はファイルに保存されます。"},
      {"Target", nullptr, "現在のファイル名"},
      {"SpeedPanel", "", ""},
      {"Panel1", "", ""},
      {"StatusBar", "", ""},
      {"Copyright", nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* w = Named(c.name);
    if (c.text) {
      EXPECT_EQ(TextOf(w), c.text);
    }
    EXPECT_EQ(widgets::OwnHint(w), c.hint);
  }
  EXPECT_EQ(form->Caption(), "【ヌモリア！】　Ver．１．1");

  struct Entry { widgets::TMenuItem* item; const char* caption; const char* hint; } entries[] = {
      {form->FileMenu.get(), "ﾌｧｲﾙ(&F)", ""},
      {form->PathSetItem.get(), "検索範囲(&P)...", "検索範囲のディレクトリ指定します。"},
      {form->ReplaceRunItem.get(), "置き換え実行(&R)", "置き換えを実行して、ファイルを保存します。"},
      {form->ListRunItem.get(), "置き換え箇所の一覧(&L)", "ファイルを書き換えずに、置き換える箇所の一覧を表示します。"},
      {form->UndoRunItem.get(), "直前の置き換えを元に戻す(&U)", "直前の置き換えで書き換えたファイルを元に戻します。"},
      {form->ExitItem.get(), "終了(&X)", "このプログラムを終了します。"},
      {form->HelpMenu.get(), "ﾍﾙﾌﾟ(&H)", ""},
      {form->AboutHowToUse.get(), "使用方法(&H)", "このプログラムの使用方法を解説する。"},
      {form->AboutCM.get(), "宣伝文句(&C)", "雑誌などの紹介記事の原稿に使ってね。"},
      {form->AboutVersion.get(), "ﾊﾞｰｼﾞｮﾝ情報(&A)", "このプログラムについて表示します。"},
  };
  for (const auto& e : entries) {
    EXPECT_EQ(e.item->Caption(), e.caption);
    EXPECT_EQ(widgets::OwnHint(e.item->Action()), e.hint) << e.caption;
  }
}

// The window as built, before its creation handler has shown a document.
using FreshWindow = FormTest;

TEST_F(FreshWindow, TargetStartsWithItsDesignCaption) {
  EXPECT_EQ(form->Target->Caption(), "現在のファイル名");
}

// Two internet domain names of three labels that differ only in the second.
TEST_F(MainWindow, SearchAndReplaceStartAsTwoSimilarDomainNames) {
  // Splits at each dot. For "a.bc.d" the pieces start at 0, 2 and 5. The last search finds no dot,
  // and npos - start is then a count larger than what is left, which substr cuts to the end of the
  // name. A name without a dot gives one piece.
  auto labels = [](const std::string& name) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
      const auto dot = name.find('.', start);
      parts.push_back(name.substr(start, dot - start));
      if (dot == std::string::npos) return parts;
      start = dot + 1;
    }
  };
  const auto search = labels(form->Search->Text());
  const auto replace = labels(form->Replace->Text());
  ASSERT_EQ(search.size(), 3u);
  ASSERT_EQ(replace.size(), 3u);
  EXPECT_EQ(search[0], replace[0]);
  EXPECT_NE(search[1], replace[1]);
  EXPECT_EQ(search[2], replace[2]);
}

TEST_F(MainWindow, HintParts) {
  // The first "|" is the separator and later ones stay in the long part. A hint without one serves
  // as both parts.
  struct Case { const char* hint; const char* shortPart; const char* longPart; } cases[] = {
      {"no separator", "no separator", "no separator"},
      {"|long only", "", "long only"},
      {"short|long", "short", "long"},
      {"a|b|c", "a", "b|c"},
  };
  for (CodePage cp : {CodePage::Cp932, CodePage::Utf8}) {
    CodePageScope scope(cp);
    for (const auto& c : cases) {
      EXPECT_EQ(widgets::GetShortHint(c.hint), c.shortPart) << c.hint;
      EXPECT_EQ(widgets::GetLongHint(c.hint), c.longPart) << c.hint;
    }
  }
  // The status bar shows the long part of the long part: after the second "|".
  EXPECT_EQ(widgets::GetLongHint(widgets::GetLongHint("a|b|c")), "c");
}

TEST_F(MainWindow, BarAsSecondByteIsNoSeparator) {
  CodePageScope scope(CodePage::Cp932);  // ポ is 0x83 0x7C
  EXPECT_EQ(widgets::GetShortHint("ポ|x"), "ポ");
  EXPECT_EQ(widgets::GetLongHint("ポ|x"), "x");
  EXPECT_EQ(widgets::GetLongHint("ポポ"), "ポポ");
}

TEST_F(MainWindow, StatusBarFollowsThePointerWhileIdle) {
  struct Case { const char* what; QWidget* widget; const char* expected; } cases[] = {
      {"Search", form->Search->Widget(), "検索する文字列を記入してください。"},
      {"OpenBtn", form->OpenBtn->Widget(), "検索範囲のディレクトリを指定します。"},
      {"Label1", form->Label1->Widget(), ""},
      {"bare panel", form->SpeedPanel->Widget(), ""},
      {"status bar", form->StatusBar->Widget(), ""},
  };
  for (const auto& c : cases) {
    // Both places get a stale text first. Label1 and the bare panel expect an empty bar, and
    // without this they would pass even if IdleAt did nothing. The widget under the pointer is
    // handed over directly, so the real cursor need not move.
    form->StatusBar->SetSimpleText("stale");
    widgets::Application().SetHint("stale");
    widgets::Application().IdleAt(c.widget);
    EXPECT_EQ(form->StatusBar->SimpleText(), c.expected) << c.what;
  }
  form->SaveBtn->SetEnabled(false);  // disabled controls count too
  widgets::Application().IdleAt(form->SaveBtn->Widget());
  EXPECT_EQ(form->StatusBar->SimpleText(), "置き換えを実行してファイルを保存します。");
}

TEST_F(MainWindow, MenuHighlightShowsTheEntryHintAndClosingEmptiesIt) {
  QMenu* menu = form->FileMenu->Menu();
  menu->popup(QPoint(0, 0));
  QApplication::processEvents();
  // Highlighting is done by call, so no pointer has to hover over the menu. ExitItem's hint has no
  // "|", so its long part is the whole hint.
  menu->setActiveAction(form->ExitItem->Action());
  QApplication::processEvents();
  EXPECT_EQ(form->StatusBar->SimpleText(), "このプログラムを終了します。");
  menu->hide();
  QApplication::processEvents();
  EXPECT_EQ(form->StatusBar->SimpleText(), "");
}

// Through the main loop: its idle step runs whenever the loop waits.
TEST_F(MainWindow, AnOpenMenuKeepsItsEntryHintWhileTheMainLoopWaits) {
  QMenu* menu = form->FileMenu->Menu();
  // The pointer rests on Search for the whole test. If the idle step took its hint from the
  // pointer while the menu is open, Search's text would replace the entry's, and the two expected
  // strings tell these apart.
  QCursor::setPos(form->Search->Widget()->mapToGlobal(QPoint(5, 5)));
  std::string whileOpen;
  std::string afterClosing;
  // The timers fire inside Run() below, in the order of their delays: open, highlight, read and
  // close, read again and quit. The 250 ms between highlighting and reading give the loop time to
  // go idle with the menu open. Close() in the last one is what lets Run() return, so the captured
  // locals outlive their use.
  QTimer::singleShot(0, [&] { menu->popup(form->Window()->mapToGlobal(QPoint(0, 0))); });
  QTimer::singleShot(50, [&] { menu->setActiveAction(form->ExitItem->Action()); });
  QTimer::singleShot(300, [&] {
    whileOpen = form->StatusBar->SimpleText();
    menu->hide();
  });
  QTimer::singleShot(400, [&] {
    afterClosing = form->StatusBar->SimpleText();
    form->Close();
  });
  widgets::Application().Run();
  EXPECT_EQ(whileOpen, "このプログラムを終了します。");
  EXPECT_EQ(afterClosing, "検索する文字列を記入してください。");  // the pointer rules again
}

TEST_F(MainWindow, TheMenuBarUsesTheMenuFontNotTheWindowFont) {
  const QFont bar = form->MenuBar()->font();
  const QFont opened = form->FileMenu->Menu()->font();
  EXPECT_EQ(bar.family(), opened.family());
  // A QFont holds its size either in points or in pixels and reports -1 for the other. Comparing
  // both finds a difference whichever way the size was set.
  EXPECT_EQ(bar.pointSizeF(), opened.pointSizeF());
  EXPECT_EQ(bar.pixelSize(), opened.pixelSize());
  EXPECT_NE(bar.family(), form->Window()->font().family());
}

TEST_F(MainWindow, EnterPressesTheFocusedButtonOfTheBox) {
  struct Case { widgets::TButton* button; const char* name; } cases[] = {
      {form->BtnDo.get(), "BtnDo"}, {form->BtnNext.get(), "BtnNext"},
      {form->BtnAll.get(), "BtnAll"}, {form->BtnStop.get(), "BtnStop"},
  };
  form->ConfirmBox->SetVisible(true);
  for (const auto& c : cases) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      int clicks = 0;
      // The click handler is replaced by a counter, so the key press is seen without setting off
      // the button's work. The counter lives for one turn of the inner loop only, so a button must
      // get a new handler before it is pressed again, as happens on the next turn and once more
      // before the last check.
      c.button->OnClick = [&clicks](widgets::TObject*) { ++clicks; };
      c.button->Widget()->setFocus();
      QTest::keyClick(c.button->Widget(), key);
      EXPECT_EQ(clicks, 1) << c.name << (key == Qt::Key_Enter ? " Enter" : " Return");
    }
  }
  // Still no default button: Enter elsewhere presses none of them.
  int clicks = 0;
  for (const auto& c : cases) c.button->OnClick = [&clicks](widgets::TObject*) { ++clicks; };
  form->Confirm->Widget()->setFocus();
  QTest::keyClick(form->Confirm->Widget(), Qt::Key_Return);
  EXPECT_EQ(clicks, 0);
}

TEST_F(MainWindow, TheWindowLiesOnTheAvailableScreen) {
  // frameGeometry() includes the title bar and borders, so the whole window has to fit, not only
  // its contents. The available area leaves out the desktop's own panels.
  const QRect available = form->Window()->screen()->availableGeometry();
  EXPECT_TRUE(available.contains(form->Window()->frameGeometry()))
      << "frame at " << form->Window()->frameGeometry().x() << "," << form->Window()->frameGeometry().y();
}

TEST(WindowPlacement, DesignPositionWhenItFitsElseOnTheScreen) {
  const QRect design(195, 139, 608, 460);
  // The size is kept in every case and only the position moves, as far as needed. At 683x512 the
  // design's right edge, 195 + 608 = 803, lies outside, so the left becomes 683 - 608 = 75, and
  // the top becomes 512 - 460 = 52. At 800 wide only the left changes, to 192. An area too small
  // for the window gets it at its top left corner. On the second screen 195 lies left of the area,
  // so the window moves to 1024, while the top stays because 139 + 460 = 599 fits in 600.
  struct Case { const char* what; QRect available; QRect placed; } cases[] = {
      {"fits", QRect(0, 0, 1024, 768), design},
      {"fits below a top panel", QRect(0, 30, 1024, 738), design},
      {"1024x768 at 1.5", QRect(0, 0, 683, 512), QRect(75, 52, 608, 460)},
      {"too narrow only", QRect(0, 0, 800, 768), QRect(192, 139, 608, 460)},
      {"smaller than the window", QRect(0, 0, 400, 300), QRect(0, 0, 608, 460)},
      {"second screen to the right", QRect(1024, 0, 700, 600), QRect(1024, 139, 608, 460)},
  };
  for (const auto& c : cases) EXPECT_EQ(widgets::PlaceOnScreen(design, c.available), c.placed) << c.what;
}

TEST_F(MainWindow, MenuEntriesInOrder) {
  // Separators are written as "-", so their place among the entries is checked along with the
  // order.
  auto captions = [](QMenu* menu) {
    std::vector<std::string> out;
    for (QAction* a : menu->actions()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return out;
  };
  EXPECT_EQ(captions(form->FileMenu->Menu()),
            (std::vector<std::string>{"検索範囲(&P)...", "置き換え実行(&R)", "置き換え箇所の一覧(&L)",
                                      "直前の置き換えを元に戻す(&U)", "-", "終了(&X)"}));
  EXPECT_EQ(captions(form->OptionMenu->Menu()),
            (std::vector<std::string>{"文字コードを自動判別する(&E)", "正規表現を使う(&R)", "大文字と小文字を区別しない(&I)"}));
  EXPECT_EQ(captions(form->HelpMenu->Menu()),
            (std::vector<std::string>{"使用方法(&H)", "宣伝文句(&C)", "ﾊﾞｰｼﾞｮﾝ情報(&A)"}));
  std::vector<std::string> bar;
  for (QAction* a : form->MenuBar()->actions()) bar.push_back(a->text().toStdString());
  EXPECT_EQ(bar, (std::vector<std::string>{"ﾌｧｲﾙ(&F)", "ｵﾌﾟｼｮﾝ(&O)", "ﾍﾙﾌﾟ(&H)"}));
  // Detection checked at every start, the search options not; a click turns each over.
  EXPECT_TRUE(form->DetectItem->Checked());
  form->DetectItem->Click();
  EXPECT_FALSE(form->DetectItem->Checked());
  for (widgets::TMenuItem* item : {form->RegexItem.get(), form->IgnoreCaseItem.get()}) {
    EXPECT_FALSE(item->Checked());
    item->Click();
    EXPECT_TRUE(item->Checked());
  }
  EXPECT_EQ(form->ExitItem->Action()->shortcut(), QKeySequence("Alt+X"));
}

TEST_F(MainWindow, AltXDuringARunDoesNothingAndAfterItExits) {
  dir.Write("a.txt", "x x");
  SetRun(dir.Path(), "*.txt", "x", "y", false);
  // It starts as true so that the test fails if the step is never called during the run. The
  // file's contents after Execute show that the run went on to its end despite the key.
  bool terminatedDuringRun = true;
  AtNextPump([&] {
    QTest::keyClick(form->Window(), Qt::Key_X, Qt::AltModifier);
    terminatedDuringRun = widgets::Application().Terminated();
  });
  Execute();
  EXPECT_FALSE(terminatedDuringRun);
  EXPECT_EQ(dir.Read("a.txt"), "y y");
  QTest::keyClick(form->Window(), Qt::Key_X, Qt::AltModifier);
  EXPECT_TRUE(widgets::Application().Terminated());
}

TEST_F(MainWindow, RunDisablesAndRestoresTheCommands) {
  dir.Write("a.txt", "x");
  SetRun(dir.Path(), "*.txt", "x", "y", false);
  // It stays empty if the step is never called, and then differs from the six expected values.
  // ExitBtn is the one command left enabled during a run. ExitItem counts as disabled because it
  // sits in the file menu, which is.
  std::vector<bool> during;
  AtNextPump([&] {
    during = {form->OpenBtn->Enabled(), form->SaveBtn->Enabled(), form->FileMenu->Enabled(),
              form->HelpMenu->Enabled(), form->ExitBtn->Enabled(), form->ExitItem->EffectivelyEnabled()};
  });
  Execute();
  EXPECT_EQ(during, (std::vector<bool>{false, false, false, false, true, false}));
  EXPECT_TRUE(form->ExitItem->EffectivelyEnabled());
}

TEST_F(MainWindow, StatusBarKeepsItsTextDuringARun) {
  dir.Write("a.txt", "x");
  SetRun(dir.Path(), "*.txt", "x", "y", false);
  widgets::Application().SetHint("実行中");
  std::string seen;
  // Read from inside the run, since the text may change again once the run is over and the window
  // is idle.
  AtNextPump([&] { seen = form->StatusBar->SimpleText(); });
  Execute();
  EXPECT_EQ(seen, "実行中");
}

}  // namespace

namespace {

// What the tooltip shows when the toolkit asks a control for its tip.
std::string TooltipFor(QWidget* w) {
  QEvent leave(QEvent::Leave);  // a new visit of the pointer
  QApplication::sendEvent(w, &leave);
  QToolTip::hideText();
  // hideText() hides the tip after a short delay, not at once. Without this wait the tip of the
  // previous control could still be visible and be taken for the answer of this one.
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
  const QPoint at = w->rect().center();
  QHelpEvent event(QEvent::ToolTip, at, w->mapToGlobal(at));
  QApplication::sendEvent(w, &event);
  return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
}

TEST_F(MainWindow, TooltipsShowTheShortPart) {
  struct Case { const char* what; QWidget* widget; const char* tip; } cases[] = {
      {"OpenBtn", form->OpenBtn->Widget(), "検索範囲"},
      {"SaveBtn", form->SaveBtn->Widget(), "実行"},
      {"Target (no bar)", form->Target->Widget(), "現在のファイル名"},
      {"Search (empty short part)", form->Search->Widget(), ""},
      {"Label1 (no hint)", form->Label1->Widget(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TooltipFor(c.widget), c.tip) << c.what;
  form->SaveBtn->SetEnabled(false);  // disabled controls show theirs too
  EXPECT_EQ(TooltipFor(form->SaveBtn->Widget()), "実行");
  QToolTip::hideText();
}

TEST_F(MainWindow, TooltipShowsOncePerVisit) {
  EXPECT_EQ(TooltipFor(form->OpenBtn->Widget()), "検索範囲");
  QToolTip::hideText();
  ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
  const QPoint at = form->OpenBtn->Widget()->rect().center();
  QHelpEvent again(QEvent::ToolTip, at, form->OpenBtn->Widget()->mapToGlobal(at));
  // This second request comes without a Leave event in between, so it counts as the same visit and
  // must show nothing. TooltipFor sends the Leave itself, which is why the call after it gets the
  // tip again.
  QApplication::sendEvent(form->OpenBtn->Widget(), &again);
  EXPECT_FALSE(QToolTip::isVisible());                      // the pointer has not left yet
  EXPECT_EQ(TooltipFor(form->OpenBtn->Widget()), "検索範囲");  // it left and came back
  QToolTip::hideText();
}

TEST_F(MainWindow, TooltipAppearsJustBelowThePointer) {
  QWidget* w = form->OpenBtn->Widget();
  EXPECT_EQ(TooltipFor(w), "検索範囲");
  const QPoint pointer = w->mapToGlobal(w->rect().center());
  QWidget* tip = nullptr;
  // Qt draws tooltips in a private class of its own, so the tip is found by class name among the
  // top-level windows. Hidden ones are passed over, as Qt may keep a used tip for a while.
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t->inherits("QTipLabel") && t->isVisible()) tip = t;
  ASSERT_NE(tip, nullptr);
  EXPECT_GE(tip->y(), pointer.y());
  EXPECT_LE(tip->y(), pointer.y() + 20);
  QToolTip::hideText();
}

TEST_F(MainWindow, AnyKeyPressHidesTheTooltip) {
  struct Case { const char* what; Qt::Key key; } cases[] = {
      {"z", Qt::Key_Z}, {"F5", Qt::Key_F5}, {"Esc", Qt::Key_Escape}, {"Shift", Qt::Key_Shift}};
  form->Window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form->Window()));
  QWidget* search = form->Search->Widget();
  // Search starts empty, so the text after the loop shows which keys reached it: Z types a letter,
  // while F5, Esc and Shift add nothing. The tip shown belongs to FileName but the keys go to
  // Search, so hiding must not depend on the control that has the focus.
  form->Search->SetText("");
  for (const auto& c : cases) {
    search->setFocus();
    ASSERT_EQ(TooltipFor(form->FileName->Widget()), "ファイル名") << c.what;
    QTest::keyClick(search, c.key);
    EXPECT_FALSE(QToolTip::isVisible()) << c.what;
  }
  EXPECT_EQ(form->Search->Text(), "z");  // the key still does its own work
}

TEST_F(MainWindow, TooltipComesBackAfterThePointerLeftTheWindowStraightFromTheControl) {
  form->Window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form->Window()));
  QWidget* open = form->OpenBtn->Widget();
  QWindow* window = form->Window()->windowHandle();
  const QPoint onOpen = open->mapToGlobal(open->rect().center());
  // What the window system tells the window (never the control): the
  // pointer came in at a point, or went out.
  const auto enterWindowAt = [&](QPoint global) {
    // The cursor is moved before the event is sent, so code that asks for the pointer's position
    // and code that reads the event find the same point.
    QCursor::setPos(global);
    const QPointF local = window->mapFromGlobal(global);
    QEnterEvent enter(local, local, global);
    QApplication::sendEvent(window, &enter);
  };
  const auto leaveWindow = [&] {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window, &leave);
  };
  const auto tooltipShown = [] { return QToolTip::isVisible() && QToolTip::text() == "検索範囲"; };

  enterWindowAt(onOpen);
  QHelpEvent rested(QEvent::ToolTip, open->rect().center(), onOpen);  // the pointer rested on it
  QApplication::sendEvent(open, &rested);
  ASSERT_TRUE(tooltipShown());
  QToolTip::hideText();  // it expires
  ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));

  leaveWindow();
  // No tooltip request is sent this time. The program has to work out from the window's own events
  // that the pointer has left OpenBtn and come back, and bring up the tip by itself within the
  // three seconds allowed below.
  enterWindowAt(onOpen);  // straight back onto the control, without moving on it
  EXPECT_TRUE(QTest::qWaitFor(tooltipShown, 3000));
  QToolTip::hideText();
}

TEST_F(MainWindow, ConfirmBoxIsYellowAllOver) {
  form->ConfirmBox->SetVisible(true);
  QWidget* box = form->ConfirmBox->Widget();
  const QColor yellow(255, 255, 0);
  // Whatever style draws the frame (desktops bring their own).
  for (const char* style : {"Fusion", "Windows"}) {
    SCOPED_TRACE(style);
    // setStyle() does not take ownership, so the style stays with this pointer and must outlive
    // its use by the box. create() finds a style by name, and both names are styles that come with
    // Qt.
    std::unique_ptr<QStyle> drawing(QStyleFactory::create(style));
    box->setStyle(drawing.get());
    // As the window shows it: the panel behind, the box over it.
    const QImage image = box->parentWidget()->grab(box->geometry()).toImage();
    // The band above the frame line, beside the caption, and inside the frame.
    const QPoint points[] = {{1, 1}, {box->width() - 2, 1}, {box->width() / 2, 2}, {box->width() - 4, 5},
                             {4, box->height() - 4}, {box->width() / 2, box->height() / 2 - 12}};
    for (const QPoint& p : points) EXPECT_EQ(image.pixelColor(p), yellow) << p.x() << "," << p.y();
    // The box goes back to the application's style before the pointer above deletes this one at
    // the end of the turn. Otherwise it would be left holding a deleted style.
    box->setStyle(nullptr);
  }
  form->ConfirmBox->SetVisible(false);
}

// Answers the next box that opens with button, keeping what it showed.
struct AnsweredBox {
  std::string title, text;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  bool cancelButton = false;
};

// A modal box keeps opening() from returning, so the answer has to come from a timer that fires in
// the box's own event loop. It looks every 5 ms for an active message box, notes what it shows,
// and only then clicks, since the click closes it. The timer stops first, so one call answers one
// box. The button asked for must be in the box. If no box opens, the result keeps its empty
// defaults.
AnsweredBox AnswerNextBox(QMessageBox::StandardButton button, const std::function<void()>& opening) {
  AnsweredBox seen;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    timer.stop();
    seen.title = box->windowTitle().toStdString();
    seen.text = box->text().toStdString();
    if (box->defaultButton()) seen.defaultButton = box->standardButton(box->defaultButton());
    seen.cancelButton = box->button(QMessageBox::Cancel) != nullptr;
    box->button(button)->click();
  });
  timer.start();
  opening();
  return seen;
}

TEST_F(MainWindow, UndoAsksFirstNamingTheRunAndCancelLeavesEveryFile) {
  dir.Write("a.txt", "x x");
  dir.Write("sub/b.txt", "x");
  SetRun(dir.Path(), "*.txt", "x", "y");
  // The run's time is a file's change time, which the kernel takes from a
  // clock that may lag time() by a tick: it may fall in the second before.
  const std::time_t before = std::time(nullptr) - 1;
  Execute();
  const std::time_t after = std::time(nullptr);
  const auto replaced = dir.Files();
  ASSERT_EQ(replaced.at("a.txt"), "y y");
  boxes.reset();  // this test answers the boxes itself
  // A known caption, so that the check after Cancel notices if the cancelled undo wrote anything
  // to it.
  form->Target->SetCaption("unchanged");

  const AnsweredBox asked = AnswerNextBox(QMessageBox::Cancel, [&] { form->UndoRunItem->Click(); });
  EXPECT_EQ(asked.title, "【ヌモリア！】");
  EXPECT_EQ(asked.defaultButton, QMessageBox::Ok);
  EXPECT_TRUE(asked.cancelButton);
  std::set<std::string> questions;
  // One question is built for each second the run may have been recorded in. If the run begins and
  // ends within the same second, that makes two candidates, and the box must match one of them in
  // full. The count of two stands for a.txt and sub/b.txt.
  for (std::time_t t = before; t <= after; ++t)
    questions.insert("直前の置き換えを元に戻しますか？\n\nフォルダ：" + dir.Path() + "\n日時：" + run::LocalTimeText(t) +
                     "\nファイル数：2\n\nこれらのファイルを置き換える前の内容に戻します。");
  EXPECT_THAT(questions, testing::Contains(asked.text));
  EXPECT_EQ(dir.Files(), replaced);
  EXPECT_EQ(form->Target->Caption(), "unchanged");
  EXPECT_TRUE(form->UndoRunItem->Enabled());

  // Cancel must not use up the undo: the same question comes again, with the same time and count,
  // and this time OK brings back the earlier contents of both files, the one in the subfolder
  // included.
  const AnsweredBox again = AnswerNextBox(QMessageBox::Ok, [&] { form->UndoRunItem->Click(); });
  EXPECT_EQ(again.text, asked.text);
  EXPECT_EQ(dir.Read("a.txt"), "x x");
  EXPECT_EQ(dir.Read("sub/b.txt"), "x");
}

TEST_F(MainWindow, TooltipDelays) {
  auto delay = [] { return QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay); };
  // The delay the style reports depends on whether a tooltip is showing, so one left over from an
  // earlier step would give 50 instead of 500 here.
  QToolTip::hideText();
  ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
  EXPECT_EQ(delay(), 500);
  EXPECT_EQ(TooltipFor(form->OpenBtn->Widget()), "検索範囲");
  EXPECT_EQ(delay(), 50);  // moving on from a shown tooltip
  QToolTip::hideText();
}

}  // namespace

namespace {

// The status bar's one field: the label that shows the hint.
QLabel* StatusField(const TSDIAppForm& form) { return form.StatusBar->Widget()->findChild<QLabel*>(); }

// The pixels of the status bar that a hint can use: its field, up to the
// size grip.
int StatusRoom(const TSDIAppForm& form) {
  QLabel* field = StatusField(form);
  // contentsRect() is in the label's own coordinates, so it is moved into those of the bar, where
  // the grip's position is given too, and cut to the bar's area.
  QRect room = field->contentsRect().translated(field->pos()).intersected(form.StatusBar->Widget()->rect());
  // A visible grip covers the right end of the field. QRect's right edge is part of the rectangle,
  // so the last free pixel is the one before the grip: a field from 2 to 599 with the grip at 590
  // ends at 589 and leaves 588 pixels.
  if (const QWidget* grip = form.StatusBar->Widget()->findChild<QSizeGrip*>(); grip && grip->isVisible())
    room.setRight(std::min(room.right(), grip->x() - 1));
  return room.width();
}

TEST_F(MainWindow, EveryHintIsShownWholeAtTheStartingWidth) {
  // The widths measured below mean something only at the starting size, so the test stops if the
  // window has another.
  ASSERT_EQ(form->Client()->width(), layout::kClientWidth);
  std::vector<std::string> hints;
  for (const auto& c : layout::kControls)
    if (*c.hint) hints.emplace_back(c.hint);
  for (const auto& m : layout::kMenus)
    if (*m.hint) hints.emplace_back(m.hint);
  for (const auto& hint : hints) {
    widgets::Application().SetHint(hint);
    QApplication::processEvents();
    QLabel* field = StatusField(*form);
    // This has to hold before measuring: if the field still showed an older text, the width
    // compared next would be that of the wrong hint.
    ASSERT_EQ(field->text().toStdString(), widgets::GetLongHint(hint));
    EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()), StatusRoom(*form))
        << widgets::GetLongHint(hint);
  }
  // The hint is kept by the application, which outlives this form, so it is emptied for whatever
  // runs next.
  widgets::Application().SetHint("");
}

// A file deep in long folder names, in Shift-JIS, so its caption carries
// the encoding's tag.
TEST_F(MainWindow, TargetDrawsALongPathWithItsNameAndTagWhole) {
  const CodePageScope scope(CodePage::Utf8);
  const StateHomeScope state(dir / "state");
  const std::string folder = "a-folder-with-a-rather-long-name/and-another-one-below-it-that-is-long-too/";
  const std::string name = "見本のファイル.txt";
  dir.Write(folder + name, *Transcode("日本語の文章をシフトJISで書いたファイルです。探すのはここ。\r\n",
                                      CodePage::Utf8, CodePage::Cp932));
  // Confirmation is on, so the run stops at the file with its path in Target and waits for a
  // button. That pause is when the caption can be looked at.
  SetRun(dir.Path(), "*.txt", "ここ", "そこ", /*confirm=*/true);
  const QString whole = QString::fromStdString(dir / (folder + name)) + "　［Shift_JIS］";
  // The test makes sense only if the caption is too long for the starting width. This guards
  // against a path so short that nothing would be cut.
  ASSERT_GT(whole.size(), 120);
  auto* label = static_cast<QLabel*>(form->Target->Widget());
  struct Seen { std::string drawn; bool labelTextWhole; int right; int drawnWidth; int room; bool paintedSo; };
  std::vector<Seen> seen;
  // Records one view of Target: the shortened text it says it draws, and whether the label still
  // holds the whole caption. An unshown label with the same font, place and parent is then drawn
  // with the shortened text. Equal pixels prove that this text is what is painted, although text()
  // returns the full one.
  const auto look = [&] {
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() == whole; }));
    const std::string drawn = form->Target->DrawnCaption();
    // What reaches the screen: the same pixels as a plain label showing that text.
    QLabel plain(label->parentWidget());
    plain.setFont(label->font());
    plain.setGeometry(label->geometry());
    plain.setText(QString::fromStdString(drawn));
    seen.push_back({drawn, label->text() == whole, label->geometry().right(),
                    label->fontMetrics().horizontalAdvance(QString::fromStdString(drawn)), label->contentsRect().width(),
                    label->grab().toImage() == plain.grab().toImage()});
  };
  // It queues itself again until the confirm box is up, then looks three times: at the starting
  // width, at 1800 pixels and back at the starting width. The third look shows that the caption is
  // shortened again after having had room. The queued step may refer to this variable, so it must
  // live until Execute returns. Clicking BtnStop ends the wait, without which the run would not
  // finish.
  std::function<void()> answer = [&] {
    if (!form->ConfirmBox->Visible()) return AtNextPump(answer);
    look();
    form->Window()->resize(1800, layout::kFormHeight);  // room for all of it
    QApplication::processEvents();
    look();
    form->Window()->resize(layout::kFormWidth, layout::kFormHeight);
    QApplication::processEvents();
    look();
    form->BtnStop->Click();
  };
  AtNextPump(answer);
  Execute();
  ASSERT_EQ(seen.size(), 3u);
  // Entries 0 and 2 are the two narrow views. In them the file name and the encoding tag must
  // survive whole at the end and the path's first characters at the start, with the cut marked by
  // "…" between them. The wide view, entry 1, must show everything.
  for (const std::size_t at : {0u, 2u}) {
    const QString drawn = QString::fromStdString(seen[at].drawn);
    EXPECT_TRUE(drawn.endsWith("/" + QString::fromStdString(name) + "　［Shift_JIS］")) << seen[at].drawn;
    EXPECT_TRUE(drawn.startsWith(whole.left(4))) << seen[at].drawn;  // the folder's start
    EXPECT_TRUE(drawn.contains(u'…')) << seen[at].drawn;
    EXPECT_LE(seen[at].drawnWidth, seen[at].room) << at;
    EXPECT_LT(seen[at].right, form->Panel1->Widget()->width()) << at;
    EXPECT_TRUE(seen[at].labelTextWhole);
  }
  for (const Seen& s : seen) EXPECT_TRUE(s.paintedSo) << s.drawn;
  EXPECT_EQ(QString::fromStdString(seen[1].drawn), whole);
  EXPECT_EQ(form->Target->Caption(), "置換えが終了しました。");
}

}  // namespace
