#include "run/ShownText.h"

#include "text/HiddenControls.h"
#include "text/TextCodec.h"

namespace run {

using text::CodePage;

namespace {

// Characters of `from` that show as themselves, in one conversion: one at
// a time only where the code page in force cannot hold one of them.
void AppendHeld(std::string& out, std::string_view run, CodePage from, CodePage to) {
  if (run.empty()) return;
  if (from == to) {
    out += run;
  } else if (const auto held = text::Transcode(run, from, to)) {
    out += *held;
  } else {
    for (std::size_t at = 0; at < run.size();) {
      const text::TextCharacter character = text::CharacterIn(run, at, from);
      const auto one = text::Transcode(run.substr(at, character.length), from, to);
      out += one ? *one : text::UnicodeEscape(character.code);
      at += character.length;
    }
  }
}

}  // namespace

void AppendShown(std::string& out, std::string_view text, CodePage cp, CodePage shownIn) {
  std::size_t held = 0;  // where the characters that show as themselves begin
  for (std::size_t at = 0; at < text.size();) {
    const auto b = static_cast<unsigned char>(text[at]);
    if (b >= 0x20 && b < 0x7F) {  // ASCII is itself in every code page
      ++at;
      continue;
    }
    const text::TextCharacter character = text::CharacterIn(text, at, cp);
    const char32_t c = character.code;
    const bool itself = character.decoded && c >= 0x20 && c != 0x7F && !text::IsHiddenControl(c);
    if (itself || (c == '\t' && character.decoded)) {
      at += character.length;
      continue;
    }
    AppendHeld(out, text.substr(held, at - held), cp, shownIn);
    const std::string_view piece = text.substr(at, character.length);
    at += piece.size();
    if (!character.decoded) {
      for (const char byte : piece) out += text::ByteEscape(static_cast<unsigned char>(byte));
    } else if (c == '\r' && at < text.size() && text[at] == '\n') {
      out += text::Ansi("↓", shownIn);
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
  AppendHeld(out, text.substr(held), cp, shownIn);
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
