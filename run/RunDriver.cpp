// The Execute command: guard, counters, the walk, and the summary.

#include "platform/CodePage.h"
#include "run/RunState.h"
#include "ui/SDIMain.h"

#include <string>

using namespace platform;

namespace {

// Restores the idle state when the run ends, normally or by a failure.
class RunEnd {
 public:
  explicit RunEnd(std::function<void()> end) : end_(std::move(end)) {}
  ~RunEnd() { end_(); }
  RunEnd(const RunEnd&) = delete;
  RunEnd& operator=(const RunEnd&) = delete;

 private:
  std::function<void()> end_;
};

}  // namespace

void TSDIAppForm::SaveBtnClick(TObject*) {
  if (Busy) return;
  Busy = true;
  SetRunCommandsEnabled(false);
  const RunEnd end([this] {
    SetRunCommandsEnabled(true);
    Busy = false;
  });
  DirCount = FileCount = RewriteCount = ReplaceCount = SkipCount = 0;
  BtnStop->Tag = 0;
  filesSeen_.Clear();
  const std::string wildcard = FileName->Text();
  const std::string directory = PathName->Text();
  ReplaceDir(directory, wildcard);
  Target->SetCaption("置換えが終了しました。");
  WriteSummary();
  Memo->Show();
}

void TSDIAppForm::WriteSummary() {
  Memo->Clear();
  Memo->AppendLine("");
  const std::pair<const char*, std::int32_t> lines[] = {
      {"検索ディレクトリ数＝ ", DirCount},   {"検索ファイル数　　＝ ", FileCount},
      {"書換えファイル数　＝ ", RewriteCount}, {"置換えた回数　　　＝ ", ReplaceCount},
      {"置換えない回数　　＝ ", SkipCount},
  };
  for (const auto& [label, count] : lines) Memo->AppendLine(Ansi(label) + std::to_string(count));
}
