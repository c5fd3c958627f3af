// The confirmation box: answered from inside the wait by a script that
// plays the user, through the real form.

#include "base/Failure.h"
#include "run/Commands.h"
#include "tests/FormFixture.h"
#include "tests/StoryHost.h"

#include <QAbstractButton>
#include <QMainWindow>

using namespace testing_support;

namespace {

enum class Answer { Do, Next, All, Stop };

// How the user presses a button of the box.
enum class Press { Click, Mouse, SpaceKey };

struct Step {
  Answer answer;
  std::function<void(TSDIAppForm&)> before = nullptr;  // what the user does first
};

// Plays the user: each time the box waits, does the next step's action and
// presses its button; records what each wait showed.
class ScriptedUser {
 public:
  ScriptedUser(TSDIAppForm& form, std::vector<Step> steps, Press press = Press::Click)
      : form_(form), steps_(std::move(steps)), press_(press) {
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Poll(); });
    timer_.start();
  }
  int Waits() const { return static_cast<int>(selections_.size()); }
  // "file: selected text" for each wait.
  const std::vector<std::string>& Seen() const { return selections_; }

 private:
  void Poll() {
    if (!form_.ConfirmBox->Visible() || form_.BtnDo->Tag != 0) return;
    const std::string selected(form_.Memo->Text().substr(form_.Memo->SelStart(), form_.Memo->SelLength()));
    selections_.push_back(form_.Target->Caption().substr(form_.Target->Caption().rfind('/') + 1) + ": " + selected);
    if (next_ >= steps_.size()) {
      ADD_FAILURE() << "the box waited more often than scripted";
      form_.BtnStop->Click();
      return;
    }
    const Step& step = steps_[next_++];
    if (step.before) step.before(form_);
    PressButton(ButtonFor(step.answer));
  }

  widgets::TButton& ButtonFor(Answer answer) {
    switch (answer) {
      case Answer::Do: return *form_.BtnDo;
      case Answer::Next: return *form_.BtnNext;
      case Answer::All: return *form_.BtnAll;
      case Answer::Stop: break;
    }
    return *form_.BtnStop;
  }

  void PressButton(widgets::TButton& button) {
    switch (press_) {
      case Press::Click: button.Click(); break;
      case Press::Mouse: {
        // Through the window, as the system delivers a click: the button
        // takes the focus on the way.
        QWidget* window = button.Widget()->window();
        const QPoint at = button.Widget()->mapTo(window, button.Widget()->rect().center());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        break;
      }
      case Press::SpaceKey:
        button.Widget()->setFocus();
        QTest::keyClick(button.Widget(), Qt::Key_Space);
        break;
    }
  }

  TSDIAppForm& form_;
  std::vector<Step> steps_;
  Press press_;
  std::size_t next_ = 0;
  std::vector<std::string> selections_;
  QTimer timer_;
};

class Confirmation : public FormTest {};

// The whole protocol through the window's own buttons and flags.
TEST_F(Confirmation, AllLastsForOneFileAndStopEndsTheRun) {
  dir.Write("1.txt", "x x x x x");
  dir.Write("sub/2.txt", "x x");
  dir.Write("sub/deeper/3.txt", "x");
  SetRun(dir.Path(), "*.txt", "x", "y", true);
  ScriptedUser user(*form, {{Answer::Next}, {Answer::All}, {Answer::Do}, {Answer::Stop}});
  Execute();
  EXPECT_EQ(dir.Read("1.txt"), "x y y y y");
  EXPECT_EQ(dir.Read("sub/2.txt"), "x x");
  EXPECT_EQ(dir.Read("sub/deeper/3.txt"), "x");
  EXPECT_EQ(user.Seen(), (std::vector<std::string>{"1.txt: x", "1.txt: x", "2.txt: x", "2.txt: x"}));
  EXPECT_EQ(CurrentCounters(), (Counters{2, 2, 1, 5, 1}));
  EXPECT_EQ(form->Target->Caption(), "置換えが終了しました。");
  EXPECT_EQ(MemoText(), SummaryText({2, 2, 1, 5, 1}));
  EXPECT_EQ(form->BtnStop->Tag, 1);  // until the next run
  EXPECT_FALSE(form->ConfirmBox->Visible());
}

