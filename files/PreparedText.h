#pragma once
// A file's bytes made ready for the buffer, with what the load finds out
// about them. Pure work on bytes: it may be done on any thread.

#include <cstddef>
#include <cstdint>
#include <string>

#include "text/CodePage.h"
#include "text/FileEncoding.h"
#include "text/LineBreaks.h"

namespace files {

// Bytes made ready for the buffer: a file read by a load or ahead of it.
struct PreparedText {
  std::string text;  // with CR LF line breaks, in BufferCodePage(encoding)
  text::FileEncoding encoding = text::FileEncoding::Utf8;
  // Lf when the bytes held no CR: the file is written back with LF breaks.
  text::LineBreakStyle lineBreaks = text::LineBreakStyle::CrLf;
  // Size and ChecksumOf the bytes as read, before any change.
  std::size_t size = 0;
  std::uint64_t checksum = 0;
};

// The bytes in the encoding the reading decides; UTF-16 made UTF-8.
PreparedText PrepareText(std::string bytes, text::TextReading reading);

}  // namespace files
