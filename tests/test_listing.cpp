// The listing: a walk like a run's that writes nothing and tells what a run
// would do. Against the small host.

#include "run/ShownText.h"
#include "tests/StoryHost.h"

#include <gtest/gtest.h>
#include "text/CodePage.h"

#include <sys/stat.h>

using namespace text;

using namespace testing_support;
using testing_support::Ansi;
using text::CodePage;

namespace {

// Everything a run could change about a file: bytes, times, mode.
std::map<std::string, std::string> Fingerprints(const ScratchDir& dir) {
  std::map<std::string, std::string> prints;
  for (const auto& [name, content] : dir.Files()) {
    struct stat st {};
    lstat((dir / name).c_str(), &st);
    prints[name] = content + "|" + std::to_string(st.st_mtim.tv_nsec) + "|" + std::to_string(st.st_ctim.tv_nsec) +
                   "|" + std::to_string(st.st_mode) + "|" + std::to_string(st.st_ino);
  }
  return prints;
}

TEST(Listing, ListsWhatARunWouldDoAndWritesNothing) {
  for (CodePage cp : {CodePage::Cp932, CodePage::Utf8}) {
    CodePageScope scope(cp);
    ScratchDir dir;
    dir.Write("a.txt", "x x");
    dir.Write("sub/b.txt", "x\n");
    dir.Write("none.txt", "nothing here");
    dir.Write("ro.txt", "x");
    ASSERT_EQ(chmod((dir / "ro.txt").c_str(), 0444), 0);
    dir.Write("bin.txt", std::string("x\0x", 3));
    const auto before = Fingerprints(dir);

    StoryHost host;
    host.directory = dir.Path();
    host.confirm = true;  // a listing never asks
    host.run.List();

    EXPECT_EQ(Fingerprints(dir), before);
    EXPECT_TRUE(host.Waits().empty());
    EXPECT_EQ(host.Target(), "置換え箇所の一覧が終了しました。");
    const std::string expected = "     2" + Ansi(" 箇所　") + "a.txt\r\n" +            //
                                 "     1" + Ansi(" 箇所　") + "sub/b.txt\r\n" +        //
                                 Ansi("中断　書き込めません　") + "ro.txt\r\n" +         //
                                 Ansi("対象外　NUL を含みます　") + "bin.txt\r\n" +     //
                                 SummaryText({2, 5, 2, 3, 0});
    EXPECT_EQ(std::string(host.Memo().Text()), expected);
    EXPECT_TRUE(host.CommandsEnabled());
  }
}

TEST(Listing, CountsEqualThoseOfTheRunThatFollowsIt) {
  ScratchDir dir;
  dir.Write("a.txt", "x xx\r\nx");
  dir.Write("b/c.txt", "aaaa x");
  dir.Write("b/d/e.txt", "none");
  StoryHost host;
  host.directory = dir.Path();
  host.search = "x";
  host.replace = "xy";  // replaced text is not searched again
  host.run.List();
  const run::RunCounters listed = host.run.Counters();
  host.Execute();
  EXPECT_EQ(listed, host.run.Counters());
  EXPECT_EQ(listed.ReplaceCount, 5);
}

TEST(Listing, GoesOnPastEveryFileARunWouldStopAt) {
  ScratchDir dir;
  dir.Write("r1.txt", "x");
  dir.Write("r2.txt", "x");
  ASSERT_EQ(chmod((dir / "r1.txt").c_str(), 0444), 0);
  ASSERT_EQ(chmod((dir / "r2.txt").c_str(), 0444), 0);
  dir.Write("sub/ok.txt", "x");
  StoryHost host;
  host.directory = dir.Path();
  host.run.List();
  const std::string text(host.Memo().Text());
  EXPECT_NE(text.find("r1.txt"), std::string::npos);
  EXPECT_NE(text.find("r2.txt"), std::string::npos);
  EXPECT_NE(text.find("sub/ok.txt"), std::string::npos);
  EXPECT_EQ(host.run.Counters(), (run::RunCounters{2, 3, 1, 1, 0}));
}

}  // namespace

namespace {

struct ShownCase {
  CodePage cp, shownIn;
  std::string bytes, shown;
};

const char* CodePageName(CodePage cp) {
  switch (cp) {
    case CodePage::Cp932: return "932";
    case CodePage::EucJp: return "EUC-JP";
    case CodePage::Utf8: break;
  }
  return "UTF-8";
}

// A line's piece as the listing shows it, from each code page into each:
// characters as themselves where the code page shown holds them, the rest
// escaped; runs of ASCII longer than a word, with what ends them behind.
TEST(ShownText, EachCharacterShowsAsItselfOrEscapedInEveryPairOfCodePages) {
  const CodePage sjis = CodePage::Cp932, euc = CodePage::EucJp, utf8 = CodePage::Utf8;
  const std::vector<ShownCase> cases = {
      // Shift-JIS into UTF-8: double-byte, half-width kana, 0x5C, 0x8160, user-defined
      {sjis, utf8, "\x8c\x9f\x8d\xf5 \xb1\xb2 \x95\x5c \x81\x60 \xf0\x40", "検索 ｱｲ 表 ～ \uE000"},
      {sjis, utf8, "a\tb\r\nc\rd\x1b\x7f", "a\tb↓c^Md^[^?"},
      {sjis, utf8, "\x81\x7f\x80\xa0\xfd ab\x83", "\\x81^?\\x80\\xA0\\xFD ab\\x83"},
      {sjis, sjis, "\x8c\x9f\r\n\x83", "\x8c\x9f\x81\xab\\x83"},
      {sjis, euc, "\x8c\x9f\x8d\xf5\xb1", "\xb8\xa1\xba\xf7\x8e\xb1"},
      // UTF-8 into the others: what they cannot hold is escaped
      {utf8, sjis, "\xe6\xa4\x9c\xef\xbd\x9e\xf0\x9f\x98\x80\xef\xbf\xbd", "\x8c\x9f\x81\x60\\u1F600\\uFFFD"},
      {utf8, utf8, "\xef\xbf\xbd\xc2\x85\xe2\x80\xae\xe2\x81\xa6\xd8\x9c\xff\xc2", "\uFFFD\\u0085\\u202E\\u2066\\u061C\\xFF\\xC2"},
      {utf8, euc, "\xe6\xa4\x9c\r\n", "\xb8\xa1\xa2\xad"},
      // EUC-JP: two and three bytes, half-width kana
      {euc, utf8, "\xb8\xa1\x8e\xb1\x8f\xa2\xaf\xa9\xa1", "検ｱ\u02D8\\xA9\\xA1"},
      {euc, sjis, "\xb8\xa1\x8e\xb1", "\x8c\x9f\xb1"},
      // ASCII read a word at a time: the byte that ends the run at every place in a word
      {utf8, sjis, "abcdefghij\x01" "klmnopqrstuvw\x7f" "xyz0123456789\xe6\xa4\x9c", "abcdefghij^Aklmnopqrstuvw^?xyz0123456789\x8c\x9f"},
      {sjis, utf8, "0123456\x1f" "01234567\x80" "012345678 ~", "0123456^_01234567\\x80012345678 ~"},
  };
  for (const ShownCase& c : cases) {
    std::string out = "kept ";
    run::AppendShown(out, c.bytes, c.cp, c.shownIn);
    EXPECT_EQ(out, "kept " + c.shown) << CodePageName(c.cp) << " shown in " << CodePageName(c.shownIn);
  }
}

}  // namespace
