/*
 * Builds the code page 932 tables on the first call of Cp932() and hands out the same ones
 * afterwards. One converter decodes the single bytes and then the pairs; the reverse table is
 * derived from those two, so it has to be built last.
 */
#include "text/Cp932Table.h"

#include "text/CodePage.h"
#include "text/RoundTripConverter.h"

namespace text {
namespace {

// 0x7F is the gap between the two ranges.
bool IsTrailByte(unsigned b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

void BuildSingles(Cp932Tables& t, RoundTripConverter& converter) {
  // The lower half is plain ASCII; ICU's IBM table would swap 0x1A, 0x1C and
  // 0x7F among the control characters.
  for (unsigned b = 0; b < 0x80; ++b) t.single[b] = static_cast<char16_t>(b);
  for (unsigned b = 0x80; b < 0x100; ++b) {
    const char unit = static_cast<char>(b);
    t.single[b] = IsLeadByte(static_cast<unsigned char>(b), CodePage::Cp932) ? kNoChar : converter.Decode(&unit, 1);
  }
}

void BuildPairs(Cp932Tables& t, RoundTripConverter& converter) {
  // The tables are created uninitialised, so the fill is what marks every index the loops skip.
  t.pair.fill(kNoChar);
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLeadByte(static_cast<unsigned char>(lead), CodePage::Cp932)) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsTrailByte(trail)) continue;
      const char unit[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      // The bytes 0x83 0x5C land at index 0x835C.
      t.pair[lead << 8 | trail] = converter.Decode(unit, 2);
    }
  }
}

void BuildReverse(Cp932Tables& t) {
  t.bytes.fill(kNoBytes);
  for (unsigned b = 0; b < 0x100; ++b) {
    if (t.single[b] != kNoChar) t.bytes[t.single[b]] = static_cast<std::uint16_t>(b);
  }
  // Counting up means that, were two pairs to decode to one character, the higher would be kept.
  for (unsigned unit = 0x8100; unit < 0x10000; ++unit) {
    if (t.pair[unit] != kNoChar) t.bytes[t.pair[unit]] = static_cast<std::uint16_t>(unit);
  }
}

}  // namespace

const Cp932Tables& Cp932() {
  // Initialised once even with several threads calling, and never freed, so references stay valid
  // until the process ends.
  static const auto* tables = [] {
    auto* t = new Cp932Tables;
    RoundTripConverter converter("windows-31j");
    BuildSingles(*t, converter);
    BuildPairs(*t, converter);
    BuildReverse(*t);
    return t;
  }();
  return *tables;
}

}  // namespace text
