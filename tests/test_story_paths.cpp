// One table of replacement stories through every way a run can go: the
// files read ahead or loaded as met; saved by an exchange of names, by a
// rename where the file system cannot exchange, or in place behind a copy;
// through the window and through the terminal. Every path must leave the
// same bytes and report the same summary.

#include "files/SaveSteps.h"
#include "tests/FormFixture.h"
#include "tests/ProgramRun.h"
#include "tests/StoryHost.h"
#include "text/CodePage.h"
#include "text/FileEncoding.h"
#include "text/TextCodec.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

using namespace testing_support;
using namespace text;
using text::CodePage;

namespace {

using Files = std::map<std::string, std::string>;

std::string ShiftJis(const std::string& utf8) { return *text::Transcode(utf8, CodePage::Utf8, CodePage::Cp932); }
std::string Utf16Le(const std::string& utf8) {
  return text::Utf8ToUtf16("\xEF\xBB\xBF" + utf8, text::FileEncoding::Utf16Le);
}

struct PathStory {
  const char* name;
  Files before;
  const char* search;
  const char* replace;
  bool regex;
  Files after;
  Counters counts;
};

const PathStory kStories[] = {
    {"literal in LF, CR LF and Shift-JIS files",
     {{"a.txt", "x1 x2\n"}, {"sub/b.txt", "x\r\nx\r\n"}, {"c.txt", ShiftJis("表x\n")}, {"d.txt", "none\n"}},
     "x", "yy", false,
     {{"a.txt", "yy1 yy2\n"}, {"sub/b.txt", "yy\r\nyy\r\n"}, {"c.txt", ShiftJis("表yy\n")}, {"d.txt", "none\n"}},
     {2, 4, 3, 5, 0}},
    {"a regular expression with groups, a UTF-16 file among UTF-8 ones",
     {{"a.txt", "me@old.example\n"}, {"b.txt", Utf16Le("you@old.example\r\n")}},
     "(\\w+)@old", "$1@new", true,
     {{"a.txt", "me@new.example\n"}, {"b.txt", Utf16Le("you@new.example\r\n")}},
     {1, 2, 2, 2, 0}},
    {"a file with a NUL byte is never written",
     {{"bin.txt", std::string("x\0x", 3)}, {"t.txt", "x"}},
     "x", "y", false,
     {{"bin.txt", std::string("x\0x", 3)}, {"t.txt", "y"}},
     {1, 2, 1, 1, 0}},
};

enum class SavePath { Exchange, RenameWithoutExchange, InPlace };
const char* NameOf(SavePath path) {
  switch (path) {
    case SavePath::Exchange: return "exchange";
    case SavePath::RenameWithoutExchange: return "rename without exchange";
    case SavePath::InPlace: return "in place";
  }
  return "";
}

// A tree of the story's files; for a save in place, each file has a
// second name elsewhere, so that a rename would lose something.
struct StoryTree {
  ScratchDir dir, elsewhere, state;
  StoryTree(const PathStory& story, SavePath path) {
    for (const auto& [name, bytes] : story.before) dir.Write(name, bytes);
    if (path != SavePath::InPlace) return;
    for (const auto& [name, bytes] : story.before) {
      const std::string link = elsewhere / std::to_string(std::hash<std::string>{}(name));
      EXPECT_EQ(::link((dir / name).c_str(), link.c_str()), 0) << name;
    }
  }
  // Every file's bytes; a second name must hold what its file holds.
  void Expect(const PathStory& story, SavePath path) const {
    EXPECT_EQ(dir.Files(), story.after);
    if (path != SavePath::InPlace) return;
    for (const auto& [name, bytes] : story.after)
      EXPECT_EQ(elsewhere.Read(std::to_string(std::hash<std::string>{}(name))), bytes) << name << ": not in place";
  }
};

// Where the file system cannot exchange names, for the saves handed these
// seams, for one scope.
class NoExchange {
 public:
  NoExchange(files::SaveSeams& seams, SavePath path) : seams_(seams), active_(path == SavePath::RenameWithoutExchange) {
    if (active_) seams_.exchange = [this](int, const char*, const char*) {
      ++asked_;
      errno = EINVAL;
      return -1;
    };
  }
  ~NoExchange() {
    if (!active_) return;
    seams_.exchange = nullptr;
    EXPECT_GT(asked_, 0) << "no save asked for an exchange";
  }
  NoExchange(const NoExchange&) = delete;
  NoExchange& operator=(const NoExchange&) = delete;

