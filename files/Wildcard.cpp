#include "files/Wildcard.h"

#include "base/Utf8.h"

#include <cstddef>

using namespace base;

namespace files {
namespace {

// Length of the character at s[i]; a byte that starts no valid sequence
// counts as one character, so every name splits into characters somehow.
std::size_t CharLength(std::string_view s, std::size_t i) {
  const std::size_t length = Utf8SequenceLength(s, i);
  return length == 0 ? 1 : length;
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool WildcardMatch(std::string_view wildcard, std::string_view name) {
  if (wildcard == "*.*") return true;  // the classic "every file", dot or no dot

  std::size_t w = 0, n = 0;
  // Where the last "*" stood and how far it has been stretched; on a
  // mismatch it takes one more character and matching resumes behind it.
  std::size_t starW = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (w < wildcard.size() && wildcard[w] == '*') {
      starW = w++;
      starN = n;
    } else if (w < wildcard.size() && wildcard[w] == '?') {
      ++w;
      n += CharLength(name, n);
    } else if (w < wildcard.size() && FoldAscii(wildcard[w]) == FoldAscii(name[n])) {
      ++w;
      ++n;
    } else if (starW != std::string_view::npos) {
      starN += CharLength(name, starN);
      w = starW + 1;
      n = starN;
    } else {
      return false;
    }
  }
  while (w < wildcard.size() && wildcard[w] == '*') ++w;
  return w == wildcard.size();
}

}  // namespace files
