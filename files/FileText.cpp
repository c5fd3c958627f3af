/*
 * Measures the raw bytes before their line breaks are rewritten, because the rewrite takes the
 * string over.
 */
#include "files/FileText.h"

#include <utility>

#include "base/Checksum.h"

namespace platform {

FileText MakeFileText(std::string bytes, CodePage cp) {
  FileText made;
  made.lineBreaks = LineBreakStyleOf(bytes);
  made.size = bytes.size();
  made.checksum = ChecksumOf(bytes);
  made.text = NormaliseLineBreaks(std::move(bytes), cp);
  return made;
}

}  // namespace platform
