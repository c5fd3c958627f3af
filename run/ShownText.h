#pragma once
// A piece of a file's text as the listing shows it, in the code page it
// is shown in whatever the file's: every character that code page holds as
// itself, and nothing that could break a line or steer a terminal.

#include "text/CodePage.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace run {

// Appends text (in cp) to out, in the code page shownIn: a CR LF as "↓"; other C0 controls but tab
// in caret notation ("^M"); the C1 controls, those of bidirectional text
// and characters shownIn cannot hold as "\uXXXX"; bytes
// that are no character of cp as "\xXX".
void AppendShown(std::string& out, std::string_view text, text::CodePage cp, text::CodePage shownIn);

// The number of characters of text in cp (a byte that is no character
// counts as one).
std::size_t CharacterCount(std::string_view text, text::CodePage cp);
// The offset of the character `count` characters into text (its size when
// text has no more).
std::size_t CharacterOffset(std::string_view text, std::size_t count, text::CodePage cp);

}  // namespace run
