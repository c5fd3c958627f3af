#pragma once
// A file's bytes made ready for the buffer, with what the load finds out
// about them. Pure work on bytes: it may be done on any thread.

#include <cstddef>
#include <cstdint>
#include <string>

#include "text/CodePage.h"
#include "text/LineBreaks.h"

namespace platform {

struct FileText {
  std::string text;  // with CR LF line breaks
  // Lf when the bytes held no CR: the file is written back with LF breaks.
  LineBreakStyle lineBreaks = LineBreakStyle::CrLf;
  // Size and ChecksumOf the bytes as read, before any change.
  std::size_t size = 0;
  std::uint64_t checksum = 0;
};

FileText MakeFileText(std::string bytes, CodePage cp);

}  // namespace platform
