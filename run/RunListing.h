#pragma once
// What a listing run found, file by file, and its lines in the working
// buffer: the files a run would rewrite with their numbers of occurrences,
// the files a run would stop at and why, the files it would pass over.

#include "run/ChangedLines.h"
#include "text/CodePage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace text {
class TextBuffer;
}

namespace run {

// What a listing noted of one file beyond its count: the lines the run
// changes, in the code page its text is held in, or the file's unified
// diff (bytes as they stand in the file), as the listing was asked.
struct FileChanges {
  text::CodePage codePage = text::CodePage::Utf8;
  ChangedLinesList lines;
  std::string diff;
};

// Whether the listing's text shows the changed lines under each file.
enum class LinesShown { UnderEachFile, None };

// Why a run would stop at a file.
enum class StopReason { MayNotBeWritten, OverCapacity, CannotOpen, LeftoverBackup };

class RunListing {
 public:
  void Clear();
  // Paths are file names (UTF-8) relative to the chosen folder.
  // encoding: the name of the file's encoding where it is shown, or empty.
  void AddOccurrences(std::string path, std::int64_t count, std::string encoding = {}, FileChanges changes = {});
  void AddStop(std::string path, StopReason why);
  void AddPassedOver(std::string path);  // holds a NUL: never searched
  // The file's encoding cannot hold the search or the replacement text.
  void AddNotHeld(std::string path, std::string encoding);

  // Appends one line per file, in the order above, each kind in the order
  // the walk met the files.
  void AppendTo(text::TextBuffer& buffer, LinesShown lines = LinesShown::None) const;

  struct Found {
    std::string path;
    std::int64_t count;
    std::string encoding;
    FileChanges changes;
  };
  // The files a run would rewrite, in the order the walk met them.
  const std::vector<Found>& FoundFiles() const { return found_; }

 private:
  struct NotHeld {
    std::string path;
    std::string encoding;
  };
  struct Stop {
    std::string path;
    StopReason why;
  };
  std::vector<Found> found_;
  std::vector<Stop> stops_;
  std::vector<std::string> passedOver_;
  std::vector<NotHeld> notHeld_;
};

}  // namespace run