// After an answer the box hides; the focus it held must not fall into the
// memo, where the next key would overwrite the occurrence now selected.
TEST_F(Confirmation, TheFocusNeverFallsIntoTheMemoAfterAnAnswer) {
  for (Press press : {Press::Mouse, Press::SpaceKey}) {
    for (Answer answer : {Answer::Do, Answer::Next, Answer::All, Answer::Stop}) {
      SCOPED_TRACE(testing::Message() << "press " << static_cast<int>(press) << ", answer " << static_cast<int>(answer));
      dir.Write("a.txt", "x1 x2 x3");
      SetRun(dir.Path(), "*.txt", "x", "y", true);
      QWidget* focusAfter = nullptr;
      // Every wait after the first one sees where the last answer left the
      // focus, and types there as the user would.
      auto typeAtFocus = [&](TSDIAppForm&) {
        focusAfter = QApplication::focusWidget();
        if (focusAfter) QTest::keyClicks(focusAfter, "Q");
      };
      std::vector<Step> steps{{answer}};
      if (answer == Answer::Do || answer == Answer::Next) steps.push_back({Answer::Stop, typeAtFocus});
      ScriptedUser user(*form, steps, press);
      Execute();
      if (!focusAfter) focusAfter = QApplication::focusWidget();
      EXPECT_EQ(focusAfter, form->SpeedPanel->Widget());
      EXPECT_NE(MemoText().find(testing_support::Ansi("検索ファイル数")), std::string::npos);  // the summary, untouched
      EXPECT_EQ(dir.Read("a.txt").find('Q'), std::string::npos);
    }
  }
}

TEST_F(Confirmation, AFocusTheUserPutElsewhereStaysThere) {
  dir.Write("a.txt", "x");
  SetRun(dir.Path(), "*.txt", "x", "y", true);
  ScriptedUser user(*form, {{Answer::Do, [](TSDIAppForm& f) { f.Search->Widget()->setFocus(); }}});
  Execute();
  EXPECT_EQ(QApplication::focusWidget(), form->Search->Widget());
}

TEST_F(Confirmation, TypingIntoTheViewDuringTheWaitIsSaved) {
  dir.Write("a.txt", "x end");
  SetRun(dir.Path(), "*.txt", "x", "y", true);
  ScriptedUser user(*form, {{Answer::Do, [](TSDIAppForm& f) {
                               f.Memo->Widget()->setFocus();
                               QTest::keyClick(f.Memo->Widget(), Qt::Key_End, Qt::ControlModifier);
                               QTest::keyClicks(f.Memo->Widget(), "Z");
                             }}});
  Execute();
  // The typing moved the caret: 置換 then inserts at the caret.
  EXPECT_EQ(dir.Read("a.txt"), "x endZy");
}

TEST_F(Confirmation, SelectionStaysWhileAButtonHasTheFocus) {
  dir.Write("a.txt", "ab x");
  SetRun(dir.Path(), "*.txt", "x", "y", true);
  std::size_t start = 0, length = 0;
  ScriptedUser user(*form, {{Answer::Do, [&](TSDIAppForm& f) {
                               f.BtnNext->Widget()->setFocus();
                               QApplication::processEvents();
                               start = f.Memo->SelStart();
                               length = f.Memo->SelLength();
                             }}});
  Execute();
  EXPECT_EQ(start, 3u);
  EXPECT_EQ(length, 1u);
}

TEST_F(Confirmation, AFailureOfAHandlerDuringTheWaitIsShownAndTheWaitGoesOn) {
  dir.Write("a.txt", "x");
  SetRun(dir.Path(), "*.txt", "x", "y", true);
  ScriptedUser user(*form, {{Answer::Do, [](TSDIAppForm&) {
                               widgets::Application().Invoke([] { throw base::Failure(base::FailureKind::CannotOpen, "nested failure"); });
                             }}});
  Execute();
  EXPECT_EQ(boxes->Texts(), std::vector<std::string>{"nested failure."});
  EXPECT_EQ(dir.Read("a.txt"), "y");
}

}  // namespace

