#pragma once
// The replacement run: the Execute command's driver with its guard and
// counters, the directory walk and the file step. It speaks bytes and
// flags; everything it needs of the window comes through the RunHost.

#include "platform/DirectoryEnum.h"
#include "run/FilesSeen.h"
#include "run/RunHost.h"
#include "run/RunListing.h"

#include <cstdint>
#include <string>

namespace run {

// The five counts the summary reports; zero at the start of every run.
struct RunCounters {
  std::int32_t DirCount = 0;      // directories entered
  std::int32_t FileCount = 0;     // files the file step began work on
  std::int32_t RewriteCount = 0;  // files written back
  std::int32_t ReplaceCount = 0;  // occurrences replaced
  std::int32_t SkipCount = 0;     // occurrences passed over
  bool operator==(const RunCounters&) const = default;
};

class Replacement {
 public:
  explicit Replacement(RunHost& host) : host_(host) {}
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // The Execute command: refuses while a run is under way; otherwise walks
  // the tree from the directory text and ends with the summary. A failure
  // ends the run (commands enabled again, not busy) and leaves through here.
  void Execute();
  // The listing command: walks exactly as Execute would, but never asks,
  // replaces or writes; ends with the list of what a run would do and the
  // summary such a run without confirmation would write.
  void List();

  // The walk: the entries of Dir matching Wildcard, then the subfolders.
  void ReplaceDir(std::string Dir, std::string Wildcard);
  // The file step for the entry the walk listed at Path.
  void ReplaceFile(const std::string& Path, const platform::DirEntry& entry);
  // The listing's file step: counts what ReplaceFile would replace.
  void ListFile(const std::string& Path, const platform::DirEntry& entry);

  // The counts of the current run, or of the last one.
  const RunCounters& Counters() const { return counters_; }

 private:
  enum class Mode { Replace, List };

  bool Stopped() { return host_.Flag(ConfirmButton::Stop) != 0; }
  void Walk(Mode mode);
  void FileStep(const std::string& Path, const platform::DirEntry& entry);
  bool AcceptedForFileStep(const platform::DirEntry& entry) const;
  void ReplaceOccurrences(std::size_t found);
  void WriteSummary();
  void AppendSummary();

  RunHost& host_;
  Mode mode_ = Mode::Replace;
  std::string directory_;  // the directory text of the walk under way
  RunCounters counters_;
  RunListing listing_;
  FilesSeen filesSeen_;
};

}  // namespace run
