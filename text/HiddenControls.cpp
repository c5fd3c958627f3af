#include "text/HiddenControls.h"

#include "base/Utf8.h"
#include "text/MultiByteCharacter.h"

#include <cstdio>

using namespace base;

namespace text {

namespace {

// Where the tables have no character, code page 932 reads on from the next
// byte and EUC-JP from behind the bytes its form tells, as the decoders do.
template <CodePage kCodePage>
TextCharacter FromTables(std::string_view text, std::size_t at) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const MultiByteCharacter found = CharacterAt<kCodePage>(TablesOf<kCodePage>(), bytes, at, text.size());
  if (found.c == kNoChar) return {0, kCodePage == CodePage::EucJp ? found.length : 1, false};
  return {found.c, found.length, true};
}

}  // namespace

bool IsHiddenControl(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

std::string UnicodeEscape(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(c));
  return text;
}

std::string ByteEscape(unsigned char b) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02X", b);
  return text;
}

TextCharacter CharacterIn(std::string_view text, std::size_t at, CodePage cp) {
  switch (cp) {
    case CodePage::Cp932: return FromTables<CodePage::Cp932>(text, at);
    case CodePage::EucJp: return FromTables<CodePage::EucJp>(text, at);
    case CodePage::Utf8: break;
  }
  const std::size_t length = Utf8SequenceLength(text, at);
  if (length == 0) return {0, 1, false};
  return {Utf8CodePoint(text, at, length), length, true};
}

}  // namespace text