namespace {

class ClosingDuringAWait : public FormTest {
 protected:
  void TearDown() override {
    widgets::Application().ClearQuitRequest();
    FormTest::TearDown();
  }
};

TEST_F(ClosingDuringAWait, TheRunFinishesThenTheMainLoopEnds) {
  dir.Write("a.txt", "x");
  dir.Write("sub/b.txt", "x");
  SetRun(dir.Path(), "*.txt", "x", "y", true);
  bool windowStayed = false, boxStayed = false;
  ScriptedUser user(*form, {{Answer::Do, [&](TSDIAppForm& f) {
                               f.ExitBtn->Click();
                               f.Close();  // twice is the same as once
                               QApplication::processEvents();
                               windowStayed = f.Window()->isVisible();
                               boxStayed = f.ConfirmBox->Visible();
                             }},
                            {Answer::Do}});
  QTimer::singleShot(0, [this] { form->SaveBtn->Click(); });
  widgets::Application().Run();  // returns once the run's handler has returned
  EXPECT_TRUE(windowStayed);
  EXPECT_TRUE(boxStayed);
  EXPECT_TRUE(widgets::Application().Terminated());
  EXPECT_EQ(dir.Read("sub/b.txt"), "y");  // the run went on after the close
  EXPECT_EQ(MemoText(), SummaryText({2, 2, 2, 2, 0}));
}

TEST_F(ClosingDuringAWait, ClosingWhileIdleEndsTheMainLoopAtOnce) {
  QTimer::singleShot(0, [this] { form->ExitItem->Click(); });
  widgets::Application().Run();
  EXPECT_TRUE(widgets::Application().Terminated());
  EXPECT_TRUE(form->Window()->isVisible());  // closing hides nothing; the program just ends
}


// Regular expression matches, through the window's own option items, are
// selected and decided exactly as literal occurrences are.
class RegexConfirmation : public FormTest {};

TEST_F(RegexConfirmation, EachMatchIsSelectedAndDecidedThroughTheBox) {
  dir.Write("1.txt", "id=1 id=22 id=333 id=4444\n");
  dir.Write("sub/2.txt", "ID=5 id=6\n");
  form->RegexItem->Click();
  form->IgnoreCaseItem->Click();
  SetRun(dir.Path(), "*.txt", R"(id=(\d+))", "n$1", true);
  ScriptedUser user(*form, {{Answer::Next}, {Answer::Do}, {Answer::All}, {Answer::Do}, {Answer::Stop}});
  Execute();
  EXPECT_TRUE(boxes->Texts().empty());
  EXPECT_EQ(dir.Read("1.txt"), "id=1 n22 n333 n4444\n");
  EXPECT_EQ(dir.Read("sub/2.txt"), "ID=5 id=6\n");
  EXPECT_EQ(user.Seen(),
            (std::vector<std::string>{"1.txt: id=1", "1.txt: id=22", "1.txt: id=333", "2.txt: ID=5", "2.txt: id=6"}));
  EXPECT_EQ(CurrentCounters(), (Counters{2, 2, 1, 4, 1}));
}

TEST_F(RegexConfirmation, TheListingCountsWhatTheRunReplaces) {
  dir.Write("a.txt", "Foo foo FOO bar\n");
  dir.Write("b.txt", "bar baz\n");
  dir.Write("c.txt", "fOo\r\nf\r\n");
  form->RegexItem->Click();
  form->IgnoreCaseItem->Click();
  SetRun(dir.Path(), "*.txt", "^f|o+", "_", false, false);
  form->ListRunItem->Click();
  const std::string listing = MemoText();
  EXPECT_NE(listing.find("     4 箇所　a.txt\r\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("     3 箇所　c.txt\r\n"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("b.txt"), std::string::npos) << listing;
  const Counters listed = CurrentCounters();
  EXPECT_EQ(dir.Read("a.txt"), "Foo foo FOO bar\n");
  Execute();
  EXPECT_TRUE(boxes->Texts().empty());
  EXPECT_EQ(dir.Read("a.txt"), "__ f_ F_ bar\n");
  EXPECT_EQ(dir.Read("c.txt"), "__\r\n_\r\n");
  EXPECT_EQ(CurrentCounters(), listed);
  EXPECT_EQ(listed.replaces, 7);
}

TEST_F(RegexConfirmation, AnUnclosedGroupIsNamedInTheBox) {
  const StateHomeScope state(dir / "state");
  dir.Write("a.txt", "abc\n");
  form->RegexItem->Click();
  SetRun(dir.Path(), "*.txt", "(abc", "x");
  Execute();
  EXPECT_EQ(boxes->Texts(), std::vector<std::string>{"正規表現の誤り（5 文字目）: ( を閉じる ) がありません."});
  EXPECT_EQ(dir.Read("a.txt"), "abc\n");
}

TEST_F(RegexConfirmation, ABadPatternIsRefusedWithABoxAndNothingWritten) {
  const StateHomeScope state(dir / "state");
  dir.Write("a.txt", "(ab\n");
  form->RegexItem->Click();
  SetRun(dir.Path(), "*.txt", "(ab", "x", true);
  Execute();
  // The "." of the box follows the message's "。", which sorts above it.
  EXPECT_EQ(boxes->Texts(), std::vector<std::string>{"正規表現の誤り（4 文字目）: ( を閉じる ) がありません."});
  EXPECT_EQ(dir.Read("a.txt"), "(ab\n");
  EXPECT_FALSE(run::Commands::CanUndo());
  EXPECT_TRUE(form->SaveBtn->Enabled());
  // The same text searched for literally, with the item off again.
  form->RegexItem->Click();
  ScriptedUser user(*form, {{Answer::Do}});
  Execute();
  EXPECT_EQ(dir.Read("a.txt"), "x\n");
}

}  // namespace
