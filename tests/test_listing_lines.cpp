// The listing's lines and diff against the run itself: what `list --diff`
// prints, applied by git and by patch, makes every file what `replace`
// makes it, byte for byte; the terminal's and the window's lines show each
// occurrence before and after.

#include "tests/CodePageScope.h"
#include "tests/FormFixture.h"
#include "tests/ProgramRun.h"
#include "text/CodePage.h"
#include "text/FileEncoding.h"
#include "text/TextCodec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace text;
using testing_support::InEncoding;
using testing_support::Outcome;
using testing_support::RunProgram;
using testing_support::ScratchDir;

namespace {

using Files = std::map<std::string, std::string>;

// Compares what a listing prints with what a replacement does, by running the program itself and
// by driving the window's form. ListedDiff applies the printed patch with git and with patch to
// copies of a tree and expects the bytes that the replace command leaves in another copy.
// ListedLines checks the terminal's lines, the counts behind them and the help text. ListingWindow
// checks the memo, with expected text written in UTF-8 and converted to the window's code page.
struct TreeCase {
  const char* name;
  Files files;
  std::vector<std::string> options;  // before SEARCH
  std::string search, replace;
};

// Each row needs at least one match, because the test asserts that replacing changes the tree. The
// rows with mixed breaks matter most for the diff: there lines without a match change too, as
// their breaks become CR LF. Names must stay distinct once punctuation and spaces turn into
// underscores, since they become test names.
const TreeCase kTrees[] = {
    {"utf8 lf", {{"a.txt", "one\nfoo two\nthree\nfour\nfive\nsix\nseven\neight\nnine foo\nten\n"}}, {}, "foo", "bar"},
    {"several on a line, no final newline", {{"a.txt", "foo x foo\nmid\nfoo"}}, {}, "foo", "barbaz"},
    {"crlf", {{"w.txt", "one foo\r\ntwo\r\nthree foo\r\n"}}, {}, "foo", "b"},
    {"any cr makes every break cr lf", {{"m.txt", "a\nb foo\r\nc\rd\ne\nf\ng\nh\ni\nj\nk\n"}}, {}, "foo", "bar"},
    {"only the breaks far from the match change", {{"m.txt", "foo\r\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n"}}, {}, "foo", "x"},
    {"shift-jis", {{"s.txt", InEncoding("日本 foo\n語\nfoo", FileEncoding::ShiftJis)}}, {}, "foo", "表ソ"},
    {"euc-jp", {{"e.txt", InEncoding("日本語 foo\r\n", FileEncoding::EucJp)}}, {}, "foo", "表"},
    {"utf-8 with bom", {{"b.txt", InEncoding("foo\nx\n", FileEncoding::Utf8Bom)}}, {}, "foo", "y"},
    {"utf-16le with bom",
     {{"l.txt", InEncoding("1\n2\n3\n4\nfoo\n6\n7\n8\n9\nfoo ā\n", FileEncoding::Utf16Le)}}, {}, "foo", "日"},
    {"utf-16le, first line", {{"l.txt", InEncoding("foo\n2\n", FileEncoding::Utf16Le)}}, {}, "foo", "x"},
    {"utf-16be with bom", {{"g.txt", InEncoding("a\r\nfoo\r\n", FileEncoding::Utf16Be)}}, {}, "foo", "ok"},
    {"regex with groups", {{"r.txt", "mail ann@example here\nand bob@host\n"}}, {"-E"}, "(\\w+)@(\\w+)", "$2 at $1"},
    {"a match across a line break", {{"x.txt", "keep\nfoo\nbar tail\nrest\n"}}, {"-E"}, "foo\\s+bar", "joined"},
    {"a replacement that adds a line", {{"n.txt", "a;b\nc\n"}}, {"-E"}, ";", "\\n"},
    {"at each line's end, no final newline", {{"e.txt", "one\ntwo"}}, {"-E"}, "$", "."},
    {"an empty file gains a line", {{"z.txt", ""}}, {"-E"}, "^", "new"},
    {"many files, some untouched", {{"a.txt", "foo\n"}, {"b.txt", "none\n"}, {"sub/c.txt", "x\nfoo\n"}}, {"-s"}, "foo", "z"},
};

// A tree of the case's files, and its folder without the final "/".
struct Tree {
  ScratchDir dir;
  explicit Tree(const Files& files) {
    for (const auto& [name, bytes] : files) dir.Write(name, bytes);
  }
  // Drops exactly one character, so it relies on Path() ending in a slash.
  std::string Folder() const { return dir.Path().substr(0, dir.Path().size() - 1); }
};

// Gives 0 only when both the cd and the command succeed. The output is thrown away, so callers
// print the diff themselves on failure.
int ShellIn(const std::string& folder, const std::string& command) {
  return std::system(("cd '" + folder + "' && " + command + " >/dev/null 2>&1").c_str());
}

class ListedDiff : public testing::TestWithParam<TreeCase> {};

TEST_P(ListedDiff, AppliedByGitAndByPatchMakesTheTreeWhatReplaceMakesIt) {
  const TreeCase& c = GetParam();
  ScratchDir state;
  // Both commands of a case share one scratch state folder, which keeps them away from the user's
  // own state.
  const std::vector<std::string> environment = {"LANG=C.UTF-8", "XDG_STATE_HOME=" + state.Path()};
  // Builds for example: list --diff -E -- SEARCH REPLACE FOLDER. The "--" ends the options, so a
  // search text with a leading dash would still be read as text.
  const auto command = [&](const char* name, const std::string& folder, std::vector<std::string> extra) {
    std::vector<std::string> arguments = {name};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {"--", c.search, c.replace, folder});
    return RunProgram(arguments, environment);
  };
  // Four separate copies of the same files: one to list, two to patch and one to replace in. The
  // patch is made from the first but applied to others, so its paths can't depend on where the
  // listed tree lies.
  Tree listed(c.files), byGit(c.files), byPatch(c.files), replaced(c.files);
  const Outcome diff = command("list", listed.Folder(), {"--diff"});
  ASSERT_EQ(diff.exitCode, 0) << diff.err;
  EXPECT_EQ(listed.dir.Files(), c.files);  // a listing writes nothing
  ASSERT_EQ(command("replace", replaced.Folder(), {}).exitCode, 0);
  // Guards against an empty success: if replace changed nothing, an untouched tree would pass for
  // a patched one.
  ASSERT_NE(replaced.dir.Files(), c.files);

