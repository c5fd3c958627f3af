#pragma once
// A small host for the replacement run, without the window: fields, flags,
// a scripted user who answers each confirmation wait, and the working
// buffer. A story (files + answers) is run and everything that happened is
// rendered as one text, so a failing story shows itself whole.

#include "files/SaveSteps.h"
#include "run/Commands.h"
#include "run/RunHost.h"
#include "tests/Scratch.h"
#include "text/TextBuffer.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class StoryHost;

// What the scripted user does at one wait: an optional action on the
// host (typing, selecting, ticking), then a button.
struct Answer {
  run::Decision button;
  std::function<void(StoryHost&)> before = nullptr;
};

class StoryHost : public run::RunHost {
 public:
  // memoCapacity: the working buffer's capacity in bytes.
  explicit StoryHost(std::size_t memoCapacity = text::kWorkingBufferCapacity,
                     run::ReadAheadUse readAhead = run::ReadAheadUse::ReadAhead,
                     run::PrefilterUse prefilter = run::PrefilterUse::Prefilter);

  std::string directory, wildcard = "*.txt", search = "x", replace = "y";
  bool subDir = true, confirm = false;
  run::SearchOptions options;
  std::vector<Answer> answers;
  // Runs at every pump of the file step and the walk (the user between
  // occurrences).
  std::function<void(StoryHost&)> atPump = nullptr;

  // The hooks in the run's saves, for the tests that stop or refuse one.
  files::SaveSeams seams;
  run::Commands run;

  // Executes the run; a failure is recorded as the box would show it.
  void Execute();
  // "file: selection" for each wait, in order.
  const std::vector<std::string>& Waits() const { return waits_; }
  const std::string& FailureText() const { return failure_; }
  // The failure's line for standard error, its cause and file included.
  const std::string& FailureLine() const { return failureLine_; }
  const std::string& Target() const { return target_; }
  text::TextBuffer& Memo() { return memo_; }

  std::string DirectoryText() const override { return directory; }
  std::string WildcardText() const override { return wildcard; }
  // The code page the test selected (CodePageScope), read at each use.
  text::CodePage CodePage() const override { return text::SystemCodePage(); }
  std::string SearchText() const override { return search; }
  std::string ReplaceText() const override { return replace; }
  bool SubDirChecked() const override { return subDir; }
  bool ConfirmChecked() const override { return confirm; }
  run::SearchOptions Options() const override { return options; }
  run::Decision WaitForDecision() override;
  bool StopRequested() const override { return stopRequested_; }
  void ForgetStopRequest() override { stopRequested_ = false; }
  void ProcessMessages() override;
  void SetTarget(const std::string& caption) override { target_ = caption; }
  void SetRunCommandsEnabled(bool on) override { commandsEnabled_ = on; }
  // The memo's own text is in the code page the test selected.
  text::TextBuffer& WorkingBuffer() override {
    memo_.SetHomeCodePage(CodePage());
    return memo_;
  }
  void ShowWorkingBuffer() override { ++shows_; }
  bool CommandsEnabled() const { return commandsEnabled_; }
  // How often the run showed the working buffer: once for each file it
  // loaded, once for its summary.
  int Shows() const { return shows_; }

 private:
  text::TextBuffer memo_;
  bool stopRequested_ = false;
  std::size_t nextAnswer_ = 0;
  std::vector<std::string> waits_;
  std::string target_, failure_, failureLine_;
  bool commandsEnabled_ = true;
  int shows_ = 0;
};

// Points XDG_STATE_HOME, where runs keep their undo record, at `folder`
// for one test, and back again afterwards.
class StateHomeScope {
 public:
  explicit StateHomeScope(const std::string& folder);
  ~StateHomeScope();
  StateHomeScope(const StateHomeScope&) = delete;
  StateHomeScope& operator=(const StateHomeScope&) = delete;

 private:
  std::optional<std::string> saved_;
};

// A scratch folder under /dev/shm, removed at the end: a file system of its
// own on most machines.
class ShmScratch {
 public:
  ShmScratch();
  ~ShmScratch();
  ShmScratch(const ShmScratch&) = delete;
  ShmScratch& operator=(const ShmScratch&) = delete;
  const std::string& Path() const { return path_; }  // without a trailing "/"; empty when none was made
  // Whether it lies on another device than `other`.
  bool OnAnotherDeviceThan(const std::string& other) const;

 private:
  std::string path_;
};

// A chain of folders below `top`, made, read and removed relative to each
// other: deep enough that its path is longer than any path call takes.
class DeepFolders {
 public:
  DeepFolders(const std::string& top, int depth, std::size_t nameLength);
  ~DeepFolders();
  DeepFolders(const DeepFolders&) = delete;
  DeepFolders& operator=(const DeepFolders&) = delete;
  bool Made() const { return deepest_ >= 0; }
  // The deepest folder's path text, with its trailing "/".
  const std::string& Path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  int top_ = -1, deepest_ = -1;
  std::string level_, path_;
};

// The whole outcome of a story as one text: the files (relative path and
// content), the counts, the waits and the failure shown, if any.
std::string RenderOutcome(const ScratchDir& dir, StoryHost& host);

}  // namespace testing_support
