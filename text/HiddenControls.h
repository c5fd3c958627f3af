#pragma once
// The characters that show nothing of their own but steer what follows:
// the C1 controls (a terminal takes U+009B for CSI) and the controls of
// bidirectional text ("bidi" U+202E "txt.exe" shows as "bidiexe.txt").
// Lines for the terminal and the working buffer write them as "\uXXXX",
// and a byte that is no character at all as "\xXX".

#include <cstddef>
#include <string>
#include <string_view>

#include "text/CodePage.h"

namespace text {

// U+0080-U+009F, the marks U+200E, U+200F and U+061C, the embeddings and
// overrides U+202A-U+202E and the isolates U+2066-U+2069.
bool IsHiddenControl(char32_t c);

// "\u" and the character's four hex digits (more above U+FFFF).
std::string UnicodeEscape(char32_t c);
// "\x" and the byte's two hex digits.
std::string ByteEscape(unsigned char b);

// One character of text in a code page.
struct TextCharacter {
  char32_t code;       // the character, when decoded
  std::size_t length;  // the bytes it takes, or those read as one that decode to none
  bool decoded;
};

// The character that starts at text[at] (at < text.size()) in cp.
TextCharacter CharacterIn(std::string_view text, std::size_t at, CodePage cp);

}  // namespace text
