#pragma once
// Text in the system code page <-> Qt strings, for showing and editing;
// the conversion itself is TextCodec's.

#include <QString>

#include "text/TextCodec.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace widgets {

// Code-page bytes as text; every undecodable byte becomes kPlaceholder.
QString DecodeText(std::string_view bytes);
QString DecodeText(std::string_view bytes, text::CodePage cp);

// As DecodeText, and offsets[i] is the byte offset (within bytes) of the
// character that text[i] belongs to (both units of a surrogate pair get the
// same offset). Replaces the contents of text and offsets.
void DecodeWithOffsets(std::string_view bytes, QString& text, std::vector<std::uint32_t>& offsets, text::CodePage cp);

// Text as code-page bytes; nullopt when a character cannot be held by the
// code page, is a lone surrogate, or is NUL.
std::optional<std::string> EncodeText(const QString& text);
std::optional<std::string> EncodeText(const QString& text, text::CodePage cp);

// File names are UTF-8 whatever the code page.
// The program's own UTF-8 text (UI texts, file names) for display.
QString FromUtf8(std::string_view utf8);
QString DecodeFileName(std::string_view utf8);
std::string EncodeFileName(const QString& name);

}  // namespace widgets
