// The replacement run told as stories: files and the user's answers go in,
// the files on disk, the counts, the waits and any failure come out.
// Against a small host, without the window.

#include "tests/StoryHost.h"
#include "tests/TestNames.h"

#include <sys/stat.h>

using namespace testing_support;
using run::Decision;

namespace {

constexpr auto Do = Decision::Replace;
constexpr auto Next = Decision::Skip;
constexpr auto All = Decision::ReplaceRestOfFile;
constexpr auto Stop = Decision::Stop;

// The user's own touches during a wait.
void TypeAtEnd(StoryHost& host) {
  // Moving the caret first drops the selection of the occurrence waited on, so the "!" goes in at
  // the end and "x tail" becomes "x tail!" with its x intact.
  host.Memo().SetCaret(host.Memo().Text().size());
  host.Memo().ReplaceSelection("!");
}
void SelectAbc(StoryHost& host) {
  // In "x abc x x" the caret at 2 with a length of 3 covers "abc". The answer Do then replaces
  // that instead of the first x, which is why the story ends as "x y y y".
  host.Memo().SetCaret(2);
  host.Memo().SetSelLength(3);
}
void ConfirmOff(StoryHost& host) { host.confirm = false; }

// One story is one run. Its answers are used up one per wait, and the outcome is compared as a
// whole text: the files, then a counts line, then one line per wait. The counts are folders,
// files, rewrites, replacements and skips, in that order.
struct Story {
  const char* name;
  std::map<std::string, std::string> files;
  bool confirm;
  std::vector<Answer> answers;
  std::string outcome;
  std::function<void(StoryHost&)> atPump = nullptr;
};

// The stories search for x and replace it with y. In "all lasts for one file" the first file skips
// one x and replaces four, and the second skips one and replaces one: 5 replacements and 2 skips.
// Replacements count when made in the buffer, so a stopped run can show 2 of them beside 0
// rewrites.
const Story kStories[] = {
    {"replace at every occurrence",
     {{"a.txt", "x1 x2 x3"}}, true, {{Do}, {Do}, {Do}},
     "a.txt: y1 y2 y3\ncounts 1 1 1 3 0\nwait a.txt: x\nwait a.txt: x\nwait a.txt: x\n"},
    {"next at every occurrence leaves the file",
     {{"a.txt", "x\nx"}}, true, {{Next}, {Next}},
     "a.txt: x\nx\ncounts 1 1 0 0 2\nwait a.txt: x\nwait a.txt: x\n"},
    {"all lasts for one file",
     {{"1.txt", "x x x x x"}, {"sub/2.txt", "x x"}}, true, {{Next}, {All}, {Next}, {Do}},
     "1.txt: x y y y y\nsub/2.txt: x y\ncounts 2 2 2 5 2\n"
     "wait 1.txt: x\nwait 1.txt: x\nwait 2.txt: x\nwait 2.txt: x\n"},
    {"stop after two replacements writes nothing",
     {{"a.txt", "x x x"}}, true, {{Do}, {Do}, {Stop}},
     "a.txt: x x x\ncounts 1 1 0 2 0\nwait a.txt: x\nwait a.txt: x\nwait a.txt: x\n"},
    {"stop at the second file ends the walk",
     {{"a/1.txt", "x"}, {"a/b/2.txt", "x"}, {"a/b/c/3.txt", "x"}}, true, {{Do}, {Stop}},
     "a/1.txt: y\na/b/2.txt: x\na/b/c/3.txt: x\ncounts 3 2 1 1 0\nwait 1.txt: x\nwait 2.txt: x\n"},
    {"an edit during a wait is saved though everything is skipped",
     {{"a.txt", "x tail"}}, true, {{Next, TypeAtEnd}},
     "a.txt: x tail!\ncounts 1 1 1 0 1\nwait a.txt: x\n"},
    {"the selection the user made is replaced and the search resumes behind it",
     {{"a.txt", "x abc x x"}}, true, {{Do, SelectAbc}, {Do}, {Do}},
     "a.txt: x y y y\ncounts 1 1 1 3 0\nwait a.txt: x\nwait a.txt: x\nwait a.txt: x\n"},
    {"clearing confirm during a wait keeps that wait",
     {{"a.txt", "x x x"}}, true, {{Next, ConfirmOff}},
     "a.txt: x y y\ncounts 1 1 1 2 1\nwait a.txt: x\n"},
    {"no wait with confirmation off",
     {{"a.txt", "x x"}}, false, {},
     "a.txt: y y\ncounts 1 1 1 2 0\n"},
    {"ticking confirm mid-run makes the next occurrence wait",
     {{"a.txt", "x x x"}}, false, {{Next}, {Do}},
     "a.txt: y x y\ncounts 1 1 1 2 1\nwait a.txt: x\nwait a.txt: x\n",
     [](StoryHost& host) { host.confirm = true; }},
    {"a stopped run changes no later file",
     {{"a.txt", "x"}, {"b/c.txt", "x"}}, true, {{Stop}},
     "a.txt: x\nb/c.txt: x\ncounts 1 1 0 0 0\nwait a.txt: x\n"},
};

void PrintTo(const Story& story, std::ostream* out) { *out << story.name; }

class RunStories : public ::testing::TestWithParam<Story> {};

// Everything the run reads from the host is set before Execute. The commands must be enabled again
// afterwards, also when the story ends in Stop.
TEST_P(RunStories, EndAsTold) {
  const Story& story = GetParam();
  ScratchDir dir;
  for (const auto& [name, content] : story.files) dir.Write(name, content);
  StoryHost host;
  host.directory = dir.Path();
  host.confirm = story.confirm;
  host.answers = story.answers;
  host.atPump = story.atPump;
  host.Execute();
  EXPECT_EQ(RenderOutcome(dir, host), story.outcome);
  EXPECT_TRUE(host.CommandsEnabled());
}

INSTANTIATE_TEST_SUITE_P(, RunStories, ::testing::ValuesIn(kStories), testing_support::NameFromDescription());

TEST(RunStoryFailures, AFailureEndsTheRunWithoutSummaryAndTheNextRunStartsAtOnce) {
  ScratchDir dir;
  dir.Write("a.txt", "x");
  dir.Write("b.txt", "x");
  // The read-only mode makes the save of a.txt fail after its text was replaced in the buffer.
  ASSERT_EQ(chmod((dir / "a.txt").c_str(), 0444), 0);
  StoryHost host;
  host.directory = dir.Path();
  host.Execute();
  EXPECT_EQ(host.FailureText(), "ﾌｧｲﾙ " + (dir / "a.txt") + " を作成できません.");
  EXPECT_EQ(host.Target(), dir / "a.txt");
  // The buffer still holds the replaced text that did not reach the disk.
  EXPECT_EQ(std::string(host.Memo().Text()), "y");
  EXPECT_TRUE(host.CommandsEnabled());
  EXPECT_FALSE(host.Busy());
}

}  // namespace
