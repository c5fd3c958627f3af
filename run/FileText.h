#pragma once
// The texts the user typed once (in the system's code page) as one file's
// text holds them, and the caption that names a file and its encoding.

#include "text/CodePage.h"
#include "text/FileEncoding.h"

#include <optional>
#include <string>

namespace run {

// The text typed in the system's code page `typedIn`, in the code page of
// a file's text; nothing when that code page cannot hold one of its
// characters.
std::optional<std::string> InTextCodePage(const std::string& typed, text::CodePage typedIn, text::CodePage text);

// The encoding's name where it is not the system's plain code page
// `system`: "Shift_JIS", "UTF-16LE"; empty otherwise.
std::string ShownEncodingName(text::FileEncoding encoding, text::CodePage system);

// The path, with "　［Shift_JIS］" behind it where the encoding is shown.
std::string TargetCaption(const std::string& path, text::FileEncoding encoding, text::CodePage system);

}  // namespace run
