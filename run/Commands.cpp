// The replacement and the listing: the guard, the counters, one walk with
// the command's file step, and the report at the end; the undo of the last
// recorded run, under the same guard.

#include "run/Commands.h"

#include "base/Texts.h"

#include "run/ListStep.h"
#include "run/Matcher.h"
#include "run/ReplaceStep.h"
#include "run/RunEnd.h"
#include "run/RunReport.h"
#include "run/TreeWalk.h"
#include "run/UndoReport.h"
#include "text/CodePage.h"
#include "text/TextBuffer.h"
#include "undo/UndoLastRun.h"
#include "undo/UndoRecord.h"

namespace run {

namespace {

text::TextReading ReadingOf(const RunHost& host) {
  return {host.CodePage(), host.Options().encodings};
}

// Points at the walk under way for as long as it lasts.
class WalkUnderWay {
 public:
  WalkUnderWay(TreeWalk*& slot, TreeWalk& walk) : slot_(slot) { slot_ = &walk; }
  ~WalkUnderWay() { slot_ = nullptr; }
  WalkUnderWay(const WalkUnderWay&) = delete;
  WalkUnderWay& operator=(const WalkUnderWay&) = delete;

 private:
  TreeWalk*& slot_;
};

// The files another tool chose, where the host has them; else the tree
// below the directory text.
void WalkTheFiles(RunHost& host, TreeWalk& walk, FileStep& step) {
  if (const auto* chosen = host.ChosenFiles())
    walk.WalkFiles(*chosen, step);
  else
    walk.Walk(host.DirectoryText(), host.WildcardText(), step);
}

}  // namespace

void Commands::Execute() {
  if (host_.Busy()) return;
  // A pattern the engine refuses is refused before any file is touched.
  const std::unique_ptr<Matcher> matcher = MakeMatcher(host_);
  const RunEnd end(host_);
  counters_ = {};
  omissions_.clear();
  {
    // The step's undo record gives up its lock, and the read-ahead stops
    // its thread, as the walk ends, however it ends.
    ReplaceStep step(host_, counters_, *matcher, prefilter_, seams_);
    TreeWalk walk(host_, counters_, omissions_, readAhead_, ReadingOf(host_));
    const WalkUnderWay underWay(walk_, walk);
    WalkTheFiles(host_, walk, step);
  }
  host_.SetTarget(NUMORIA_TEXT("Run", "置換えが終了しました。"));
  text::TextBuffer& buffer = host_.WorkingBuffer();
  buffer.Clear();
  AppendSummary(buffer, counters_);
  host_.ReportOmissions(omissions_);
  host_.ShowWorkingBuffer();
}

void Commands::List() {
  if (host_.Busy()) return;
  const std::unique_ptr<Matcher> matcher = MakeMatcher(host_);
  const RunEnd end(host_);
  counters_ = {};
  omissions_.clear();
  listing_.Clear();
  {
    // The listing names each file by its path below the directory text;
    // chosen files by their paths as given.
    const std::string directory = host_.ChosenFiles() ? std::string() : host_.DirectoryText();
    ListStep step(host_, counters_, listing_, directory, *matcher, prefilter_);
    TreeWalk walk(host_, counters_, omissions_, ReadAheadUse::LoadOnly, ReadingOf(host_));
    const WalkUnderWay underWay(walk_, walk);
    WalkTheFiles(host_, walk, step);
  }
  host_.SetTarget(NUMORIA_TEXT("Run", "置換え箇所の一覧が終了しました。"));
  text::TextBuffer& buffer = host_.WorkingBuffer();
  buffer.Clear();
  host_.ShowListing(listing_);
  AppendSummary(buffer, counters_);
  host_.ReportOmissions(omissions_);
  host_.ShowWorkingBuffer();
}

void Commands::WaitUntilReadAheadIdle() {
  if (walk_) walk_->WaitUntilReadAheadIdle();
}

void Commands::Undo() {
  if (host_.Busy()) return;
  const RunEnd end(host_);
  undo::UndoHooks hooks;
  hooks.showPath = [this](const std::string& path) { host_.SetTarget(path); };
  hooks.pumpEvents = [this] { host_.ProcessMessages(); };
  hooks.recover = undo::RecoverBySaveRules;
  hooks.restore = [this](const files::Folder& folder, const std::string& name, const std::string& displayPath,
                         const files::FileIdentity& checked, std::string_view oldContent, files::SaveWitness* witness) {
    undo::RestoreBySafeSave(folder, name, displayPath, checked, oldContent, witness, seams_);
  };
  undo::UndoRecord record(seams_);
  const undo::UndoOutcome outcome = undo::UndoLastRun(record, hooks);
  if (!outcome.foundRun) {
    host_.SetTarget(NUMORIA_TEXT("Run", "元に戻す置換えはありません。"));
    return;
  }
  host_.SetTarget(UndoCaption(outcome));
  WriteUndoOutcome(host_.WorkingBuffer(), outcome);
  host_.ShowWorkingBuffer();
}

bool Commands::CanUndo() { return undo::UndoRecord::HasUndoableRun(); }

}  // namespace run
