/*
 * Checks the conversion between bytes in a code page and QString, in both directions, for code
 * page 932 and UTF-8. Tables of cases pin down the decoded text, the byte offset of each UTF-16
 * unit and the texts that encoding must refuse; round trips and a sweep of the double-byte units
 * against Qt's own converter cover the rest. DecodeText and EncodeText take no code page here, so
 * a CodePageScope has to be alive around each call to choose it.
 */
#include "tests/CodePageScope.h"
#include "text/CodePage.h"
#include "widgets/Codec.h"

#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>

#include <vector>

using namespace text;
using namespace widgets;

using testing_support::CodePageScope;

namespace {

const char* Name(CodePage cp) { return cp == CodePage::Cp932 ? "932" : "UTF-8"; }

struct DecodeCase {
  CodePage cp;
  std::string bytes;
  QString text;                         // U+FFFD marks a placeholder
  // Both halves of a surrogate pair carry the offset of the character's first byte: F0 9F 98 80
  // followed by "!" gives 0, 0, 4.
  std::vector<std::uint32_t> offsets;   // one per UTF-16 unit
};

std::vector<DecodeCase> DecodeCases() {
  const QChar ph(kPlaceholder);
  // Some literals are split, as in "\x5c" "b", because a hex escape takes every hex digit that
  // follows and would swallow the b. After a bad lead byte decoding goes on at the very next byte:
  // 83 39 63 gives a placeholder, "9" and "c" at offsets 0, 1, 2.
  return {
      {CodePage::Cp932, "a\x83\x5c" "b", QString::fromUtf8("aソb"), {0, 1, 3}},
      {CodePage::Cp932, "\x82\xa0\x81\x60", QString::fromUtf8("あ～"), {0, 2}},
      {CodePage::Cp932, "\xb1z", QString::fromUtf8("ｱz"), {0, 1}},
      {CodePage::Cp932, "ab\x83", QString("ab") + ph, {0, 1, 2}},                 // lone lead at end
      {CodePage::Cp932, "\x83\x39" "c", QString(ph) + "9c", {0, 1, 2}},          // lead + invalid trail
      {CodePage::Cp932, "\x81\x7f", QString(ph) + QChar(0x7F), {0, 1}},
      {CodePage::Cp932, "\x80\xa0\xfd\xfe\xff", QString(5, ph), {0, 1, 2, 3, 4}},
      {CodePage::Cp932, "\x83\x83\x5c", QString::fromUtf8("ャ\\"), {0, 2}},
      {CodePage::Cp932, "\r\n\t\x1a", QString("\r\n\t") + QChar(0x1A), {0, 1, 2, 3}},
      {CodePage::Utf8, "a\xc3\xa9\xe3\x81\x82", QString::fromUtf8("aéあ"), {0, 1, 3}},
      {CodePage::Utf8, "\xf0\x9f\x98\x80!", QString::fromUtf8("😀!"), {0, 0, 4}},
      {CodePage::Utf8, "\xe3\x81" "z", QString(2, ph) + "z", {0, 1, 2}},          // truncated
      {CodePage::Utf8, "\xc0\xaf", QString(2, ph), {0, 1}},                       // overlong
      {CodePage::Utf8, "\xed\xa0\x80", QString(3, ph), {0, 1, 2}},               // surrogate
      {CodePage::Utf8, "\xf4\x90\x80\x80", QString(4, ph), {0, 1, 2, 3}},        // above U+10FFFF
      {CodePage::Utf8, "\x83\x5c", QString(ph) + "\\", {0, 1}},
  };
}

TEST(Codec, DecodesWithOnePlaceholderPerBadByteAndExactOffsets) {
  for (const auto& c : DecodeCases()) {
    CodePageScope scope(c.cp);
    QString text;
    std::vector<std::uint32_t> offsets;
    DecodeWithOffsets(c.bytes, text, offsets, c.cp);
    EXPECT_EQ(text, c.text) << Name(c.cp) << " " << QByteArray::fromStdString(c.bytes).toHex().data();
    EXPECT_EQ(offsets, c.offsets) << Name(c.cp) << " " << QByteArray::fromStdString(c.bytes).toHex().data();
    // This call gets its code page from the scope, unlike DecodeWithOffsets above, so both ways of
    // choosing it must agree.
    EXPECT_EQ(DecodeText(c.bytes), c.text);
  }
}

TEST(Codec, DecodeThenEncodeGivesBackTheBytes) {
  // The 932 bytes hold 5C both as a second byte (83 5C, 95 5C) and as a backslash of its own. The
  // UTF-8 bytes end in EF BF BD, a real U+FFFD, which must survive although it looks like a
  // placeholder.
  struct Case { CodePage cp; std::string bytes; } cases[] = {
      {CodePage::Cp932, "\x83\x5c\x95\x5c\x8e\xa6 ASCII ~\\ \xb1\xb2\r\n\x81\x60\x87\x40\xfa\x40"},
      {CodePage::Utf8, "ソ表示 ASCII ~\\ ｱｲ\r\n～①ⅰé😀\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    CodePageScope scope(c.cp);
    const auto encoded = EncodeText(DecodeText(c.bytes));
    ASSERT_TRUE(encoded) << Name(c.cp);
    EXPECT_EQ(*encoded, c.bytes) << Name(c.cp);
  }
}

TEST(Codec, EncodesTextIntoTheCodePage) {
  const QString text = QString::fromUtf8("ソ～a\\");
  CodePageScope cp932(CodePage::Cp932);
  EXPECT_EQ(EncodeText(text), std::optional<std::string>("\x83\x5c\x81\x60" "a\\"));
  // Opened while the 932 scope is still alive: the inner scope must win.
  CodePageScope utf8(CodePage::Utf8);
  EXPECT_EQ(EncodeText(text), std::optional<std::string>("ソ～a\\"));
}

// One character that cannot be encoded refuses the whole text, with no partial result. UTF-8 can
// hold any character, so its refusals are NUL and unpaired surrogates, such as 0xD83D without its
// second half.
TEST(Codec, RefusesWhatTheCodePageCannotHoldAndNul) {
  struct Case { CodePage cp; QString text; } cases[] = {
      {CodePage::Cp932, QString::fromUtf8("caf\u00e9")},
      {CodePage::Cp932, QString::fromUtf8("smile 😀")},
      {CodePage::Cp932, QString::fromUtf8("\u301c")},    // wave dash: 932 has only the fullwidth tilde
      {CodePage::Cp932, QString(kPlaceholder)},
      {CodePage::Cp932, QString("a") + QChar(0) + "b"},
      {CodePage::Cp932, QString("a") + QChar(0xD800)},
      {CodePage::Utf8, QString("a") + QChar(0) + "b"},
      {CodePage::Utf8, QString("a") + QChar(0xDC00) + "b"},
      {CodePage::Utf8, QString(QChar(0xD83D))},
  };
  for (const auto& c : cases) {
    CodePageScope scope(c.cp);
    EXPECT_EQ(EncodeText(c.text), std::nullopt) << Name(c.cp) << " " << c.text.toStdString();
  }
  CodePageScope utf8(CodePage::Utf8);
  EXPECT_EQ(EncodeText(QString::fromUtf8("café 😀")), std::optional<std::string>("café 😀"));
}

TEST(Codec, FileNamesAreUtf8InBothCodePages) {
  for (CodePage cp : {CodePage::Cp932, CodePage::Utf8}) {
    CodePageScope scope(cp);
    // 932 has no é, so this name would not come back if the code page were used for file names.
    const std::string name = "/tmp/データ/é.txt";
    EXPECT_EQ(DecodeFileName(name), QString::fromUtf8("/tmp/データ/é.txt")) << Name(cp);
    EXPECT_EQ(EncodeFileName(DecodeFileName(name)), name) << Name(cp);
  }
}

// The tables come from ICU itself: every unit of code page 932 decodes as
// Qt's converter of the same name decodes it and encodes back to itself,
// and every other unit shows as placeholders.
TEST(Codec, Cp932AgreesUnitByUnitWithQtsConverter) {
  CodePageScope scope(CodePage::Cp932);
  QStringDecoder decoder("windows-31j", QStringConverter::Flag::Stateless);
  QStringEncoder encoder("windows-31j", QStringConverter::Flag::Stateless);
  int mismatches = 0;
  // Second bytes that are not valid are visited too, and the sweep stops after five mismatches so
  // that a broken table does not flood the log.
  for (unsigned unit = 0x8100; unit <= 0xFCFC && mismatches < 5; ++unit) {
    // Built from a list of two chars, so a second byte of 0 is kept: 0x8100 gives 81 00.
    const std::string bytes{static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
    // Bytes such as B1 are whole characters by themselves, so a pair starting with one is no
    // double-byte unit.
    if (!IsLeadByte(static_cast<unsigned char>(bytes[0]), CodePage::Cp932)) continue;
    const QByteArray raw(bytes.data(), 2);
    // New converters for each unit, so that hasError() cannot report an error left by an earlier
    // one.
    decoder = QStringDecoder("windows-31j", QStringConverter::Flag::Stateless);
    encoder = QStringEncoder("windows-31j", QStringConverter::Flag::Stateless);
    const QString qt = decoder.decode(raw);
    // A unit counts as held only if Qt gives one ordinary character that encodes back to the same
    // two bytes; a second code for a character that Qt encodes otherwise is not held. The
    // encoder's hasError() must come last, as it speaks of the encode just before it.
    const bool held = !decoder.hasError() && qt.size() == 1 && !qt[0].isSurrogate() && qt[0] != QChar(kPlaceholder) &&
                      QByteArray(encoder.encode(qt)) == raw && !encoder.hasError();
    const QString ours = DecodeText(bytes);
    // For a unit not held, the lead byte becomes a placeholder and the second byte decodes alone,
    // giving two units in all.
    const bool agrees = held ? ours == qt : (ours.size() == 2 && ours[0] == QChar(kPlaceholder));
    if (!agrees) {
      ++mismatches;
      ADD_FAILURE() << std::hex << unit << ": Qt " << qt.toStdString() << ", ours " << ours.toStdString();
    }
    // Other units decode to a placeholder, which 932 refuses to encode, so there is nothing to
    // compare.
    if (held) {
      EXPECT_EQ(EncodeText(qt), bytes) << std::hex << unit;
    }
  }
}

}  // namespace
