// The confirmation box: answered from inside the wait by a script that
// plays the user, through the real form.

#include "platform/Failure.h"
#include "tests/FormFixture.h"

#include <QAbstractButton>
#include <QMainWindow>

using namespace testing_support;

namespace {

enum class Answer { Do, Next, All, Stop };

struct Step {
  Answer answer;
  std::function<void(TSDIAppForm&)> before;  // what the user does first
};

// Plays the user: each time the box waits, does the next step's action and
// presses its button; records what each wait showed.
class ScriptedUser {
 public:
  ScriptedUser(TSDIAppForm& form, std::vector<Step> steps) : form_(form), steps_(std::move(steps)) {
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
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
    switch (step.answer) {
      case Answer::Do: form_.BtnDo->Click(); break;
      case Answer::Next: form_.BtnNext->Click(); break;
      case Answer::All: form_.BtnAll->Click(); break;
      case Answer::Stop: form_.BtnStop->Click(); break;
    }
  }

  TSDIAppForm& form_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::vector<std::string> selections_;
  QTimer timer_;
};

class Confirmation : public FormTest {};

TEST_F(Confirmation, ReplaceAtEveryOccurrence) {
  dir.Write("a.txt", "x1 x2 x3");
  SetRun(dir.Path(), "*.txt", "x", "y", true);
  ScriptedUser user(*form, {{Answer::Do}, {Answer::Do}, {Answer::Do}});
  Execute();
  EXPECT_EQ(dir.Read("a.txt"), "y1 y2 y3");
  EXPECT_EQ(CurrentCounters(), (Counters{1, 1, 1, 3, 0}));
  EXPECT_EQ(user.Seen(), (std::vector<std::string>{"a.txt: x", "a.txt: x", "a.txt: x"}));
  EXPECT_FALSE(form->ConfirmBox->Visible());
}

TEST_F(Confirmation, NextAtEveryOccurrenceLeavesTheFile) {
  dir.Write("a.txt", "x\nx");
  SetRun(dir.Path(), "*.txt", "x", "y", true);
  ScriptedUser user(*form, {{Answer::Next}, {Answer::Next}});
  Execute();
  EXPECT_EQ(dir.Read("a.txt"), "x\nx");
  EXPECT_EQ(CurrentCounters(), (Counters{1, 1, 0, 0, 2}));
}

TEST_F(Confirmation, AllLastsForOneFile) {
  dir.Write("1.txt", "x x x x x");
  dir.Write("sub/2.txt", "x x");
  SetRun(dir.Path(), "*.txt", "x", "y", true);
  ScriptedUser user(*form, {{Answer::Next}, {Answer::All}, {Answer::Next}, {Answer::Do}});
  Execute();
  EXPECT_EQ(dir.Read("1.txt"), "x y y y y");
  EXPECT_EQ(dir.Read("sub/2.txt"), "x y");
  EXPECT_EQ(user.Seen(), (std::vector<std::string>{"1.txt: x", "1.txt: x", "2.txt: x", "2.txt: x"}));
  EXPECT_EQ(CurrentCounters(), (Counters{2, 2, 2, 5, 2}));
}

TEST_F(Confirmation, StopAfterTwoReplacementsWritesNothing) {
  dir.Write("a.txt", "x x x");
  SetRun(dir.Path(), "*.txt", "x", "y", true);
  ScriptedUser user(*form, {{Answer::Do}, {Answer::Do}, {Answer::Stop}});
  Execute();
  EXPECT_EQ(dir.Read("a.txt"), "x x x");
  EXPECT_EQ(CurrentCounters(), (Counters{1, 1, 0, 2, 0}));
  EXPECT_EQ(form->Target->Caption(), "置換えが終了しました。");
  EXPECT_EQ(MemoText(), SummaryText({1, 1, 0, 2, 0}));
  EXPECT_EQ(form->BtnStop->Tag, 1);  // until the next run
}

TEST_F(Confirmation, StopAtTheSecondFileEndsTheWalk) {
  dir.Write("a/1.txt", "x");
  dir.Write("b/2.txt", "x");
  dir.Write("c/3.txt", "x");
  SetRun(dir.Path(), "*.txt", "x", "y", true);
  ScriptedUser user(*form, {{Answer::Do}, {Answer::Stop}});
  Execute();
  const auto files = dir.Files();
  int written = 0;
  for (const auto& [name, content] : files) written += content == "y";
  EXPECT_EQ(written, 1);
  EXPECT_EQ(CurrentCounters().files, 2);  // no third file is loaded
  EXPECT_EQ(CurrentCounters().dirs, 3);  // and no further folder entered
  EXPECT_EQ(MemoText(), SummaryText({3, 2, 1, 1, 0}));
}

TEST_F(Confirmation, EditsDuringTheWaitAreSavedEvenWhenEverythingIsSkipped) {
  dir.Write("a.txt", "x tail");
  SetRun(dir.Path(), "*.txt", "x", "y", true);
  ScriptedUser user(*form, {{Answer::Next, [](TSDIAppForm& f) {
                               f.Memo->SetCaret(f.Memo->Text().size());
                               f.Memo->ReplaceSelection("!");  // as the view does for typing
                             }}});
  Execute();
  EXPECT_EQ(dir.Read("a.txt"), "x tail!");
  EXPECT_EQ(CurrentCounters(), (Counters{1, 1, 1, 0, 1}));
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

TEST_F(Confirmation, ReplacesTheSelectionTheUserMadeAndResumesBehindIt) {
  dir.Write("a.txt", "x abc x x");
  SetRun(dir.Path(), "*.txt", "x", "y", true);
  ScriptedUser user(*form, {{Answer::Do, [](TSDIAppForm& f) {
                               f.Memo->SetCaret(2);
                               f.Memo->SetSelLength(3);  // "abc"
                             }},
                            {Answer::Do}, {Answer::Do}});
  Execute();
  EXPECT_EQ(dir.Read("a.txt"), "x y y y");
  EXPECT_EQ(user.Seen(), (std::vector<std::string>{"a.txt: x", "a.txt: x", "a.txt: x"}));
}

TEST_F(Confirmation, TickingConfirmMidRunMakesTheNextOccurrenceWait) {
  dir.Write("a.txt", "x x x");
  SetRun(dir.Path(), "*.txt", "x", "y", false);
  AtNextPump([this] { form->Confirm->SetChecked(true); });
  ScriptedUser user(*form, {{Answer::Next}, {Answer::Do}});
  Execute();
  EXPECT_EQ(dir.Read("a.txt"), "y x y");
  EXPECT_EQ(user.Waits(), 2);
}

TEST_F(Confirmation, ClearingConfirmDuringAWaitKeepsThatWait) {
  dir.Write("a.txt", "x x x");
  SetRun(dir.Path(), "*.txt", "x", "y", true);
  ScriptedUser user(*form, {{Answer::Next, [](TSDIAppForm& f) { f.Confirm->SetChecked(false); }}});
  Execute();
  EXPECT_EQ(dir.Read("a.txt"), "x y y");
  EXPECT_EQ(user.Waits(), 1);
}

TEST_F(Confirmation, BoxIsNeverShownWithConfirmationOff) {
  dir.Write("a.txt", "x x");
  SetRun(dir.Path(), "*.txt", "x", "y", false);
  ScriptedUser user(*form, {});
  Execute();
  EXPECT_EQ(user.Waits(), 0);
  EXPECT_EQ(dir.Read("a.txt"), "y y");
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
                               platform::Application().Invoke([] { throw platform::Failure("nested failure"); });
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
    platform::Application().ClearQuitRequest();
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
  platform::Application().Run();  // returns once the run's handler has returned
  EXPECT_TRUE(windowStayed);
  EXPECT_TRUE(boxStayed);
  EXPECT_TRUE(platform::Application().Terminated());
  EXPECT_EQ(dir.Read("sub/b.txt"), "y");  // the run went on after the close
  EXPECT_EQ(MemoText(), SummaryText({2, 2, 2, 2, 0}));
}

TEST_F(ClosingDuringAWait, ClosingWhileIdleEndsTheMainLoopAtOnce) {
  QTimer::singleShot(0, [this] { form->ExitItem->Click(); });
  platform::Application().Run();
  EXPECT_TRUE(platform::Application().Terminated());
  EXPECT_TRUE(form->Window()->isVisible());  // closing hides nothing; the program just ends
}

}  // namespace
