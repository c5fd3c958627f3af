#include "run/ShownText.h"

#include "text/HiddenControls.h"
#include "text/MultiByteCharacter.h"
#include "text/TextCodec.h"

#include <cstdint>
#include <cstring>

namespace run {

using text::CodePage;

namespace {

bool IsPrintableAscii(char byte) { return byte >= 0x20 && byte < 0x7F; }

// One character that shows as itself, from another code page: a byte
// placeholder is no character of its own there, so it shows escaped, as
// does a character that code page cannot hold.
void AppendCharacter(std::string& out, char32_t c, CodePage shownIn) {
  if (c == text::kPlaceholder || !text::AppendEncoded(out, c, shownIn)) out += text::UnicodeEscape(c);
}

// The mark shown in place of a CR LF, made once for each code page it is
// shown in (and only for those: each makes that code page's tables).
const std::string& LineBreakMark(CodePage shownIn) {
  switch (shownIn) {
    case CodePage::Cp932: {
      static const std::string mark = text::Ansi("↓", CodePage::Cp932);
      return mark;
    }
    case CodePage::EucJp: {
      static const std::string mark = text::Ansi("↓", CodePage::EucJp);
      return mark;
    }
    case CodePage::Utf8: break;
  }
  static const std::string mark = text::Ansi("↓", CodePage::Utf8);
  return mark;
}

// Where the run of printable ASCII that starts at `at` ends: eight bytes
// at a time while none of them is below 0x20 or above 0x7E.
std::size_t PrintableAsciiEnd(std::string_view text, std::size_t at) {
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  for (std::uint64_t word; at + 8 <= text.size(); at += 8) {
    std::memcpy(&word, text.data() + at, 8);
    const std::uint64_t below = (word - kOnes * 0x20) & ~word & kHigh;
    const std::uint64_t above = ((word + kOnes) | word) & kHigh;
    if (below | above) break;
  }
  while (at < text.size() && IsPrintableAscii(text[at])) ++at;
  return at;
}

// The common case of Japanese text in Shift-JIS shown in UTF-8: a
// character of the tables at or above U+3000, where no control and no
// hidden character lies, written straight as its three UTF-8 bytes. The
// bytes it takes, or 0 where the character at `at` is not that case.
std::size_t AppendWideFromCp932(std::string& out, const text::Cp932Tables& tables, std::string_view text,
                                std::size_t at) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const text::MultiByteCharacter found = text::CharacterAt<CodePage::Cp932>(tables, s, at, text.size());
  const char16_t c = found.c;
  if (c == text::kNoChar || c < 0x3000 || c == text::kPlaceholder) return 0;
  const char bytes[3] = {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                         static_cast<char>(0x80 | (c & 0x3F))};
  out.append(bytes, 3);
  return found.length;
}

}  // namespace

// One pass, each character decoded once: in the same code page the
// characters that show as themselves are copied in runs; from another,
// each is encoded on the spot.
void AppendShown(std::string& out, std::string_view text, CodePage cp, CodePage shownIn) {
  const bool same = cp == shownIn;
  const text::Cp932Tables* fromCp932 =
      cp == CodePage::Cp932 && shownIn == CodePage::Utf8 ? &text::Cp932() : nullptr;
  std::size_t held = 0;  // where the characters not yet copied begin (same code page)
  for (std::size_t at = 0; at < text.size();) {
    if (IsPrintableAscii(text[at])) {  // ASCII is itself in every code page
      const std::size_t from = at;
      at = PrintableAsciiEnd(text, at);
      if (!same) out.append(text, from, at - from);
      continue;
    }
    if (fromCp932) {
      if (const std::size_t taken = AppendWideFromCp932(out, *fromCp932, text, at)) {
        at += taken;
        continue;
      }
    }
    const text::TextCharacter character = text::CharacterIn(text, at, cp);
    const char32_t c = character.code;
    const bool itself = character.decoded && (c >= 0x20 || c == '\t') && c != 0x7F && !text::IsHiddenControl(c);
    if (itself) {
      if (!same) AppendCharacter(out, c, shownIn);
      at += character.length;
      continue;
    }
    if (same) out.append(text, held, at - held);
    const std::string_view piece = text.substr(at, character.length);
    at += piece.size();
    if (!character.decoded) {
      for (const char byte : piece) out += text::ByteEscape(static_cast<unsigned char>(byte));
    } else if (c == '\r' && at < text.size() && text[at] == '\n') {
      out += LineBreakMark(shownIn);
      ++at;
    } else if (c < 0x20) {
      out += '^';
      out += static_cast<char>(c + 0x40);
    } else if (c == 0x7F) {
      out += "^?";
    } else {
      out += text::UnicodeEscape(c);
    }
    held = at;
  }
  if (same) out.append(text, held);
}

namespace {

// A byte below 0x80 where a character starts is that one character in
// every code page: only the bytes above are read through the tables.
std::size_t CharacterLength(std::string_view text, std::size_t at, CodePage cp) {
  return static_cast<unsigned char>(text[at]) < 0x80 ? 1 : text::CharacterIn(text, at, cp).length;
}

}  // namespace

std::size_t CharacterCount(std::string_view text, CodePage cp) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) at += CharacterLength(text, at, cp);
  return count;
}

std::size_t CharacterOffset(std::string_view text, std::size_t count, CodePage cp) {
  std::size_t at = 0;
  for (; at < text.size() && count > 0; --count) at += CharacterLength(text, at, cp);
  return at;
}

}  // namespace run
