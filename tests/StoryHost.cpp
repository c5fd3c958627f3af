#include "tests/StoryHost.h"

#include "platform/Failure.h"

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>

namespace testing_support {

StoryHost::StoryHost(std::size_t memoCapacity) : memo_(nullptr, memoCapacity) {}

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

StateHomeScope::StateHomeScope(const std::string& folder) {
  if (const char* old = std::getenv("XDG_STATE_HOME")) saved_ = old;
  ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
}

StateHomeScope::~StateHomeScope() {
  if (saved_)
    ::setenv("XDG_STATE_HOME", saved_->c_str(), 1);
  else
    ::unsetenv("XDG_STATE_HOME");
}

ShmScratch::ShmScratch() {
  char pattern[] = "/dev/shm/numoria-test-XXXXXX";
  if (::mkdtemp(pattern)) path_ = pattern;
}

ShmScratch::~ShmScratch() {
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}

bool ShmScratch::OnAnotherDeviceThan(const std::string& other) const {
  struct stat mine {}, theirs {};
  return !path_.empty() && ::stat(path_.c_str(), &mine) == 0 && ::stat(other.c_str(), &theirs) == 0 &&
         mine.st_dev != theirs.st_dev;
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
