#include "platform/Wildcard.h"

#include <cstddef>

namespace platform {
namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the UTF-8 sequence at s[i]; 1 for a byte that starts no valid
// (shortest-form, non-surrogate) sequence, so every name splits into
// characters somehow.
std::size_t CharLength(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t len = 1;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  }
  if (len == 1 || i + len > s.size()) return 1;
  const auto second = static_cast<unsigned char>(s[i + 1]);
  if (second < lo || second > hi) return 1;
  for (std::size_t k = 2; k < len; ++k)
    if (!IsContinuation(static_cast<unsigned char>(s[i + k]))) return 1;
  return len;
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

}  // namespace platform
