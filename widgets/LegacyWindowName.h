#pragma once
// Older window managers, task bars and tools (xdotool, xprop) read a
// window's title from WM_NAME, in X's compound text. The toolkit writes
// that property through the C library's locale, which garbles the title
// under any locale that is not UTF-8; this writes it from the title itself.

#include <optional>
#include <string>

class QString;

namespace widgets {

// The title as compound text (ISO 2022: ASCII, Latin-1, JIS X 0208 and
// JIS X 0201 katakana); nullopt when a character has no place in those.
std::optional<std::string> CompoundText(const QString& title);

// From now on every top-level window of the program on an X display gets
// WM_NAME from its title, at each showing and each change of title. Any
// later call does nothing; elsewhere than on X nothing happens.
void KeepLegacyWindowNames();

}  // namespace widgets
