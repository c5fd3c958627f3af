#pragma once
// Text in the code page in force <-> UTF-16, without any toolkit: the
// views decode through it, the run encodes its own lines through it.
//
// Bytes that do not decode are never lost: each one becomes one visible
// placeholder (U+FFFD) that maps back to exactly that byte, and text that
// the code page cannot hold is refused rather than turned into "?".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Shown for each byte that does not decode in the code page in force.
inline constexpr char16_t kPlaceholder = u'\uFFFD';

// Decodes bytes into out, which has room for bytes.size() units (never
// more are needed); every undecodable byte becomes kPlaceholder. Returns
// the number of units written.
std::size_t DecodeToUtf16(std::string_view bytes, char16_t* out);
// The same, and offsets[i] (room for bytes.size()) is the byte offset of
// the character that out[i] belongs to (both units of a surrogate pair get
// the same offset).
std::size_t DecodeToUtf16(std::string_view bytes, char16_t* out, std::uint32_t* offsets);

// Text as code-page bytes; nullopt when a character cannot be held by the
// code page, is a lone surrogate, or is NUL.
std::optional<std::string> EncodeUtf16(std::u16string_view text);
// The same for UTF-8 text; nullopt also where it is no well-formed UTF-8.
std::optional<std::string> EncodeUtf8(std::string_view utf8);

// Ansi(), declared with the code page, is made here too.

}  // namespace platform
