#include "base/Failure.h"
#include "tests/CodePageScope.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace base;
using namespace text;

using testing_support::CodePageScope;

namespace {

TEST(CodePage, LocaleNamesSelectTheCodePage) {
  struct Case { const char* locale; CodePage expected; } cases[] = {
      {"ja_JP.SJIS", CodePage::Cp932},     {"ja_JP.Shift_JIS", CodePage::Cp932},
      {"ja_JP.shift-jis", CodePage::Cp932}, {"ja_JP.CP932", CodePage::Cp932},
      {"ja_JP.WINDOWS-31J@x", CodePage::Cp932}, {"ja_JP.UTF-8", CodePage::Utf8},
      {"ja_JP.eucJP", CodePage::Utf8},      {"C", CodePage::Utf8}, {"", CodePage::Utf8},
  };
  for (const auto& c : cases) EXPECT_EQ(CodePageFromLocaleName(c.locale), c.expected) << c.locale;
}

TEST(CodePage, SecondByteFollowsTheRunOfLeadBytes) {
  // "a", ソ (0x83 0x5C), then the character 0x83 0x83 and a lone 0x5C.
  const std::string s = "a\x83\x5c\x83\x83\x5c";
  EXPECT_FALSE(IsSecondByte(s, 0, CodePage::Cp932));
  EXPECT_FALSE(IsSecondByte(s, 1, CodePage::Cp932));
  EXPECT_TRUE(IsSecondByte(s, 2, CodePage::Cp932));
  EXPECT_FALSE(IsSecondByte(s, 3, CodePage::Cp932));
  EXPECT_TRUE(IsSecondByte(s, 4, CodePage::Cp932));   // one lead byte in front
  EXPECT_FALSE(IsSecondByte(s, 5, CodePage::Cp932));  // two lead bytes in front: 0x83 0x83 is a character
  EXPECT_FALSE(IsSecondByte(s, 2, CodePage::Utf8));
}

TEST(CodePage, DelimiterSearchPassesOverSecondBytes) {
  // 0x5C can be the second byte of a character; test the double-byte rule
  // with it as a delimiter.
  EXPECT_EQ(LastDelimiter("\\", "a\\b\x83\x5c", CodePage::Cp932), 1u);
  EXPECT_EQ(LastDelimiter("\\", "\x83\x5c", CodePage::Cp932), std::string::npos);
  EXPECT_EQ(LastDelimiter("\\", "\x83\x83\x5c", CodePage::Cp932), 2u);
  EXPECT_EQ(LastDelimiter("\\", "a\\b\x83\x5c", CodePage::Utf8), 4u);
}

TEST(CodePage, PathParts) {
  struct Case { const char* path; const char* dir; const char* ext; const char* changed; } cases[] = {
      {"/data/page.html", "/data/", ".html", "/data/page.HTU"},
      {"/data/README", "/data/", "", "/data/README.HTU"},
      {"/data/archive.tar.gz", "/data/", ".gz", "/data/archive.tar.HTU"},
      {"/ver1.2/README", "/ver1.2/", "", "/ver1.2/README.HTU"},
      {"/a.txt", "/", ".txt", "/a.HTU"},
      {"name", "", "", "name.HTU"},
      // UTF-8 names: テ ends in 0x86 and ス in 0xB9, lead bytes of 932 that
      // must not swallow the "/" or "." behind them.
      {"/data/テスト/a.txt", "/data/テスト/", ".txt", "/data/テスト/a.HTU"},
      {"/data/ト.txt", "/data/", ".txt", "/data/ト.HTU"},
      {"/ソフト/表.txt", "/ソフト/", ".txt", "/ソフト/表.HTU"},
  };
  for (CodePage cp : {CodePage::Cp932, CodePage::Utf8}) {
    CodePageScope scope(cp);
    for (const auto& c : cases) {
      EXPECT_EQ(ExtractFilePath(c.path), c.dir) << c.path;
      EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
      EXPECT_EQ(ChangeFileExt(c.path, ".HTU"), c.changed) << c.path;
    }
  }
}

TEST(CodePage, LeadRunStopsAtTheFloor) {
  const std::string s = "a\x88\x9f\x88\x9f\x5c";  // a, 亜, 亜, backslash
  EXPECT_EQ(LeadRunBefore(s, 5, CodePage::Cp932), 4u);
  EXPECT_EQ(LeadRunBefore(s, 5, CodePage::Cp932, 3), 2u);
  EXPECT_EQ(LeadRunBefore(s, 5, CodePage::Cp932, 5), 0u);
  EXPECT_EQ(LeadRunBefore(s, 1, CodePage::Cp932), 0u);
  EXPECT_EQ(LeadRunBefore(s, 5, CodePage::Utf8), 0u);
}

TEST(CodePage, AnsiConvertsUiConstants) {
  {
    const CodePage cp = CodePage::Cp932;
    EXPECT_EQ(Ansi("検索ディレクトリ数＝ ", cp), "\x8c\x9f\x8d\xf5\x83\x66\x83\x42\x83\x8c\x83\x4e\x83\x67\x83\x8a\x90\x94\x81\x81 ");
    EXPECT_EQ(Ansi("ソ", cp), "\x83\x5c");
    EXPECT_EQ(Ansi("～", cp), "\x81\x60");
    // Control bytes stay themselves (ICU's table would swap 0x1A, 0x1C, 0x7F).
    EXPECT_EQ(Ansi("\x1a\x1c\x7f\r\n", cp), "\x1a\x1c\x7f\r\n");
  }
  EXPECT_EQ(Ansi("ソ", CodePage::Utf8), "ソ");
}

TEST(CodePage, AUiConstantTheCodePageCannotHoldIsAProgrammingError) {
  EXPECT_THROW(Ansi("café", CodePage::Cp932), std::logic_error);
  EXPECT_THROW(Ansi("😀", CodePage::Cp932), std::logic_error);
  EXPECT_EQ(Ansi("café", CodePage::Utf8), "café");
}

TEST(FailureBox, PeriodRule) {
  struct Case { const char* message; const char* shown; } cases[] = {
      {"done.", "done."},
      {"ファイルを開けません。", "ファイルを開けません。."},
      {"ﾌｧｲﾙ /a は開けません", "ﾌｧｲﾙ /a は開けません."},
      {"abc", "abc."},
      {"", ""},
      {"(x)", "(x)"},  // ")" sorts before "."
      {"x-", "x-"},
      {"x/", "x/."},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureBoxText(c.message), c.shown) << c.message;
}

}  // namespace
