#pragma once
// The run's second host: the terminal. The inputs come from the command
// line, the decision at an occurrence from a key, a stop from a signal,
// and the working buffer is a byte model that nobody shows until the end,
// when its text becomes the standard output.

#include "run/Commands.h"
#include "run/RunHost.h"
#include "term/CommandLine.h"
#include "term/ListingLines.h"
#include "term/ProgressLine.h"
#include "term/UserTerminal.h"
#include "base/StopSignals.h"
#include "text/TextBuffer.h"

#include <chrono>
#include <string>

namespace term {

class TerminalHost final : public run::RunHost {
 public:
  explicit TerminalHost(const TerminalRequest& request);

  // Runs the request's command. A failure leaves through here, as it
  // leaves the run.
  void Run();
  // Whether a signal stopped the command, or the terminal went away during
  // a wait.
  bool Interrupted() const { return interrupted_ || base::StopSignals::Caught(); }
  // What the command leaves for standard output at its end: the working
  // buffer's text with LF line breaks, or, when it stayed empty, the last
  // caption; nothing behind a listing's diff.
  std::string Output();
  // Whether everything written to standard output as the listing went
  // reached it.
  bool WroteAll() const { return wroteAll_; }
  // What goes to standard error before the omissions: a diff's summary.
  std::string ErrorOutput();
  // Whether standard output is a diff: the summary goes to standard error.
  bool PrintsDiff() const {
    return request_.command == Command::List && request_.listing == run::ListingForm::Diff;
  }
  // Takes the progress line away before anything else is written.
  void ClearProgress() { progress_.Clear(); }
  // For standard error: a line per thing the command could not do, with
  // the call that failed where one did; empty when it did everything.
  std::string OmissionLines() const;
  // After a failure: the summary of what a run or a listing had done by
  // then, as one that ends prints it; empty when no walk had begun (an
  // undo, a pattern the engine refused).
  std::string SummarySoFar() const;

  std::string DirectoryText() const override { return request_.directory; }
  std::string WildcardText() const override { return request_.wildcard; }
  const std::vector<std::string>* ChosenFiles() const override {
    return request_.filesFrom.empty() ? nullptr : &request_.files;
  }
  std::string SearchText() const override { return request_.search; }
  std::string ReplaceText() const override { return request_.replace; }
  bool SubDirChecked() const override { return request_.subfolders == Subfolders::Include; }
  bool ConfirmChecked() const override { return request_.confirmation == Confirmation::PerOccurrence; }
  run::SearchOptions Options() const override { return request_.options; }
  run::ListingForm ListingWanted() const override { return request_.listing; }
  // The working buffer holds the counts and the summary; the lines are
  // the terminal's own.
  void ShowListing(const run::RunListing& listing) override;
  // Each file's lines or diff go to standard output as soon as it is
  // found on a terminal; to a file or a pipe in blocks, as grep writes.
  void FileListed(const std::string& path, run::FileChanges& changes) override;
  text::CodePage CodePage() const override { return memo_.HomeCodePage(); }
  run::Decision WaitForDecision() override;
  bool StopRequested() const override { return base::StopSignals::Caught(); }
  // A signal that came before the run began still stops it: the command
  // is the run.
  void ForgetStopRequest() override {}
  void ProcessMessages() override;
  void SetTarget(const std::string& caption) override;
  void SetRunCommandsEnabled(bool) override {}
  text::TextBuffer& WorkingBuffer() override { return memo_; }
  void ShowWorkingBuffer() override {}
  // Named on standard error, after the output, instead of in it.
  void ReportOmissions(const run::Omissions&) override {}

 private:
  // Writes what the listing holds back, when due (or now).
  enum class Due { WhenDue, Now };
  void WriteListed(Due due);

  TerminalRequest request_;
  base::StopSignals signals_{base::InheritedIgnore::Keep};
  UserTerminal terminal_;  // the question and the progress line, never standard output
  ProgressLine progress_;
  text::TextBuffer memo_;
  std::string target_;
  std::string promptedPath_;  // the file whose path the prompts showed last
  bool interrupted_ = false;
  bool wroteAll_ = true;
  const Colours colours_;
  // The listing's lines not yet written, and when they were last written.
  std::string listed_;
  const bool outputIsTerminal_;
  std::chrono::steady_clock::time_point listedAt_;
  run::Commands run_{*this};
};

}  // namespace term
