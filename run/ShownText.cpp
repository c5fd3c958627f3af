#include "run/ShownText.h"

#include "text/HiddenControls.h"
#include "text/TextCodec.h"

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

// The marks shown in place of a CR LF, made once per code page.
const std::string& LineBreakMark(CodePage shownIn) {
  static const std::string marks[] = {text::Ansi("↓", CodePage::Utf8), text::Ansi("↓", CodePage::Cp932),
                                      text::Ansi("↓", CodePage::EucJp)};
  switch (shownIn) {
    case CodePage::Cp932: return marks[1];
    case CodePage::EucJp: return marks[2];
    case CodePage::Utf8: break;
  }
  return marks[0];
}

}  // namespace

// One pass, each character decoded once: in the same code page the
// characters that show as themselves are copied in runs; from another,
// each is encoded on the spot.
void AppendShown(std::string& out, std::string_view text, CodePage cp, CodePage shownIn) {
  const bool same = cp == shownIn;
  std::size_t held = 0;  // where the characters not yet copied begin (same code page)
  for (std::size_t at = 0; at < text.size();) {
    if (IsPrintableAscii(text[at])) {  // ASCII is itself in every code page
      const std::size_t from = at;
      while (at < text.size() && IsPrintableAscii(text[at])) ++at;
      if (!same) out.append(text, from, at - from);
      continue;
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

std::size_t CharacterCount(std::string_view text, CodePage cp) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) at += text::CharacterIn(text, at, cp).length;
  return count;
}

std::size_t CharacterOffset(std::string_view text, std::size_t count, CodePage cp) {
  std::size_t at = 0;
  for (; at < text.size() && count > 0; --count) at += text::CharacterIn(text, at, cp).length;
  return at;
}

}  // namespace run
