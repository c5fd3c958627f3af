// The replacement and the listing: the guard, the counters, one walk with
// the command's file step, and the report at the end.

#include "run/Replacement.h"

#include "run/ListStep.h"
#include "run/Matcher.h"
#include "run/ReplaceStep.h"
#include "run/RunEnd.h"
#include "run/RunReport.h"
#include "run/TreeWalk.h"
#include "text/CodePage.h"
#include "text/TextBuffer.h"

namespace run {

namespace {

text::TextReading ReadingOf(const RunHost& host) {
  return {text::SystemCodePage(), host.Options().encodings};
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

}  // namespace

void Replacement::Execute() {
  if (host_.Busy()) return;
  // A pattern the engine refuses is refused before any file is touched.
  const std::unique_ptr<Matcher> matcher = MakeMatcher(host_);
  const RunEnd end(host_);
  counters_ = {};
  omissions_.clear();
  {
    // The step's undo record gives up its lock, and the read-ahead stops
    // its thread, as the walk ends, however it ends.
    ReplaceStep step(host_, counters_, *matcher);
    TreeWalk walk(host_, counters_, omissions_, readAhead_, ReadingOf(host_));
    const WalkUnderWay underWay(walk_, walk);
    walk.Walk(host_.DirectoryText(), host_.WildcardText(), step);
  }
  host_.SetTarget("置換えが終了しました。");
  text::TextBuffer& memo = host_.WorkingBuffer();
  memo.Clear();
  AppendSummary(memo, counters_);
  host_.ReportOmissions(omissions_);
  host_.ShowWorkingBuffer();
}

void Replacement::List() {
  if (host_.Busy()) return;
  const std::unique_ptr<Matcher> matcher = MakeMatcher(host_);
  const RunEnd end(host_);
  counters_ = {};
  omissions_.clear();
  listing_.Clear();
  {
    const std::string directory = host_.DirectoryText();
    ListStep step(host_, counters_, listing_, directory, *matcher);
    TreeWalk walk(host_, counters_, omissions_, ReadAheadUse::LoadOnly, ReadingOf(host_));
    const WalkUnderWay underWay(walk_, walk);
    walk.Walk(directory, host_.WildcardText(), step);
  }
  host_.SetTarget("置換え箇所の一覧が終了しました。");
  text::TextBuffer& memo = host_.WorkingBuffer();
  memo.Clear();
  listing_.AppendTo(memo);
  AppendSummary(memo, counters_);
  host_.ReportOmissions(omissions_);
  host_.ShowWorkingBuffer();
}

void Replacement::WaitUntilReadAheadIdle() {
  if (walk_) walk_->WaitUntilReadAheadIdle();
}

}  // namespace run
