/*
 * Chooses the system code page from the locale variables and answers byte-level questions about
 * double-byte text. The choice is made once and kept in g_codePage, the only state here; the byte
 * functions take their code page as an argument instead. LastDelimiter relies on IsSecondByte,
 * which in turn rests on the run that LeadRunBefore counts. The path helpers share that scan but
 * pass Utf8, for which the run is always 0.
 */
#include "text/CodePage.h"


#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

namespace text {
namespace {

std::optional<CodePage> g_codePage;

// "Shift_JIS" and "shift-jis" both come out as "shiftjis". The cast to unsigned char matters
// because tolower is undefined for negative values.
std::string Canonical(std::string_view codeset) {
  std::string out;
  for (char c : codeset)
    if (c != '-' && c != '_') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

CodePage CodePageFromLocaleName(std::string_view locale) {
  const auto dot = locale.find('.');
  if (dot == std::string_view::npos) return CodePage::Utf8;
  auto codeset = locale.substr(dot + 1);
  // Drops a modifier: "SJIS@x" becomes "SJIS". Without an '@' find returns npos and substr keeps
  // everything.
  codeset = codeset.substr(0, codeset.find('@'));
  const std::string c = Canonical(codeset);
  if (c == "sjis" || c == "shiftjis" || c == "cp932" || c == "windows31j") return CodePage::Cp932;
  return CodePage::Utf8;
}

CodePage CodePageFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    // The first non-empty variable decides alone: LC_ALL=C gives Utf8 even when LANG names SJIS.
    if (value && *value) return CodePageFromLocaleName(value);
  }
  return CodePage::Utf8;
}

CodePage SystemCodePage() {
  // A page set beforehand keeps the environment from being read at all.
  if (!g_codePage) g_codePage = CodePageFromEnvironment();
  return *g_codePage;
}

void SetSystemCodePage(CodePage cp) { g_codePage = cp; }

bool IsLeadByte(unsigned char b, CodePage cp) {
  return cp == CodePage::Cp932 && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC));
}

std::size_t LeadRunBefore(std::string_view s, std::size_t i, CodePage cp, std::size_t floor) {
  if (cp != CodePage::Cp932 || i <= floor) return 0;
  // One byte back is not enough, since lead values also occur as second bytes. In 0x83 0x5C the
  // run before 0x5C is 1, so it is a second byte; in 0x83 0x83 0x5C it is 2, so 0x5C stands alone.
  std::size_t j = i;
  while (j > floor && IsLeadByte(static_cast<unsigned char>(s[j - 1]), cp)) --j;
  return i - j;
}

bool IsSecondByte(std::string_view s, std::size_t i, CodePage cp) { return LeadRunBefore(s, i, cp) % 2 == 1; }

std::size_t LastDelimiter(std::string_view delimiters, std::string_view s, CodePage cp) {
  // Walk backwards; a delimiter that is a second byte is skipped together
  // with its lead byte.
  std::size_t i = s.size();
  while (i > 0) {
    --i;
    if (delimiters.find(s[i]) == std::string_view::npos) continue;
    if (IsSecondByte(s, i, cp)) {
      if (i == 0) break;
      --i;  // the lead byte goes with it
      continue;
    }
    return i;
  }
  return std::string_view::npos;
}

std::string ExtractFilePath(std::string_view path) {
  const auto i = LastDelimiter("/", path, CodePage::Utf8);
  return i == std::string_view::npos ? std::string() : std::string(path.substr(0, i + 1));
}

std::string ExtractFileExt(std::string_view path) {
  // Searching for both characters stops at the last slash: "a.b/c" has no extension, while
  // ".profile" is all extension.
  const auto i = LastDelimiter("/.", path, CodePage::Utf8);
  if (i == std::string_view::npos || path[i] != '.') return {};
  return std::string(path.substr(i));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  const auto i = LastDelimiter("/.", path, CodePage::Utf8);
  const bool hasExt = i != std::string_view::npos && path[i] == '.';
  std::string out(hasExt ? path.substr(0, i) : path);
  out += ext;
  return out;
}

}  // namespace text
