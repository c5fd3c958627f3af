#pragma once
// EUC-JP as lookup tables, built once from ICU's "EUC-JP" converter:
// ASCII, two-byte JIS X 0208 (both bytes 0xA1-0xFE), half-width kana
// (0x8E then 0xA1-0xDF) and three-byte JIS X 0212 (0x8F then two bytes
// 0xA1-0xFE). Every byte of a character beyond ASCII is 0x80 or above.

#include <array>
#include <cstdint>

#include "text/RoundTripConverter.h"

namespace text {

// No character encodes to these bytes.
inline constexpr std::uint32_t kNoEucBytes = 0xFFFFFFFF;

struct EucJpTables {
  std::array<char16_t, 65536> pair;    // index lead << 8 | trail (0x8E and 0xA1-0xFE leads)
  std::array<char16_t, 65536> triple;  // index second << 8 | third, behind 0x8F
  // character -> its bytes, big-endian in the low 1-3 bytes (with the
  // length in the top byte), or kNoEucBytes.
  std::array<std::uint32_t, 65536> bytes;
};

const EucJpTables& EucJp();

// The length of the character that starts at s[i] by the form of its bytes
// alone: 3 for 0x8F and two bytes 0xA1-0xFE, 2 for a lead 0x8E or
// 0xA1-0xFE and a trail 0xA1-0xFE, otherwise 1.
inline std::size_t EucJpCharacterLength(const unsigned char* s, std::size_t i, std::size_t n) {
  const unsigned char b = s[i];
  if (b < 0x8E) return 1;
  auto trail = [&](std::size_t k) { return k < n && s[k] >= 0xA1 && s[k] != 0xFF; };
  if (b == 0x8F) return trail(i + 1) && trail(i + 2) ? 3 : 1;
  if (b == 0x8E || (b >= 0xA1 && b != 0xFF)) return trail(i + 1) ? 2 : 1;
  return 1;
}

}  // namespace text
