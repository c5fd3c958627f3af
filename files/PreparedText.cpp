#include "files/PreparedText.h"

#include <utility>

#include "base/Checksum.h"

using namespace base;
using namespace text;

namespace files {

PreparedText PrepareText(std::string bytes, TextReading reading) {
  PreparedText made;
  made.encoding = EncodingFor(bytes, reading);
  made.size = bytes.size();
  made.checksum = ChecksumOf(bytes);
  if (IsTranscoded(made.encoding)) {
    std::string utf8;
    Utf16ToUtf8(bytes, made.encoding, utf8);  // the detection saw that it is whole
    bytes = std::move(utf8);
  }
  // The mark is no text: no search sees it, the save puts it back. Made
  // UTF-8, a UTF-16 mark is U+FEFF, three bytes.
  bytes.erase(0, IsTranscoded(made.encoding) ? 3 : ByteOrderMark(made.encoding).size());
  made.lineBreaks = LineBreakStyleOf(bytes);
  made.text = NormaliseLineBreaks(std::move(bytes), BufferCodePage(made.encoding));
  return made;
}

}  // namespace files
