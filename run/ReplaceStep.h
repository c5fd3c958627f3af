#pragma once
// The replacement's file step: loads one file into the working buffer,
// selects each occurrence in turn, lets the user decide where asked, and
// writes the file back when its text changed, recording the old file for
// the undo first.

#include "run/FileStep.h"
#include "run/PrefilterUse.h"
#include "run/RunCounters.h"
#include "undo/UndoRecord.h"

#include <cstddef>
#include <optional>

namespace files {
struct FileAsLoaded;
struct SaveSeams;
}

namespace text {
class RawNeedles;
}

namespace run {

class Matcher;
class RunHost;

class ReplaceStep : public FileStep {
 public:
  // seams: the tests' hooks in each save, none in the program.
  ReplaceStep(RunHost& host, RunCounters& counters, Matcher& matcher, PrefilterUse prefilter,
              const files::SaveSeams* seams)
      : host_(host), counters_(counters), matcher_(matcher), prefilter_(prefilter), seams_(seams) {}

  void Visit(const WalkedFile& file, TreeWalk& walk) override;
  bool Stopped() const override;
  std::shared_ptr<const text::RawNeedles> Needles() override;

 private:
  // Loads the file, replaces what is to be replaced and saves it.
  void ReplaceInFile(const WalkedFile& file, TreeWalk& walk);
  // Loads the file into the buffer; none where its bytes show that it
  // holds no occurrence.
  std::optional<files::FileAsLoaded> Load(const WalkedFile& file, TreeWalk& walk);
  // Whether a text of `size` bytes as read surely fits the buffer once
  // made ready: only such a file is passed over, a load refuses the others.
  bool SurelyFits(std::size_t size);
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
  const PrefilterUse prefilter_;
  const files::SaveSeams* const seams_;
  bool stopped_ = false;
  bool replaceRestOfFile_ = false;
  std::optional<undo::UndoRecord> record_;  // opened at the run's first save
};

}  // namespace run
