// Each file read in its own encoding: the rule that decides it from the
// bytes, the EUC-JP tables, and the search that never starts inside a
// character of the text's code page.

#include "tests/CodePageScope.h"
#include "tests/TestNames.h"
#include "text/EucJpTable.h"
#include "text/FileEncoding.h"
#include "text/TextBuffer.h"
#include "text/TextCodec.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

using namespace text;
using testing_support::CodePageScope;

namespace {

struct DetectCase {
  const char* name;
  std::string bytes;
  FileEncoding underUtf8;   // with the system's code page UTF-8
  FileEncoding under932;    // with code page 932
};

void PrintTo(const DetectCase& c, std::ostream* os) { *os << c.name; }

// 日本語のテキスト in each encoding.
const std::string kUtf8 = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88";
const std::string kShiftJis = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67";
const std::string kEucJp = "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8";
const std::string kUtf16Le = std::string("\xFF\xFE\xE5\x65\x2C\x67", 6);
const std::string kUtf16Be = std::string("\xFE\xFF\x65\xE5\x67\x2C", 6);

std::vector<DetectCase> DetectCases() {
  using E = FileEncoding;
  return {
      {"utf-8", "x " + kUtf8, E::Utf8, E::Utf8},
      {"utf-8 with a BOM", "\xEF\xBB\xBF" + kUtf8, E::Utf8Bom, E::Utf8Bom},
      {"utf-16 LE with a BOM", kUtf16Le, E::Utf16Le, E::Utf16Le},
      {"utf-16 BE with a BOM", kUtf16Be, E::Utf16Be, E::Utf16Be},
      {"shift-jis", "x " + kShiftJis, E::ShiftJis, E::ShiftJis},
      {"euc-jp", "x " + kEucJp, E::EucJp, E::EucJp},
      {"ascii needs no decision", "plain text\r\n", E::Utf8, E::ShiftJis},
      {"bytes that no encoding decodes", "a\x80\xFF\xFE z", E::Utf8, E::ShiftJis},
      // B4 C1 is 漢 in EUC-JP and two half-width kana in Shift-JIS.
      {"valid in two encodings, kanji over half-width kana", "\xB4\xC1", E::EucJp, E::EucJp},
      {"a short file with one kanji", "\x8A\xBF", E::ShiftJis, E::ShiftJis},
      // E0 A1 is a kanji in either: a tie, which goes to Shift-JIS.
      {"a tie goes to shift-jis", "\xE0\xA1", E::ShiftJis, E::ShiftJis},
      // Shift-JIS reads two half-width kana around a kanji, EUC-JP a math
      // symbol and a full-width space: the symbol counts against EUC-JP.
      {"a stray symbol counts against a reading", "\xA2\xE0\xA1\xA1", E::ShiftJis, E::ShiftJis},
      {"utf-8 wins over shift-jis", "caf\xC3\xA9", E::Utf8, E::Utf8},
      {"an odd utf-16 is not utf-16", std::string("\xFF\xFE\x41\x00\x42", 5), E::Utf8, E::ShiftJis},
      {"utf-16 with a lone surrogate is not utf-16", std::string("\xFF\xFE\x00\xD8\x41\x00", 6), E::Utf8, E::ShiftJis},
  };
}

class Detection : public testing::TestWithParam<DetectCase> {};

TEST_P(Detection, DecidesFromTheBytes) {
  const DetectCase& c = GetParam();
  EXPECT_EQ(DetectEncoding(c.bytes, CodePage::Utf8), c.underUtf8) << EncodingName(DetectEncoding(c.bytes, CodePage::Utf8));
  EXPECT_EQ(DetectEncoding(c.bytes, CodePage::Cp932), c.under932) << EncodingName(DetectEncoding(c.bytes, CodePage::Cp932));
}

INSTANTIATE_TEST_SUITE_P(Files, Detection, testing::ValuesIn(DetectCases()),
                         testing_support::NameFromDescription());

TEST(EucJp, DecodesAndEncodesEveryForm) {
  // ASCII, JIS X 0208 (日), half-width kana (ｱ), JIS X 0212 (丂).
  const std::string bytes = "a\xC6\xFC\x8E\xB1\x8F\xB0\xA1";
  std::u16string text(bytes.size(), u'\0');
  std::vector<std::uint32_t> offsets(bytes.size());
  text.resize(DecodeToUtf16(bytes, text.data(), offsets.data(), CodePage::EucJp));
  EXPECT_EQ(text, u"a\u65E5\uFF71\u4E02");
  EXPECT_EQ(offsets[0], 0u);
  EXPECT_EQ(offsets[1], 1u);
  EXPECT_EQ(offsets[2], 3u);
  EXPECT_EQ(offsets[3], 5u);
  EXPECT_EQ(EncodeUtf16(text, CodePage::EucJp), bytes);
  EXPECT_EQ(EncodeUtf16(u"\U0001F600", CodePage::EucJp), std::nullopt);
}

TEST(Transcoding, TheSearchTextIntoEachFilesCodePage) {
  EXPECT_EQ(Transcode(kUtf8, CodePage::Utf8, CodePage::Cp932), kShiftJis);
  EXPECT_EQ(Transcode(kUtf8, CodePage::Utf8, CodePage::EucJp), kEucJp);
  EXPECT_EQ(Transcode(kShiftJis, CodePage::Cp932, CodePage::EucJp), kEucJp);
  // An emoji has no place in Shift-JIS; a byte that does not decode has none anywhere.
  EXPECT_EQ(Transcode("\xF0\x9F\x98\x80", CodePage::Utf8, CodePage::Cp932), std::nullopt);
  EXPECT_EQ(Transcode("a\x80", CodePage::Cp932, CodePage::Utf8), std::nullopt);
}

// Plain ASCII is the same bytes in every code page, the backslash and
// the tilde included; NUL and the bytes above it are held to each code
// page's own rules.
TEST(Transcoding, PlainAsciiIsTheSameInEveryCodePageButNulAndHighBytesAreNot) {
  const CodePage all[] = {CodePage::Utf8, CodePage::Cp932, CodePage::EucJp};
  struct Case {
    std::string bytes;
    bool same;  // the same bytes in every other code page; else in none
  } cases[] = {
      {"ArgumentParser", true},
      {"a\\b~c\x7F\x01 \t\r\n", true},
      {std::string("a\0b", 3), false},
      {"a\x80", false},
      {"\xFF", false},
  };
  for (const Case& c : cases)
    for (const CodePage from : all)
      for (const CodePage to : all) {
        if (from == to) continue;
        const std::optional<std::string> expected = c.same ? std::optional<std::string>(c.bytes) : std::nullopt;
        EXPECT_EQ(Transcode(c.bytes, from, to), expected)
            << testing::PrintToString(c.bytes) << " " << static_cast<int>(from) << " to " << static_cast<int>(to);
      }
}

TEST(Utf16, ComesBackByteForByte) {
  for (const FileEncoding e : {FileEncoding::Utf16Le, FileEncoding::Utf16Be}) {
    const std::string& file = e == FileEncoding::Utf16Le ? kUtf16Le : kUtf16Be;
    std::string utf8;
    ASSERT_TRUE(Utf16ToUtf8(file, e, utf8));
    EXPECT_EQ(utf8, "\xEF\xBB\xBF\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(Utf8ToUtf16(utf8, e), file);
  }
}

// The characters of the random texts: ASCII, two-byte, half-width kana
// and three-byte forms whose bytes can be taken for each other's.
struct Alphabet {
  CodePage cp;
  std::vector<std::string> characters;
};

std::vector<Alphabet> Alphabets() {
  return {
      {CodePage::EucJp, {"a", "\xA1", "\xA4\xA2", "\xA2\xA4", "\xC6\xFC", "\xFC\xC6", "\x8E\xB1", "\x8F\xB0\xA1",
                         "\xB0\xA1", "\xA1\xA1", "\xA1\x8F"}},
      {CodePage::Cp932, {"a", "\\", "\x83\x5C", "\x81\x81", "\xB1", "\x83\x83", "\x93\xFA"}},
  };
}

// Where each character of the random text starts, as it was written.
TEST(RandomTexts, NoOccurrenceBeginsInsideACharacter) {
  std::mt19937 random(20261217);
  for (const Alphabet& alphabet : Alphabets()) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.characters.size() - 1);
    for (int round = 0; round < 300; ++round) {
      std::string text;
      std::set<std::size_t> starts;
      const int length = 1 + static_cast<int>(random() % 60);
      for (int k = 0; k < length; ++k) {
        const std::string& c = alphabet.characters[pick(random)];
        // Only texts made of whole characters: a lone 0xA1 or "\xA1\x8F"
        // would pair with what follows.
        if (alphabet.cp == CodePage::EucJp && (c == "\xA1" || c == "\xA1\x8F")) continue;
        starts.insert(text.size());
        text += c;
      }
      std::string needle;
      for (int k = 1 + static_cast<int>(random() % 2); k > 0; --k) needle += alphabet.characters[pick(random)];
      TextBuffer buffer(text::SystemCodePage());
      buffer.SetText(text, alphabet.cp);
      std::set<std::size_t> found;
      for (std::size_t at = buffer.Find(needle, 0); at != TextBuffer::npos; at = buffer.Find(needle, at + 1))
        found.insert(at);
      std::set<std::size_t> expected;
      for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        if (starts.count(at)) expected.insert(at);
      ASSERT_EQ(found, expected) << "code page " << static_cast<int>(alphabet.cp) << ", round " << round;
    }
  }
}

}  // namespace
