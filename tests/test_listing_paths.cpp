// A literal search lists its lines in one pass of its own; a regular
// expression works through the run's own loop. For the same search the
// two list the same lines, and both are what `replace` makes of the file:
// the literal's diff, applied by patch, makes the tree what replace makes it.

#include "tests/ProgramRun.h"
#include "tests/Scratch.h"
#include "text/FileEncoding.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

using text::FileEncoding;
using testing_support::InEncoding;
using testing_support::Outcome;
using testing_support::RunProgram;
using testing_support::ScratchDir;

namespace {

struct PathCase {
  const char* name;
  std::string file;                  // the file's bytes
  std::vector<std::string> options;  // for both searches
  std::string search, replace;       // typed (UTF-8); the replacement holds no '$' or '\'
};

std::string Sjis(const std::string& utf8) { return InEncoding(utf8, FileEncoding::ShiftJis); }

const PathCase kCases[] = {
    {"several on a line, no final newline", "foo x foo foo\nmid\nfoofoo", {}, "foo", "barbaz"},
    {"each search resumes behind the last", "aaaaa\naaa\n", {}, "aa", "a"},
    {"the replacement holds the search", "foo foo\nfoo\n", {}, "foo", "foofoo"},
    {"removed", "a foo b\nfoo\nfoo\n", {}, "foo", ""},
    {"across a line break", "keep foo\nbar tail\nfoo\nbar", {}, "foo\r\nbar", "joined"},
    {"a whole line taken", "foo\nfoo\nx\nfoo\n", {}, "foo\r\n", ""},
    {"a line added", "a;b\nc;\n", {}, ";", "1\r\n2"},
    {"cr lf", "one foo\r\ntwo\r\nthree foo\r\n", {}, "foo", "b"},
    {"shift-jis, never on a second byte", Sjis("ソ\\ソ\n表\\\n\\"), {}, "\\", "表"},
    {"shift-jis, several", Sjis("日本 foo\n語\nfoo foo"), {}, "foo", "表ソ"},
    {"euc-jp", InEncoding("日本語 foo\r\nfoo", FileEncoding::EucJp), {}, "foo", "表"},
    {"utf-16le", InEncoding("1\nfoo\n3 foo foo\n", FileEncoding::Utf16Le), {}, "foo", "日"},
    {"utf-8 with bom", InEncoding("foo\nx foo\n", FileEncoding::Utf8Bom), {}, "foo", "y"},
    {"letter case folded", "Foo fOO\nfoo x FOO\n", {"-i"}, "foo", "bar"},
    {"no match", "nothing here\n", {}, "foo", "bar"},
};

// The search as a regular expression of its own bytes, where a line break
// is one "\n".
std::string Quoted(std::string search) {
  for (std::size_t at = search.find("\r\n"); at != std::string::npos; at = search.find("\r\n", at))
    search.erase(at, 1);
  return "\\Q" + search + "\\E";
}

std::string Folder(const ScratchDir& dir) { return dir.Path().substr(0, dir.Path().size() - 1); }

class ListingPaths : public testing::TestWithParam<PathCase> {
 protected:
  Outcome List(const std::vector<std::string>& form, const std::string& search, const ScratchDir& tree) {
    const PathCase& c = GetParam();
    std::vector<std::string> arguments = {"list"};
    arguments.insert(arguments.end(), form.begin(), form.end());
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {"--", search, c.replace, Folder(tree)});
    return RunProgram(arguments, {"LANG=C.UTF-8", "XDG_STATE_HOME=" + state_.Path()});
  }
  ScratchDir state_;
};

TEST_P(ListingPaths, TheLiteralListsWhatTheRunsLoopListsAndWhatReplaceDoes) {
  const PathCase& c = GetParam();
  ScratchDir tree, replaced, patched;
  for (ScratchDir* dir : {&tree, &replaced, &patched}) dir->Write("f.txt", c.file);

  const Outcome literal = List({"--color=never"}, c.search, tree);
  ASSERT_EQ(literal.exitCode, 0) << literal.err;
  // The same search as a regular expression: the run's loop.
  const Outcome looped = List({"--color=never", "-E"}, Quoted(c.search), tree);
  ASSERT_EQ(looped.exitCode, 0) << looped.err;
  EXPECT_EQ(literal.out, looped.out);

  std::vector<std::string> arguments = {"replace"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  arguments.insert(arguments.end(), {"--", c.search, c.replace, Folder(replaced)});
  ASSERT_EQ(RunProgram(arguments, {"LANG=C.UTF-8", "XDG_STATE_HOME=" + state_.Path()}).exitCode, 0);
  const Outcome diff = List({"--diff"}, c.search, tree);
  ASSERT_EQ(diff.exitCode, 0) << diff.err;
  ScratchDir patches;
  patches.Write("f.patch", diff.out);
  const std::string apply = "cd '" + Folder(patched) + "' && patch -p1 --binary -s < '" + (patches / "f.patch") + "'";
  EXPECT_EQ(std::system((apply + " >/dev/null 2>&1").c_str()), 0) << diff.out;
  EXPECT_EQ(patched.Read("f.txt"), replaced.Read("f.txt")) << diff.out;
  EXPECT_EQ(diff.out.empty(), replaced.Read("f.txt") == c.file);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListingPaths, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PathCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

}  // namespace
