#include "term/TerminalHost.h"

#include "base/Texts.h"
#include "run/RunReport.h"
#include "term/KeyPrompt.h"
#include "term/ListingLines.h"
#include "text/NameText.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace term {

namespace {

// The buffer holds CR LF line breaks; a terminal's text has LF.
std::string WithLfLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

}  // namespace

TerminalHost::TerminalHost(const TerminalRequest& request)
    : request_(request),
      progress_(terminal_.Fd()),
      memo_(text::SystemCodePage(), text::kWorkingBufferCapacity),
      colours_(ColoursFor(request.color, STDOUT_FILENO)),
      outputIsTerminal_(::isatty(STDOUT_FILENO) == 1),
      listedAt_(std::chrono::steady_clock::now()) {}

void TerminalHost::Run() {
  try {
    switch (request_.command) {
      case Command::Replace: run_.Execute(); break;
      case Command::List: run_.List(); break;
      case Command::Undo: run_.Undo(); break;
    }
  } catch (...) {
    WriteListed(Due::Now);  // what was listed comes before the summary so far
    throw;
  }
  WriteListed(Due::Now);
  progress_.Clear();
}

std::string TerminalHost::Output() {
  if (PrintsDiff()) return "";
  if (!memo_.Empty()) return WithLfLineBreaks(memo_.Text());
  return text::FileNameAsText(target_, CodePage()) + "\n";
}

std::string TerminalHost::ErrorOutput() {
  if (!PrintsDiff()) return "";
  return WithLfLineBreaks(memo_.Text());
}

void TerminalHost::ShowListing(const run::RunListing& listing) { listing.AppendTo(memo_, run::LinesShown::None); }

void TerminalHost::FileListed(const std::string& path, run::FileChanges& changes) {
  if (PrintsDiff())
    listed_ += changes.diff;
  else
    AppendListingLines(listed_, path, changes, colours_);
  changes = {};  // shown: nothing of it is kept
  WriteListed(Due::WhenDue);
}

// A reader on the terminal sees each file as it is found; a file or a pipe
// takes blocks of 64 KiB, or what a slow walk found in the last tenth of a
// second, in far fewer system calls.
void TerminalHost::WriteListed(Due due) {
  constexpr std::size_t kBlock = 64 * 1024;
  constexpr auto kLongest = std::chrono::milliseconds(100);
  if (listed_.empty()) return;
  const auto now = std::chrono::steady_clock::now();
  if (due == Due::WhenDue && !outputIsTerminal_ && listed_.size() < kBlock && now - listedAt_ < kLongest) return;
  listedAt_ = now;
  progress_.Clear();
  std::fwrite(listed_.data(), 1, listed_.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) wroteAll_ = false;
  listed_.clear();
}

std::string TerminalHost::OmissionLines() const {
  std::string lines;
  for (const run::Omission& omission : run_.Omitted()) {
    lines += "numoria: " + run::OmissionText(omission, CodePage());
    if (!omission.cause.call.empty()) lines += ": " + omission.cause.call;
    if (omission.cause.error != 0) lines += std::string(": ") + std::strerror(omission.cause.error);
    lines += '\n';
  }
  return lines;
}

std::string TerminalHost::SummarySoFar() const {
  const run::RunCounters& counters = run_.Counters();
  if (counters.DirCount == 0) return "";
  text::TextBuffer summary(CodePage());
  run::AppendSummary(summary, counters);
  return WithLfLineBreaks(summary.Text());
}

run::Decision TerminalHost::WaitForDecision() {
  progress_.Clear();
  if (base::StopSignals::Caught()) return run::Decision::Stop;
  // The caption is the file's path while its occurrences are decided.
  if (target_ != promptedPath_) {
    promptedPath_ = target_;
    const std::string path = text::FileNameAsText(target_, CodePage()) + "\n";
    terminal_.Write(path.data(), path.size());
  }
  const std::string line = OccurrenceLine(memo_.Text(), memo_.SelStart(), memo_.SelLength(),
                                          MarkingFor(terminal_.Fd()), memo_.TextCodePage());
  terminal_.Write(line.data(), line.size());
  const Answer answer = AskForDecision(signals_, terminal_);
  if (answer.interrupted) interrupted_ = true;
  return answer.decision;
}

void TerminalHost::ProcessMessages() {
  // Nothing to show before the first file.
  if (target_.empty() || !progress_.Due()) return;
  if (request_.command == Command::Undo) {
    progress_.Draw(NUMORIA_TEXT("Terminal", "戻しています  "), target_);
    return;
  }
  const run::RunCounters& counters = run_.Counters();
  progress_.Draw(base::Arguments(NUMORIA_TEXT("Terminal", "検索 %1  書換え %2  "),
                                 {std::to_string(counters.FileCount), std::to_string(counters.RewriteCount)}),
                 target_);
}

void TerminalHost::SetTarget(const std::string& caption) {
  target_ = caption;
  ProcessMessages();
}

}  // namespace term
