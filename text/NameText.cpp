/*
 * Builds a printable copy of a UTF-8 name in one pass, taking a whole character or a single bad
 * byte at each step. ASCII controls and the backslash are escaped before any decoding; what then
 * decodes is either escaped as a hidden control or converted to the code page.
 */
#include "text/NameText.h"

#include "base/Utf8.h"
#include "text/CodePage.h"
#include "text/HiddenControls.h"
#include "text/TextCodec.h"

using namespace base;

namespace text {

namespace {

std::string Escaped(unsigned char c) {
  switch (c) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case '\\': return "\\\\";
    default: break;
  }
  return ByteEscape(c);
}

std::string Placeholder(CodePage cp) { return cp == CodePage::Cp932 ? std::string("\x81\xAC") : "\xEF\xBF\xBD"; }

// One well-formed UTF-8 character as bytes of cp.
std::string CharacterAsText(std::string_view character, CodePage cp) {
  if (cp == CodePage::Utf8) return std::string(character);
  auto bytes = EncodeUtf8(character, cp);
  return bytes ? *bytes : Placeholder(cp);
}

}  // namespace

std::string FileNameAsText(std::string_view name, CodePage cp) {
  std::string text;
  text.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    // Escaping the backslash too keeps a name with a real newline (shown as \n) apart from one
    // spelt with a backslash and an n (shown as \\n).
    if (c < 0x20 || c == 0x7F || c == '\\') {
      text += Escaped(c);
      ++i;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(name, i);
    if (length == 0) {
      text += Placeholder(cp);
      // Only one byte is passed over, so a valid character right behind a bad byte is still read;
      // the bytes FF 41 give a placeholder and then A.
      ++i;
      continue;
    }
    const char32_t character = Utf8CodePoint(name, i, length);
    text += IsHiddenControl(character) ? UnicodeEscape(character) : CharacterAsText(name.substr(i, length), cp);
    i += length;
  }
  return text;
}

}  // namespace text