  // The patch lies in a folder of its own, or it would show up among the files compared below.
  ScratchDir patches;
  patches.Write("x.patch", diff.out);
  // git apply strips one leading path component by default, as -p1 does for patch below. The
  // variable limits how far up git looks for an enclosing repository.
  EXPECT_EQ(ShellIn(byGit.Folder(), "GIT_CEILING_DIRECTORIES=/ git apply '" + (patches / "x.patch") + "'"), 0) << diff.out;
  // With --binary, patch doesn't turn CR LF in the patch into LF, which would break the rows with
  // CR LF files.
  EXPECT_EQ(ShellIn(byPatch.Folder(), "patch -p1 --binary -s < '" + (patches / "x.patch") + "'"), 0) << diff.out;
  EXPECT_EQ(byGit.dir.Files(), replaced.dir.Files()) << diff.out;
  EXPECT_EQ(byPatch.dir.Files(), replaced.dir.Files()) << diff.out;
  // The summary goes to standard error, so that the output is the patch.
  EXPECT_THAT(diff.err, testing::HasSubstr("置換えた回数"));
  EXPECT_EQ(diff.out.find("置換えた回数"), std::string::npos);
}

// Test names may hold only letters, digits and underscores, so "utf-16le, first line" becomes
// "utf_16le__first_line". The cast is needed because isalnum is undefined for negative char
// values.
INSTANTIATE_TEST_SUITE_P(Trees, ListedDiff, testing::ValuesIn(kTrees), [](const testing::TestParamInfo<TreeCase>& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

// The terminal's lines: "path:n:-" as it stands, "path:n:+" as the run
// leaves it, the parts marked without colours and coloured with them.
TEST(ListedLines, TheTerminalShowsEachOccurrenceBeforeAndAfter) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> options;
    std::string search, replace, out;
  } cases[] = {
      {"two on a line", "x\none foo two foo\n", {"--color=never"}, "foo", "bar",
       "f.txt:2:-one [-foo-] two [-foo-]\nf.txt:2:+one {+bar+} two {+bar+}\n"},
      {"coloured", "foo\n", {"--color=always"}, "foo", "bar",
       "f.txt:1:-\x1b[31mfoo\x1b[m\nf.txt:1:+\x1b[32mbar\x1b[m\n"},
      {"auto is no colour when the output is no terminal", "foo\n", {}, "foo", "bar",
       "f.txt:1:-[-foo-]\nf.txt:1:+{+bar+}\n"},
      {"across a line break, each line numbered in its file", "a\nfoo\nbar b\nc foo bar\n", {"-E", "--color=never"},
       "foo\\s+bar", "X\\nY\\nZ",
       "f.txt:2:-[-foo-]\nf.txt:3:-[-bar-] b\nf.txt:2:+{+X+}\nf.txt:3:+{+Y+}\nf.txt:4:+{+Z+} b\n"
       "f.txt:4:-c [-foo bar-]\nf.txt:5:+c {+X+}\nf.txt:6:+{+Y+}\nf.txt:7:+{+Z+}\n"},
      {"shift-jis shown in the locale's encoding", InEncoding("日本foo\n", FileEncoding::ShiftJis), {"--color=never"},
       "foo", "表", "f.txt:1:-日本[-foo-]\nf.txt:1:+日本{+表+}\n"},
      {"controls escaped", "\x1b[2Jfoo\n", {"--color=never"}, "foo", "bar",
       "f.txt:1:-^[[2J[-foo-]\nf.txt:1:+^[[2J{+bar+}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir state;
    Tree tree({{"f.txt", c.file}});
    std::vector<std::string> arguments = {"list"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {c.search, c.replace, tree.Folder()});
    const Outcome o = RunProgram(arguments, {"LANG=C.UTF-8", "XDG_STATE_HOME=" + state.Path()});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    // Only the front is compared, because counts and summary follow the occurrence lines in the
    // same output.
    EXPECT_EQ(o.out.substr(0, c.out.size()), c.out) << o.out;
    // Then the counts and the summary, as --count prints them alone.
    arguments.insert(arguments.begin() + 1, "--count");
    // The listing left the file as it was, so this second run sees the same matches and must print
    // exactly the rest of the first output.
    const Outcome counts = RunProgram(arguments, {"LANG=C.UTF-8", "XDG_STATE_HOME=" + state.Path()});
    EXPECT_EQ(o.out.substr(c.out.size()), counts.out);
    // The count is right-aligned in six columns, so a single digit has five spaces before it.
    EXPECT_THAT(counts.out, testing::StartsWith("     "));
  }
}

TEST(ListedLines, ListsHelpNamesItsOwnOptionsInTheLocalesLanguage) {
  for (const char* locale : {"LANG=C.UTF-8", "LANG=ja_JP.UTF-8"}) {
    SCOPED_TRACE(locale);
    // The locale is set for the started program only, so the test's own process keeps its
    // language.
    const Outcome o = RunProgram({"list", "--help"}, {locale});
    EXPECT_EQ(o.exitCode, 0);
    for (const char* option : {"--diff", "--count", "--color <WHEN>"}) EXPECT_THAT(o.out, testing::HasSubstr(option));
    EXPECT_THAT(o.out, testing::HasSubstr(std::string(locale) == "LANG=C.UTF-8" ? "unified diff" : "統一 diff"));
    EXPECT_THAT(RunProgram({"replace", "--help"}, {locale}).out, testing::Not(testing::HasSubstr("--diff")));
  }
}

// The window's listing: under each file's count, each changed line as it
// stands and as the run leaves it, the changes in 【】, long lines cut
// around them on a character's edge, in the window's code page.
class ListingWindow : public testing_support::FormTest {};

TEST_F(ListingWindow, ShowsEachOccurrenceBeforeAndAfterUnderItsFile) {
  // The row with the long line has 100 characters on each side of the match; 40 are kept on each
  // side and "…" marks both cuts. Its replacement is empty, which shows as 【】 so that the place
  // stays visible.
  struct Case {
    const char* name;
    CodePage cp;
    std::string file;
    bool regex;
    std::string search, replace;  // UTF-8
    std::string count, lines;     // UTF-8, the memo's CR LF as LF
    std::int64_t replaced = 1;
  } cases[] = {
      {"two on a line, one on the next", CodePage::Utf8, "one foo two foo\nnext foo\n", false, "foo", "bar",
       "     3 箇所　f.txt",
       "         1: one 【foo】 two 【foo】\n         → one 【bar】 two 【bar】\n"
       "         2: next 【foo】\n         → next 【bar】\n", 3},
      {"a long line cut", CodePage::Utf8, std::string(100, 'x') + "foo" + std::string(100, 'y') + "\n", false, "foo", "",
       "     1 箇所　f.txt",
       "         1: …" + std::string(40, 'x') + "【foo】" + std::string(40, 'y') + "…\n         → …" +
           std::string(40, 'x') + "【】" + std::string(40, 'y') + "…\n"},
      {"across a line break", CodePage::Utf8, "keep\nfoo\nbar tail\n", true, "foo\\s+bar", "joined",
       "     1 箇所　f.txt", "         2: 【foo↓bar】 tail\n         → 【joined】 tail\n"},
      {"shift-jis in a utf-8 window", CodePage::Utf8, InEncoding("日本foo\n", FileEncoding::ShiftJis), false, "foo", "ソ",
       "     1 箇所　f.txt　［Shift_JIS］", "         1: 日本【foo】\n         → 日本【ソ】\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testing_support::CodePageScope scope(c.cp);
    const ScratchDir tree;
    tree.Write("f.txt", c.file);
    // A click toggles the item and the form lives on through all cases, so it is clicked only when
    // its state differs from the one wanted.
    if (c.regex != form->RegexItem->Checked()) form->RegexItem->Click();
    // The result is dereferenced unchecked, so each text in the table must be convertible to the
    // case's code page.
    const auto typed = [&](const std::string& utf8) { return *Transcode(utf8, CodePage::Utf8, c.cp); };
    SetRun(tree.Path(), "*", typed(c.search), typed(c.replace), false, false);
    form->ListRunItem->Click();
    EXPECT_TRUE(boxes->Texts().empty());
    std::string lines;
    // Every line in the table must end in LF. Without one, find would give npos, lf + 1 would wrap
    // to 0 and the loop would start over.
    for (std::size_t at = 0; at < c.lines.size();) {
      const std::size_t lf = c.lines.find('\n', at);
      lines += typed(c.lines.substr(at, lf - at)) + "\r\n";
      at = lf + 1;
    }
    // The whole memo is compared, so a stray line before, between or after the expected ones fails
    // the case.
    EXPECT_EQ(MemoText(), typed(c.count) + "\r\n" + lines + testing_support::SummaryText({1, 1, 1, c.replaced, 0}));
    EXPECT_EQ(tree.Read("f.txt"), c.file);
  }
}

// In code page 932, a long line of double-byte characters is cut on
// their edges, never inside one.
TEST_F(ListingWindow, CutsLongLinesOnCharacterEdgesInEveryEncoding) {
  for (const FileEncoding encoding : {FileEncoding::ShiftJis, FileEncoding::EucJp, FileEncoding::Utf16Le, FileEncoding::Utf8}) {
    SCOPED_TRACE(EncodingName(encoding));
    const testing_support::CodePageScope scope(CodePage::Cp932);
    const ScratchDir tree;
    std::string wide;
    // Sixty characters on each side are more than the 40 that are kept, so both ends are cut. Each
    // takes three bytes in UTF-8 and two in the other encodings, so a cut that counted bytes would
    // keep a different number of them.
    for (int i = 0; i < 60; ++i) wide += "あ";
    tree.Write("f.txt", InEncoding(wide + "foo" + wide + "\n", encoding));
    if (form->RegexItem->Checked()) form->RegexItem->Click();
    SetRun(tree.Path(), "*", "foo", "x", false, false);
    form->ListRunItem->Click();
    std::string kept;
    for (int i = 0; i < 40; ++i) kept += "あ";
    const std::string memo = MemoText();
    const auto sjis = [](const std::string& utf8) { return *Transcode(utf8, CodePage::Utf8, CodePage::Cp932); };
    // The window stays in 932 whatever the file's encoding, so one expected text serves all four.
    // It is searched for rather than compared with the whole memo, which leaves the count line and
    // the summary out of the check.
    EXPECT_NE(memo.find(sjis("         1: …" + kept + "【foo】" + kept + "…\r\n         → …" + kept + "【x】" + kept + "…\r\n")),
              std::string::npos)
        << memo;
  }
}

}  // namespace
