#pragma once
// The bytes a save writes: the buffer's two pieces in the file's line-break
// style, handed to the file system piece by piece, never copied whole.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "files/FileIo.h"
#include "text/CodePage.h"
#include "text/LineBreaks.h"

namespace files {

struct ContentChecksums {
  std::uint64_t whole = 0;
  std::vector<std::uint64_t> blocks;  // one per 4 KiB block
};

class SavedContent {
 public:
  SavedContent(std::string_view front, std::string_view back, text::LineBreakStyle style, text::CodePage cp)
      : front_(front), back_(back), style_(style), cp_(cp) {}

  // The number of bytes written (one pass over the text for Lf).
  off_t Size() const;
  // Computed once: the record and the save both ask.
  ContentChecksums Checksums() const;
  // Writes the whole content from offset 0, each write call but the last
  // ending on a 4 KiB boundary; Short with errno set when the file system
  // takes less.
  WriteOutcome WriteTo(int fd) const;

 private:
  template <class OnPiece>
  void ForEachPiece(OnPiece onPiece) const {
    text::ForEachSavedPiece(front_, back_, style_, cp_, onPiece);
  }

  std::string_view front_, back_;
  text::LineBreakStyle style_;
  text::CodePage cp_;
  mutable std::optional<ContentChecksums> checksums_;
};

}  // namespace files
