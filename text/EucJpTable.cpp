/*
 * Builds the EUC-JP tables on the first call of EucJp() and keeps them for the life of the
 * process. Two-byte and three-byte forms are decoded into separate tables, from which the reverse
 * table is then derived, so that step comes last.
 */
#include "text/EucJpTable.h"

namespace text {
namespace {

bool IsEucByte(unsigned b) { return b >= 0xA1 && b <= 0xFE; }

void BuildPairs(EucJpTables& t, RoundTripConverter& converter) {
  t.pair.fill(kNoChar);
  for (unsigned lead = 0x8E; lead <= 0xFE; ++lead) {
    // Skips 0x8F to 0xA0; 0x8F opens the three-byte forms, which have their own table.
    if (lead != 0x8E && !IsEucByte(lead)) continue;
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
      const char unit[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      t.pair[lead << 8 | trail] = converter.Decode(unit, 2);
    }
  }
}

void BuildTriples(EucJpTables& t, RoundTripConverter& converter) {
  t.triple.fill(kNoChar);
  for (unsigned second = 0xA1; second <= 0xFE; ++second)
    for (unsigned third = 0xA1; third <= 0xFE; ++third) {
      const char unit[3] = {'\x8F', static_cast<char>(second), static_cast<char>(third)};
      t.triple[second << 8 | third] = converter.Decode(unit, 3);
    }
}

void BuildReverse(EucJpTables& t) {
  t.bytes.fill(kNoEucBytes);
  // The top byte holds the length: 0x41 is stored as 0x01000041.
  for (unsigned b = 0; b < 0x80; ++b) t.bytes[b] = 1u << 24 | b;
  // Two-byte forms first: where a character has both, the shorter is kept.
  for (unsigned unit = 0xFEFE; unit >= 0x8E00; --unit) {
    const char16_t c = t.pair[unit];
    if (c != kNoChar) t.bytes[c] = 2u << 24 | unit;
  }
  for (unsigned unit = 0; unit < 0x10000; ++unit) {
    const char16_t c = t.triple[unit];
    // Second 0xB0 and third 0xA1 give 0x038FB0A1.
    if (c != kNoChar && t.bytes[c] == kNoEucBytes) t.bytes[c] = 3u << 24 | 0x8F0000 | unit;
  }
}

}  // namespace

const EucJpTables& EucJp() {
  static const auto* tables = [] {
    auto* t = new EucJpTables;
    RoundTripConverter converter("EUC-JP");
    BuildPairs(*t, converter);
    BuildTriples(*t, converter);
    BuildReverse(*t);
    return t;
  }();
  return *tables;
}

}  // namespace text
