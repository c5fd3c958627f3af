#include "run/RegexPattern.h"

#include "base/Texts.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cctype>

namespace run {

namespace {

// The user's words for the errors one meets while typing a pattern; every
// other error keeps the engine's text.
struct PatternErrorText {
  int code;
  const char* text;
};

constexpr PatternErrorText kPatternErrorTexts[] = {
    {PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS, NUMORIA_MARK("Run", "( を閉じる ) がありません")},
    {PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS, NUMORIA_MARK("Run", "対応する ( のない ) があります")},
    {PCRE2_ERROR_MISSING_SQUARE_BRACKET, NUMORIA_MARK("Run", "文字クラスの [ を閉じる ] がありません")},
    {PCRE2_ERROR_QUANTIFIER_INVALID, NUMORIA_MARK("Run", "繰り返しの指定の前に、繰り返せるものがありません")},
    {PCRE2_ERROR_END_BACKSLASH, NUMORIA_MARK("Run", "\\ の後に文字がありません")},
    {PCRE2_ERROR_END_BACKSLASH_C, NUMORIA_MARK("Run", "\\c の後に文字がありません")},
    {PCRE2_ERROR_UNKNOWN_ESCAPE, NUMORIA_MARK("Run", "\\ の後の文字は使えません")},
    {PCRE2_ERROR_ESCAPE_INVALID_IN_CLASS, NUMORIA_MARK("Run", "この \\ の指定は文字クラスの中では使えません")},
    {PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE, NUMORIA_MARK("Run", "参照するグループがありません")},
};

}  // namespace

std::string PatternErrorMessage(std::size_t character, int engineCode, std::string_view engineText) {
  std::string what(engineText);
  for (const auto& known : kPatternErrorTexts)
    if (known.code == engineCode) what = base::Text("Run", known.text);
  return base::Arguments(NUMORIA_TEXT("Run", "正規表現の誤り（%1 文字目）: %2"), {std::to_string(character), what});
}

PatternSource EscapedLiteral(std::string_view utf8) {
  PatternSource source;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80 && !std::isalnum(c)) source.Add("\\", i);
    source.Add(utf8.substr(i, 1), i);
  }
  return source;
}

namespace {

// Whether `{,digits}` starts at p[i].
bool UpToQuantifier(std::string_view p, std::size_t i) {
  if (p.substr(i, 2) != "{,") return false;
  std::size_t end = i + 2;
  while (end < p.size() && std::isdigit(static_cast<unsigned char>(p[end]))) ++end;
  return end > i + 2 && end < p.size() && p[end] == '}';
}

}  // namespace

PatternSource AsPerlReads(std::string_view p) {
  PatternSource source;
  bool inClass = false, quoted = false;
  std::size_t classStart = 0;  // where a ']' would close the class
  for (std::size_t i = 0; i < p.size();) {
    const char c = p[i];
    const char next = i + 1 < p.size() ? p[i + 1] : '\0';
    std::size_t n = 1;
    if (quoted) {
      quoted = !(c == '\\' && next == 'E');
      n = quoted ? 1 : 2;
    } else if (c == '\\') {
      quoted = next == 'Q';
      n = std::min<std::size_t>(2, p.size() - i);
    } else if (inClass) {
      if (c == '[' && next == ':') {
        const std::size_t end = p.find(":]", i + 2);
        n = end == std::string_view::npos ? 1 : end + 2 - i;
      } else if (c == ']' && i != classStart) {
        inClass = false;
      }
    } else if (c == '[') {
      inClass = true;
      classStart = next == '^' ? i + 2 : i + 1;
    } else if (UpToQuantifier(p, i)) {
      source.Add("{0", i);
      ++i;
      continue;
    }
    source.Add(p.substr(i, n), i);
    i += n;
  }
  return source;
}

}  // namespace run
