#pragma once
// The three commands of a run over a tree: the replacement (Execute), the
// listing, which walks the same way and writes nothing, and the undo of
// the last recorded run. Each speaks bytes and flags; everything it needs
// of the front end comes through the RunHost.

#include "run/PrefilterUse.h"
#include "run/ReadAheadUse.h"
#include "run/RunCounters.h"
#include "run/RunHost.h"
#include "run/RunListing.h"

namespace files {
struct SaveSeams;
}

namespace run {

class TreeWalk;

class Commands {
 public:
  // readAhead: whether a run reads the files ahead on a thread (a
  // listing never does). prefilter: whether a file whose bytes cannot
  // hold an occurrence is passed over unread as text. seams: the tests'
  // hooks in every save of a run or an undo; none in the program.
  explicit Commands(RunHost& host, ReadAheadUse readAhead = ReadAheadUse::ReadAhead,
                    PrefilterUse prefilter = PrefilterUse::Prefilter, const files::SaveSeams* seams = nullptr)
      : host_(host), readAhead_(readAhead), prefilter_(prefilter), seams_(seams) {}
  Commands(const Commands&) = delete;
  Commands& operator=(const Commands&) = delete;

  // The Execute command: refuses while a run is under way; otherwise walks
  // the tree from the directory text and ends with the summary. A failure
  // ends the run (commands enabled again, not busy) and leaves through here.
  void Execute();
  // The listing command: walks exactly as Execute would, but never asks,
  // replaces or writes; ends with the list of what a run would do and the
  // summary such a run without confirmation would write.
  void List();
  // The undo command: puts back the files of the last recorded run that
  // are still as it left them; lists what it restored and what it left.
  void Undo();
  // Whether a recorded run is there to undo.
  static bool CanUndo();

  // Waits until the read-ahead of a run under way has read all it may for
  // now (for tests that change files behind it).
  void WaitUntilReadAheadIdle();

  // The counts of the current run, or of the last one.
  const RunCounters& Counters() const { return counters_; }
  // What the last listing found, file by file.
  const RunListing& Listing() const { return listing_; }
  // What the current run or the last one could not do.
  const Omissions& Omitted() const { return omissions_; }

 private:
  RunHost& host_;
  const ReadAheadUse readAhead_;
  const PrefilterUse prefilter_;
  const files::SaveSeams* const seams_;
  RunCounters counters_;
  Omissions omissions_;
  RunListing listing_;
  TreeWalk* walk_ = nullptr;  // the walk under way
};

}  // namespace run
