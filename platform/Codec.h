#pragma once
// Text in the system code page <-> Qt strings, for showing and editing.
//
// Bytes that do not decode are never lost: each one becomes one visible
// placeholder (U+FFFD) that maps back to exactly that byte, and text that
// the code page cannot hold is refused rather than turned into "?".

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Shown for each byte that does not decode in the code page in force.
inline constexpr char16_t kPlaceholder = u'\uFFFD';

// Code-page bytes as text; every undecodable byte becomes kPlaceholder.
QString DecodeText(std::string_view bytes);

// As DecodeText, and offsets[i] is the byte offset (within bytes) of the
// character that text[i] belongs to (both units of a surrogate pair get the
// same offset). Replaces the contents of text and offsets.
void DecodeWithOffsets(std::string_view bytes, QString& text, std::vector<std::uint32_t>& offsets);

// Text as code-page bytes; nullopt when a character cannot be held by the
// code page, is a lone surrogate, or is NUL.
std::optional<std::string> EncodeText(const QString& text);

// File names are UTF-8 whatever the code page.
// The program's own UTF-8 text (UI texts, file names) for display.
QString FromUtf8(std::string_view utf8);
QString DecodeFileName(std::string_view utf8);
std::string EncodeFileName(const QString& name);

}  // namespace platform
