#pragma once
// What a run or a listing could not do: a folder it could not search, a
// file it could not read, a file left as it was because its encoding
// cannot hold the replacement. The five counts stay as they are; these
// are named after them, so that no run reports success for work it
// skipped.

#include "base/Failure.h"
#include "text/CodePage.h"

#include <string>
#include <vector>

namespace text {
class TextBuffer;
}

namespace run {

enum class OmissionKind {
  FolderMissing,       // the folder does not exist
  NotAFolder,          // the path names something else
  FolderAccessDenied,  // the folder may not be listed or entered
  TooManyOpenFiles,    // the process had no descriptor left for it
  FolderUnreadable,    // listing it failed otherwise, or part way
  FolderChanged,       // it is no longer the folder listed
  FolderLoop,          // it is one of the folders above it
  FileUnreadable,      // a file the listing could not read
  FileTooLarge,        // a file the listing could not load whole
  NotHeld,             // the file's encoding cannot hold the replacement
};

struct Omission {
  OmissionKind kind;
  std::string path;      // as the user reads it (UTF-8 file names)
  base::Cause cause;  // the call that failed, where one did
  std::string encoding;   // NotHeld: the file's encoding
  std::string character;  // NotHeld: the first character it cannot hold (UTF-8)
};

using Omissions = std::vector<Omission>;

// The kind of a folder that could not be opened, from the errno of the
// call that refused it (0: not the folder listed).
OmissionKind FolderOmissionKind(int error);

// The omission as one line of the code page cp, its path shown as a file
// name is (controls escaped): for the working buffer and for standard
// error alike.
std::string OmissionText(const Omission& omission, text::CodePage cp);

// The lines after the summary: an empty line, then one per omission;
// nothing when there is none.
void AppendOmissions(text::TextBuffer& buffer, const Omissions& omissions);

}  // namespace run
