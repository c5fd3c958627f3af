#pragma once
// A file's unified diff, from its bytes as they stand to the bytes a run
// writes: each file's own encoding, byte-order mark and line breaks, so
// that `git apply` and `patch -p1` in the chosen folder make the file what
// the run would make it.

#include "run/ChangedLines.h"
#include "text/FileEncoding.h"
#include "text/LineBreaks.h"

#include <string>
#include <string_view>
#include <vector>

namespace run {

// The file as the listing read it and as its replacements left its text.
struct FileBeforeAndAfter {
  std::string_view bytes;  // the file's bytes as read
  text::FileEncoding encoding = text::FileEncoding::Utf8;
  text::LineBreakStyle lineBreaks = text::LineBreakStyle::CrLf;
  std::string_view textBefore;  // the text as the load made it (CR LF breaks)
  std::string_view textAfter;   // the same after the replacements
  const std::vector<Edit>* edits = nullptr;
};

// "--- a/path", "+++ b/path" and the hunks, three lines of context each
// side. path: relative to the chosen folder (UTF-8), quoted as git quotes
// a name that holds a control character, '"' or '\'.
std::string UnifiedDiff(const std::string& path, const FileBeforeAndAfter& file);

}  // namespace run
