#include "files/PreparedText.h"

#include <utility>

#include "base/Checksum.h"

namespace platform {

PreparedText PrepareText(std::string bytes, CodePage cp) {
  PreparedText made;
  made.lineBreaks = LineBreakStyleOf(bytes);
  made.size = bytes.size();
  made.checksum = ChecksumOf(bytes);
  made.text = NormaliseLineBreaks(std::move(bytes), cp);
  return made;
}

}  // namespace platform
