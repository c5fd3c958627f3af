#pragma once
// The one character that starts at s[i] of a Shift-JIS or EUC-JP text, as
// the lookup tables read it: the decoders and the encoding rule both ask
// here, so that they never disagree on where a character ends.

#include <cstddef>

#include "text/CodePage.h"
#include "text/Cp932Table.h"
#include "text/EucJpTable.h"
#include "text/TextCodec.h"

namespace text {

struct MultiByteCharacter {
  char16_t c;          // kNoChar where the bytes decode to none
  std::size_t length;  // bytes it takes, or would take by its form
};

// The lookup tables of a code page, fetched once before a loop over its
// characters.
template <CodePage kCodePage>
const auto& TablesOf() {
  static_assert(kCodePage == CodePage::Cp932 || kCodePage == CodePage::EucJp);
  if constexpr (kCodePage == CodePage::Cp932)
    return Cp932();
  else
    return EucJp();
}

template <CodePage kCodePage, typename Tables>
inline MultiByteCharacter CharacterAt(const Tables& t, const unsigned char* s, std::size_t i, std::size_t n) {
  if constexpr (kCodePage == CodePage::Cp932) {
    if (t.single[s[i]] != kNoChar) return {t.single[s[i]], 1};
    if (i + 1 < n) return {t.pair[s[i] << 8 | s[i + 1]], 2};
    return {kNoChar, 1};
  } else {
    if (s[i] < 0x80) return {static_cast<char16_t>(s[i]), 1};
    const std::size_t length = EucJpCharacterLength(s, i, n);
    if (length == 2) return {t.pair[s[i] << 8 | s[i + 1]], 2};
    if (length == 3) return {t.triple[s[i + 1] << 8 | s[i + 2]], 3};
    return {kNoChar, 1};
  }
}

// Calls put(c, at) for the character that starts at s[i], with the offset
// of each piece; returns how many bytes it takes. Where a character's
// bytes have no place in the tables: in code page 932 one placeholder for
// the first byte, the next byte read anew; in EUC-JP, whose form tells
// every character's length, one per byte of it, so that no byte of it is
// read as the start of another character.
template <CodePage kCodePage, typename Tables, typename Put>
std::size_t PutCharacterAt(const Tables& tables, const unsigned char* s, std::size_t i, std::size_t n, Put& put) {
  const MultiByteCharacter found = CharacterAt<kCodePage>(tables, s, i, n);
  if (found.c != kNoChar) {
    put(found.c, i);
    return found.length;
  }
  const std::size_t unread = kCodePage == CodePage::EucJp ? found.length : 1;
  for (std::size_t k = 0; k < unread; ++k) put(kPlaceholder, i + k);
  return unread;
}

// Calls put(c, at) for each character that starts in s[0, upTo) (it may
// end in s[upTo, n)), as PutCharacterAt does. Returns where the last
// character ends.
template <CodePage kCodePage, typename Put>
std::size_t ForEachCharacter(const unsigned char* s, std::size_t upTo, std::size_t n, Put put) {
  const auto& tables = TablesOf<kCodePage>();
  std::size_t i = 0;
  while (i < upTo) i += PutCharacterAt<kCodePage>(tables, s, i, n, put);
  return i;
}

}  // namespace text
