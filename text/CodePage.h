#pragma once
// The system's 8-bit code page: which bytes lead a double-byte character,
// and the byte-level path helpers that depend on it.
//
// Text (file contents, search and replacement strings, the buffer) is in
// this code page; file names are UTF-8 bytes whatever the code page.

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// The system's code page is Cp932 or Utf8; a file's text may also be in
// EucJp, whose characters beyond ASCII are all bytes of 0x80 and above.
enum class CodePage { Cp932, Utf8, EucJp };

// The code page named by the locale (LC_ALL, LC_CTYPE, LANG: first non-empty).
CodePage CodePageFromEnvironment();
// The code page that a locale name such as "ja_JP.SJIS" selects.
CodePage CodePageFromLocaleName(std::string_view locale);

// The front ends' reading of the environment: the code page named there,
// read on first use (tests switch it with SetSystemCodePage). The front
// ends read it and hand it in; no code of the core calls it (the build
// checks), so the core works in whatever code page it is handed.
CodePage SystemCodePage();
void SetSystemCodePage(CodePage cp);

// Lead byte of a double-byte character of cp (932: 0x81-0x9F and
// 0xE0-0xFC; UTF-8 and EUC-JP: none, since there no byte of a character
// can be taken for another one).
bool IsLeadByte(unsigned char b, CodePage cp);

// The number of lead bytes of cp directly in front of s[i], counting back
// no further than s[floor]. The one home of the double-byte rule: s[i] is
// the second byte of a double-byte character exactly when the run in front
// of it (counted back to a known character start, or to the text's start)
// has odd length.
std::size_t LeadRunBefore(std::string_view s, std::size_t i, CodePage cp, std::size_t floor = 0);

// True when s[i] is the second byte of a double-byte character of cp: the
// run of lead bytes directly in front of it has odd length.
bool IsSecondByte(std::string_view s, std::size_t i, CodePage cp);

// Scanning from the end, the position of the last byte of s that is one of
// delimiters and not the second byte of a double-byte character of cp;
// npos when there is none.
std::size_t LastDelimiter(std::string_view delimiters, std::string_view s, CodePage cp);

// Paths are file names, UTF-8 whatever the code page, where no byte of a
// character can be mistaken for "/" or ".".
// The directory part of a path: up to and including its last "/".
std::string ExtractFilePath(std::string_view path);
// The extension: from the last "." behind the last "/", else empty.
std::string ExtractFileExt(std::string_view path);
// The path with its extension replaced by ext (appended when it has none).
std::string ChangeFileExt(std::string_view path, std::string_view ext);

// A UI constant (UTF-8 in the source) as bytes of cp, through the one
// encoder the edits use (TextCodec). A constant that the code page cannot
// hold is a programming error: std::logic_error.
std::string Ansi(std::string_view utf8, CodePage cp);

}  // namespace text
