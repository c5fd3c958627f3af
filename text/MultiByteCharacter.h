#pragma once
// The one character that starts at s[i] of a Shift-JIS or EUC-JP text, as
// the lookup tables read it: the decoders and the encoding rule both ask
// here, so that they never disagree on where a character ends.

#include <cstddef>

#include "text/CodePage.h"
#include "text/Cp932Table.h"
#include "text/EucJpTable.h"

namespace platform {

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

}  // namespace platform
