// The Execute command: guard, counters, the walk, and the summary.

#include "platform/CodePage.h"
#include "platform/Memo.h"
#include "run/Replacement.h"
#include "run/RunState.h"

#include <string>
#include <utility>

namespace run {

namespace {

// Restores the idle state when the run ends, normally or by a failure.
class RunEnd {
 public:
  explicit RunEnd(RunHost& host) : host_(host) {
    Busy = true;
    host_.SetRunCommandsEnabled(false);
  }
  ~RunEnd() {
    host_.SetRunCommandsEnabled(true);
    Busy = false;
  }
  RunEnd(const RunEnd&) = delete;
  RunEnd& operator=(const RunEnd&) = delete;

 private:
  RunHost& host_;
};

}  // namespace

void Replacement::Execute() {
  if (Busy) return;
  const RunEnd end(host_);
  Walk(Mode::Replace);
  host_.SetTarget("置換えが終了しました。");
  WriteSummary();
  host_.WorkingBuffer().Show();
}

void Replacement::List() {
  if (Busy) return;
  const RunEnd end(host_);
  Walk(Mode::List);
  host_.SetTarget("置換え箇所の一覧が終了しました。");
  platform::TMemo& memo = host_.WorkingBuffer();
  memo.Clear();
  listing_.AppendTo(memo);
  AppendSummary();
  memo.Show();
}

void Replacement::Walk(Mode mode) {
  mode_ = mode;
  counters_ = {};
  listing_.Clear();
  host_.Flag(ConfirmButton::Stop) = 0;
  filesSeen_.Clear();
  const std::string wildcard = host_.WildcardText();
  directory_ = host_.DirectoryText();
  ReplaceDir(directory_, wildcard);
}

void Replacement::WriteSummary() {
  host_.WorkingBuffer().Clear();
  AppendSummary();
}

void Replacement::AppendSummary() {
  platform::TMemo& memo = host_.WorkingBuffer();
  memo.AppendLine("");
  const std::pair<const char*, std::int32_t> lines[] = {
      {"検索ディレクトリ数＝ ", counters_.DirCount},   {"検索ファイル数　　＝ ", counters_.FileCount},
      {"書換えファイル数　＝ ", counters_.RewriteCount}, {"置換えた回数　　　＝ ", counters_.ReplaceCount},
      {"置換えない回数　　＝ ", counters_.SkipCount},
  };
  for (const auto& [label, count] : lines) memo.AppendLine(platform::Ansi(label) + std::to_string(count));
}

}  // namespace run
