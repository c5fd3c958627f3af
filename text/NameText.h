#pragma once
// A file name (UTF-8 bytes) as text of a code page, for lines
// the program writes into the working buffer: every character shows,
// whatever the code page can hold, and nothing in a name can break a line.

#include <string>
#include <string_view>

#include "text/CodePage.h"

namespace text {

// Control characters are escaped ("\n", "\r", "\t", "\\xHH" for the rest,
// and the backslash itself as "\\\\"), so one name stays on one line; the
// C1 controls and those of bidirectional text (HiddenControls.h) as
// "\\uXXXX", so that the name shows as it is spelt. A character the code
// page cannot hold, and a byte that is no UTF-8, shows as a placeholder:
// "〓" in code page 932, U+FFFD in UTF-8.
std::string FileNameAsText(std::string_view utf8Name, CodePage cp);

}  // namespace text
