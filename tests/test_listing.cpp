// The listing: a walk like a run's that writes nothing and tells what a run
// would do. Against the small host.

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