 private:
  files::SaveSeams& seams_;
  bool active_;
  int asked_ = 0;
};

std::string WithLf(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

constexpr SavePath kSavePaths[] = {SavePath::Exchange, SavePath::RenameWithoutExchange, SavePath::InPlace};

TEST(StoryPaths, TheRunObjectWithAndWithoutTheReadAhead) {
  const CodePageScope scope(CodePage::Utf8);
  for (const PathStory& story : kStories) {
    for (SavePath path : kSavePaths) {
      for (run::ReadAheadUse use : {run::ReadAheadUse::ReadAhead, run::ReadAheadUse::LoadOnly}) {
        SCOPED_TRACE(std::string(story.name) + ", " + NameOf(path) +
                     (use == run::ReadAheadUse::ReadAhead ? ", read ahead" : ", loaded as met"));
        const StoryTree tree(story, path);
        const StateHomeScope state(tree.state.Path());
        StoryHost host(text::kWorkingBufferCapacity, use);
        const NoExchange exchange(host.seams, path);
        host.directory = tree.dir.Path();
        host.search = story.search;
        host.replace = story.replace;
        if (story.regex) host.options.matching = run::Matching::RegularExpression;
        host.Execute();
        EXPECT_EQ(host.FailureText(), "");
        tree.Expect(story, path);
        EXPECT_EQ(WithLf(std::string(host.Memo().Text())), WithLf(SummaryText(story.counts)));
      }
    }
  }
}

class StoryPathsThroughTheWindow : public FormTest {};

TEST_F(StoryPathsThroughTheWindow, EachSavePath) {
  const CodePageScope scope(CodePage::Utf8);
  for (const PathStory& story : kStories) {
    for (SavePath path : kSavePaths) {
      SCOPED_TRACE(std::string(story.name) + ", " + NameOf(path));
      const StoryTree tree(story, path);
      const StateHomeScope state(tree.state.Path());
      const NoExchange exchange(seams, path);
      SetRun(tree.dir.Path(), "*.txt", story.search, story.replace);
      form->RegexItem->SetChecked(story.regex);
      Execute();
      EXPECT_TRUE(boxes->Texts().empty());
      tree.Expect(story, path);
      EXPECT_EQ(WithLf(MemoText()), WithLf(SummaryText(story.counts)));
    }
  }
}

// The terminal is a process of its own: the file system's exchange is what
// it is there.
TEST(StoryPaths, ThroughTheTerminal) {
  const CodePageScope scope(CodePage::Utf8);
  for (const PathStory& story : kStories) {
    for (SavePath path : {SavePath::Exchange, SavePath::InPlace}) {
      SCOPED_TRACE(std::string(story.name) + ", " + NameOf(path));
      const StoryTree tree(story, path);
      std::vector<std::string> arguments{"replace", "-s"};
      if (story.regex) arguments.push_back("-E");
      arguments.insert(arguments.end(), {story.search, story.replace, tree.dir.Path(), "*.txt"});
      const Outcome o = RunProgram(arguments, {"LANG=C.UTF-8", "XDG_STATE_HOME=" + tree.state.Path()});
      EXPECT_EQ(o.err, "");
      EXPECT_EQ(o.exitCode, 0);
      tree.Expect(story, path);
      EXPECT_EQ(o.out, WithLf(SummaryText(story.counts)));
    }
  }
}

}  // namespace
