/*
 * Turns a typed replacement into a list of pieces, each either text or group numbers. The literal
 * path wraps the whole input in one text piece; the expanding path scans it once from left to
 * right, merging neighbouring text and checking each group against the pattern's capture count.
 * Bad input throws, so no partial list is returned.
 */
#include "run/RegexReplacement.h"

#include "base/Texts.h"

#include "base/Failure.h"
#include "base/Utf8.h"

#include <algorithm>

using namespace base;

namespace run {

std::vector<Piece> LiteralPieces(const std::string& utf8) { return {Piece{utf8, {}}}; }

namespace {

// A piece with groups takes no text, so text after one starts a new piece: "a$1b" gives "a", {1},
// "b".
void AddText(std::vector<Piece>& pieces, std::string_view text) {
  if (pieces.empty() || !pieces.back().groups.empty()) pieces.push_back({});
  pieces.back().text += text;
}

// A replacement that cannot be read, with the character where it fails.
[[noreturn]] void Unreadable(std::string_view utf8, std::size_t at, const std::string& why) {
  throw Failure(FailureKind::BadPattern, base::Arguments(NUMORIA_TEXT("Run", "置換文字列の誤り（%1 文字目）: %2"),
                                                         {std::to_string(Utf8Characters(utf8.substr(0, at)) + 1), why}));
}

[[noreturn]] void NoSuchGroup(const std::string& written) {
  throw Failure(FailureKind::BadPattern, base::Arguments(NUMORIA_TEXT("Run", "置換文字列のグループ %1 は検索する文字列にありません"), {written}));
}

std::vector<int> GroupsNamed(const GroupNumbers& named, const std::string& name) {
  // All digits make the name a number; more than three are not converted, so stoi cannot overflow.
  if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return {name.size() <= 3 ? std::stoi(name) : 1000};
  std::vector<int> numbers = named(name);
  if (numbers.empty()) NoSuchGroup("${" + name + "}");
  return numbers;
}

}  // namespace

std::vector<Piece> ExpandingPieces(const std::string& utf8, std::uint32_t captures, const GroupNumbers& named) {
  std::vector<Piece> pieces;
  auto addGroups = [&](std::vector<int> groups, const std::string& written) {
    for (int group : groups)
      if (group < 0 || static_cast<std::uint32_t>(group) > captures) NoSuchGroup(written);
    pieces.push_back({{}, std::move(groups)});
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const char c = utf8[i];
    // At the last byte next is NUL, so a lone final $ falls through to plain text.
    const char next = i + 1 < utf8.size() ? utf8[i + 1] : '\0';
    if (c == '$' && next == '$') {
      AddText(pieces, "$");
      i += 2;
    } else if (c == '$' && next == '&') {
      addGroups({0}, "$&");  // the whole match, as perl writes it
      i += 2;
    } else if (c == '$' && next >= '0' && next <= '9') {
      std::size_t n = 1;
      // Two digits are taken whenever present, whatever groups exist: "$123" is group 12 then "3",
      // and "$10" with one group is refused.
      if (i + 2 < utf8.size() && utf8[i + 2] >= '0' && utf8[i + 2] <= '9') n = 2;
      const std::string digits = utf8.substr(i + 1, n);
      addGroups({std::stoi(digits)}, "$" + digits);
      i += 1 + n;
    } else if (c == '$' && next == '{') {
      const std::size_t close = utf8.find('}', i);
      if (close == std::string::npos) Unreadable(utf8, i, NUMORIA_TEXT("Run", "${ を閉じる } がありません"));
      const std::string name = utf8.substr(i + 2, close - i - 2);
      addGroups(GroupsNamed(named, name), "${" + name + "}");
      i = close + 1;
    } else if (c == '\\' && (next == 'n' || next == 't' || next == '\\')) {
      AddText(pieces, next == 'n' ? "\r\n" : next == 't' ? "\t" : "\\");
      i += 2;
    } else if (c == '\\' && i + 1 == utf8.size()) {
      Unreadable(utf8, i, NUMORIA_TEXT("Run", "\\ の後に文字がありません"));
    } else {
      // Copying by bytes keeps UTF-8 whole, as no byte of a multibyte character equals $ or \. An
      // unknown escape keeps its backslash.
      AddText(pieces, utf8.substr(i, 1));
      ++i;
    }
  }
  return pieces;
}

}  // namespace run
