#pragma once
// A file's bytes made ready for the buffer, with what the load finds out
// about them. Pure work on bytes: it may be done on any thread.

#include <cstddef>
#include <cstdint>
#include <string>

#include "text/CodePage.h"
#include "text/LineBreaks.h"

namespace platform {

// Bytes made ready for the buffer: a file read by a load or ahead of it.
struct PreparedText {
  std::string text;  // with CR LF line breaks
  // Lf when the bytes held no CR: the file is written back with LF breaks.
  LineBreakStyle lineBreaks = LineBreakStyle::CrLf;
  // Size and ChecksumOf the bytes as read, before any change.
  std::size_t size = 0;
  std::uint64_t checksum = 0;
};

PreparedText PrepareText(std::string bytes, CodePage cp);

}  // namespace platform
