#include "run/ShownText.h"

#include "text/HiddenControls.h"
#include "text/TextCodec.h"

namespace run {

using text::CodePage;

void AppendShown(std::string& out, std::string_view text, CodePage cp) {
  const CodePage shownIn = text::SystemCodePage();
  for (std::size_t at = 0; at < text.size();) {
    const text::TextCharacter character = text::CharacterIn(text, at, cp);
    const std::string_view piece = text.substr(at, character.length);
    at += piece.size();
    const char32_t c = character.code;
    if (!character.decoded) {
      for (const char b : piece) out += text::ByteEscape(static_cast<unsigned char>(b));
    } else if (c == '\r' && at < text.size() && text[at] == '\n') {
      out += text::Ansi("↓");
      ++at;
    } else if (c < 0x20 && c != '\t') {
      out += '^';
      out += static_cast<char>(c + 0x40);
    } else if (c == 0x7F) {
      out += "^?";
    } else if (text::IsHiddenControl(c)) {
      out += text::UnicodeEscape(c);
    } else if (cp == shownIn) {
      out += piece;
    } else if (const auto held = text::Transcode(piece, cp, shownIn)) {
      out += *held;
    } else {
      out += text::UnicodeEscape(c);
    }
  }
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
