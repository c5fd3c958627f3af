#pragma once
// The replacement's file step: loads one file into the working buffer,
// selects each occurrence in turn, lets the user decide where asked, and
// writes the file back when its text changed, recording the old file for
// the undo first.

#include "run/FileStep.h"
#include "run/RunCounters.h"
#include "undo/UndoRecord.h"

#include <cstddef>
#include <optional>

namespace files {
struct FileAsLoaded;
struct SaveSeams;
}

namespace run {

class Matcher;
class RunHost;

class ReplaceStep : public FileStep {
 public:
  // seams: the tests' hooks in each save, none in the program.
  ReplaceStep(RunHost& host, RunCounters& counters, Matcher& matcher, const files::SaveSeams* seams)
      : host_(host), counters_(counters), matcher_(matcher), seams_(seams) {}

  void Visit(const WalkedFile& file, TreeWalk& walk) override;
  bool Stopped() const override;

 private:
  // Loads the file, replaces what is to be replaced and saves it.
  void ReplaceInFile(const WalkedFile& file, TreeWalk& walk);
  files::FileAsLoaded Load(const WalkedFile& file, TreeWalk& walk);
  void ReplaceOccurrences(TreeWalk& walk);
  // Whether the occurrence now selected is to be replaced; asks where the
  // user wants to be asked.
  bool DecideOccurrence(TreeWalk& walk);
  void NoteUnheldReplacement(const WalkedFile& file, TreeWalk& walk, const files::FileAsLoaded& loaded);
  void SaveReplaced(const WalkedFile& file, TreeWalk& walk, const files::FileAsLoaded& loaded);
  undo::UndoRecord& Record();

  RunHost& host_;
  RunCounters& counters_;
  Matcher& matcher_;
  const files::SaveSeams* const seams_;
  bool stopped_ = false;
  bool replaceRestOfFile_ = false;
  std::optional<undo::UndoRecord> record_;  // opened at the run's first save
};

}  // namespace run
