#pragma once
// Text in a code page (by default the one in force) <-> UTF-16, without any toolkit: the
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

#include "text/CodePage.h"

namespace text {

// Shown for each byte that does not decode in the code page.
inline constexpr char16_t kPlaceholder = u'\uFFFD';

// Decodes bytes of cp into out, which has room for bytes.size() units
// (never more are needed); every undecodable byte becomes kPlaceholder.
// Returns the number of units written.
std::size_t DecodeToUtf16(std::string_view bytes, char16_t* out, CodePage cp);
// The same, and offsets[i] (room for bytes.size()) is the byte offset of
// the character that out[i] belongs to (both units of a surrogate pair get
// the same offset).
std::size_t DecodeToUtf16(std::string_view bytes, char16_t* out, std::uint32_t* offsets, CodePage cp);

// Text as bytes of cp; nullopt when a character cannot be held by the
// code page, is a lone surrogate, or is NUL.
std::optional<std::string> EncodeUtf16(std::u16string_view text, CodePage cp);
// The same for UTF-8 text; nullopt also where it is no well-formed UTF-8.
std::optional<std::string> EncodeUtf8(std::string_view utf8, CodePage cp);

// Text in `from` as the same characters in `to`; nullopt when a byte does
// not decode in `from` or a character has no place in `to`.
std::optional<std::string> Transcode(std::string_view bytes, CodePage from, CodePage to);

// The first character of UTF-8 text that `to` cannot hold, as UTF-8;
// empty where it holds them all.
std::string FirstUnheldCharacter(std::string_view utf8, CodePage to);

// Appends the one character c as bytes of cp, as EncodeUtf16 would encode
// it alone; false, appending nothing, where it would refuse it.
bool AppendEncoded(std::string& out, char32_t c, CodePage cp);

// Well-formed UTF-16 as UTF-8; nullopt for a lone surrogate or NUL.
std::optional<std::string> Utf8FromUtf16(std::u16string_view text);

// Ansi(), declared with the code page, is made here too.

}  // namespace text
