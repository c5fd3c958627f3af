#include "tests/StoryHost.h"

#include "platform/Failure.h"

#include <sstream>

namespace testing_support {

StoryHost::StoryHost() = default;

void StoryHost::Execute() {
  try {
    run.Execute();
  } catch (const platform::Failure& failure) {
    failure_ = platform::FailureBoxText(failure.what());
  }
}

void StoryHost::WaitForDecision() {
  const std::string text(memo_.Text());
  waits_.push_back(target_.substr(target_.rfind('/') + 1) + ": " +
                   text.substr(memo_.SelStart(), memo_.SelLength()));
  if (nextAnswer_ >= answers.size()) {
    ADD_FAILURE() << "the run waited more often than scripted";
    Press(run::ConfirmButton::Stop);
    return;
  }
  const Answer& answer = answers[nextAnswer_++];
  if (answer.before) answer.before(*this);
  Press(answer.button);
}

// As the window's click handlers: the button's own flag, then the decision.
void StoryHost::Press(run::ConfirmButton button) {
  if (button != run::ConfirmButton::Do) Flag(button) = 1;
  Flag(run::ConfirmButton::Do) = 1;
}

void StoryHost::ProcessMessages() {
  if (atPump) atPump(*this);
}

std::string RenderOutcome(const ScratchDir& dir, StoryHost& host) {
  std::ostringstream out;
  for (const auto& [name, content] : dir.Files()) out << name << ": " << content << "\n";
  const run::RunCounters& c = host.run.Counters();
  out << "counts " << c.DirCount << " " << c.FileCount << " " << c.RewriteCount << " " << c.ReplaceCount << " "
      << c.SkipCount << "\n";
  for (const auto& wait : host.Waits()) out << "wait " << wait << "\n";
  if (!host.FailureText().empty()) out << "failure " << host.FailureText() << "\n";
  return out.str();
}

}  // namespace testing_support
