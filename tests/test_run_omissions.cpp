// No run reports success for work it skipped: a folder that cannot be
// searched and a file whose encoding cannot hold the replacement are named
// after the five counts, which stay as they are; the terminal exits 1.
// And a tree of any depth is walked with a bounded number of descriptors.

#include "run/Commands.h"
#include "run/TreeWalk.h"
#include "tests/FormFixture.h"
#include "tests/NoFileOverride.h"
#include "tests/ProgramRun.h"
#include "tests/StoryHost.h"
#include "text/CodePage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace text;

using namespace testing_support;
using testing_support::Ansi;
using text::CodePage;
using testing::HasSubstr;

namespace {

// The memo's line for an omission: the words around the path.
std::string Line(const char* before, const std::string& path, const char* after) {
  return Ansi(before) + path + Ansi(after) + "\r\n";
}

class RunOmissions : public FormTest {};

TEST_F(RunOmissions, AChosenFolderThatCannotBeSearchedIsNamedAfterTheCounts) {
  dir.Write("file.txt", "x");
  struct Case {
    const char* name;
    std::string folder;
    std::string line;
  } cases[] = {
      {"missing", dir / "absent/", Line("ﾌｫﾙﾀﾞ ", dir / "absent/", " はありません")},
      {"a file", dir / "file.txt/", Line("", dir / "file.txt/", " はﾌｫﾙﾀﾞではありません")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRun(c.folder, "*.txt", "x", "y");
    Execute();
    EXPECT_EQ(MemoText(), SummaryText({1, 0, 0, 0, 0}) + "\r\n" + c.line);
    EXPECT_TRUE(boxes->Texts().empty());
  }
}

TEST_F(RunOmissions, ASubfolderThatMayNotBeReadIsCountedSkippedAndNamed) {
  dir.Write("a.txt", "x");
  dir.Write("closed/b.txt", "x");
  dir.Write("open/c.txt", "x");
  ASSERT_EQ(::chmod((dir / "closed").c_str(), 0), 0);
  {
    const NoFileOverride asAnyUser;
    SetRun(dir.Path(), "*.txt", "x", "y");
    Execute();
  }
  ::chmod((dir / "closed").c_str(), 0700);
  EXPECT_EQ(dir.Read("a.txt"), "y");
  EXPECT_EQ(dir.Read("open/c.txt"), "y");
  EXPECT_EQ(dir.Read("closed/b.txt"), "x");
  EXPECT_EQ(MemoText(),
            SummaryText({3, 2, 2, 2, 0}) + "\r\n" + Line("ﾌｫﾙﾀﾞ ", dir / "closed/", " を開く権限がありません"));
  EXPECT_TRUE(boxes->Texts().empty());
}

TEST_F(RunOmissions, AFileWhoseEncodingCannotHoldTheReplacementIsLeftAndNamed) {
  // Shift-JIS for "検索 x" and nothing of it: an emoji has no place there.
  dir.Write("sjis.txt", "\x8c\x9f\x8d\xf5 x\n");
  dir.Write("utf8.txt", "検索 x\n");
  dir.Write("other.txt", "\x8c\x9f\x8d\xf5 none\n");
  SetRun(dir.Path(), "*.txt", "x", "😀");
  Execute();
  EXPECT_EQ(dir.Read("sjis.txt"), "\x8c\x9f\x8d\xf5 x\n");
  EXPECT_EQ(dir.Read("utf8.txt"), "検索 😀\n");
  // Only the file that holds the search text is named.
  EXPECT_EQ(MemoText(), SummaryText({1, 3, 1, 1, 0}) + "\r\n" +
                            Line("ﾌｧｲﾙ ", dir / "sjis.txt", " は Shift_JIS で置換文字列の「😀」を表せません"));
}

// Descriptors of folders this process holds open (those of files come
// and go with the read-ahead).
int OpenFolders() {
  int count = 0;
  DIR* fds = ::opendir("/proc/self/fd");
  while (const dirent* entry = ::readdir(fds)) {
    struct stat st {};
    const std::string path = std::string("/proc/self/fd/") + entry->d_name;
    if (entry->d_name[0] != '.' && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ++count;
  }
  ::closedir(fds);
  return count;
}

// A chain of `depth` folders "d" below dir, each with f.txt holding "x".
void MakeChain(const ScratchDir& dir, int depth) {
  std::string path;
  for (int i = 0; i < depth; ++i) {
    path += "d/";
    dir.Write(path + "f.txt", "x");
  }
}

TEST(DeepWalk, HoldsABoundedNumberOfFoldersOpenAndFindsEveryFile) {
  constexpr int kDepth = 80;
  ScratchDir dir;
  const StateHomeScope state(dir / "state");
  MakeChain(dir, kDepth);
  StoryHost host;
  host.directory = dir.Path();
  const int before = OpenFolders();
  int most = before;
  host.atPump = [&](StoryHost&) { most = std::max(most, OpenFolders()); };
  host.Execute();
  EXPECT_EQ(host.FailureText(), "");
  EXPECT_EQ(host.run.Counters(), (run::RunCounters{kDepth + 1, kDepth, kDepth, kDepth, 0}));
  EXPECT_TRUE(host.run.Omitted().empty());
  // Two for each folder held, the root's among them (the folder and its
  // listing); some for the read-ahead's listings and the undo record. A
  // folder or two per level would be three times as many.
  EXPECT_LE(most - before, 2 * static_cast<int>(run::TreeWalk::kHeldFolders + 1) + 16);
}

// A tree deeper than the folders held: d/ with a long chain below d/d/,
// and a file in d/e/ that the walk reaches only after coming back up to a
// folder it had let go of.
struct TreeWithSideBranch {
  ScratchDir dir;
  TreeWithSideBranch() {
    MakeChain(dir, static_cast<int>(run::TreeWalk::kHeldFolders) + 6);
    dir.Write("d/e/side.txt", "x");
  }
};

TEST(DeepWalk, AFolderLetGoOfIsFoundAgainWhenTheFolderBelowItMoved) {
  TreeWithSideBranch tree;
  StoryHost host;
  host.directory = tree.dir.Path();
  bool moved = false;
  // Deep in the chain, d/d moves out of d: ".." of it no longer leads to d.
  host.atPump = [&](StoryHost& h) {
    if (moved || h.run.Counters().DirCount < static_cast<int>(run::TreeWalk::kHeldFolders) + 5) return;
    moved = ::rename((tree.dir / "d/d").c_str(), (tree.dir / "moved").c_str()) == 0;
  };
  host.Execute();
  ASSERT_TRUE(moved);
  EXPECT_EQ(tree.dir.Read("d/e/side.txt"), "y");
  EXPECT_TRUE(host.run.Omitted().empty());
}

TEST(DeepWalk, AFolderLetGoOfThatCannotBeFoundAgainIsNamed) {
  TreeWithSideBranch tree;
  StoryHost host;
  host.directory = tree.dir.Path();
  bool moved = false;
  // d/d moves out of d, and d itself gives way to another folder.
  host.atPump = [&](StoryHost& h) {
    if (moved || h.run.Counters().DirCount < static_cast<int>(run::TreeWalk::kHeldFolders) + 5) return;
    moved = ::rename((tree.dir / "d/d").c_str(), (tree.dir / "moved").c_str()) == 0 &&
            ::rename((tree.dir / "d").c_str(), (tree.dir / "old").c_str()) == 0 &&
            ::mkdir((tree.dir / "d").c_str(), 0700) == 0;
  };
  host.Execute();
  ASSERT_TRUE(moved);
  ASSERT_EQ(host.run.Omitted().size(), 1u);
  EXPECT_EQ(host.run.Omitted()[0].path, tree.dir / "d/");
  EXPECT_EQ(host.run.Omitted()[0].kind, run::OmissionKind::FolderChanged);
}

// The terminal: the summary as ever on standard output, then a line per
// omission on standard error, and exit status 1.
struct TerminalTree {
  ScratchDir dir, state;
  Outcome Run(std::vector<std::string> arguments, const std::function<void()>& inChild = nullptr) const {
    return RunProgram(arguments, {"LANG=C.UTF-8", "XDG_STATE_HOME=" + state.Path()}, inChild);
  }
};

std::string TerminalSummary(const Counters& c) {
  std::string text = SummaryText(c);
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

TEST(TerminalOmissions, AMissingFolderIsNamedOnStandardErrorAndTheExitStatusIsOne) {
  TerminalTree tree;
  const Outcome o = tree.Run({"replace", "x", "y", tree.dir / "absent"});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.out, TerminalSummary({1, 0, 0, 0, 0}));
  EXPECT_EQ(o.err, "numoria: ﾌｫﾙﾀﾞ " + (tree.dir / "absent/") +
                       " はありません: openat: No such file or directory\n");
}

TEST(TerminalOmissions, TheListingNamesWhatItCouldNotRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to become another user";
  TerminalTree tree;
  tree.dir.Write("a.txt", "x");
  tree.dir.Write("unread.txt", "x");
  tree.dir.Write("closed/b.txt", "x");
  ASSERT_EQ(::chmod(tree.dir.Path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod((tree.dir / "a.txt").c_str(), 0666), 0);
  ASSERT_EQ(::chmod((tree.dir / "unread.txt").c_str(), 0), 0);
  ASSERT_EQ(::chmod((tree.dir / "closed").c_str(), 0), 0);
  const Outcome o = tree.Run({"list", "-s", "x", "y", tree.dir.Path()}, [] {
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(3);
  });
  ::chmod((tree.dir / "closed").c_str(), 0700);
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_THAT(o.err, HasSubstr("numoria: ﾌｧｲﾙ " + (tree.dir / "unread.txt") + " は開けません: "));
  EXPECT_THAT(o.err, HasSubstr(": Permission denied\n"));
  EXPECT_THAT(o.err, HasSubstr("numoria: ﾌｫﾙﾀﾞ " + (tree.dir / "closed/") + " を開く権限がありません: openat: Permission denied\n"));
  EXPECT_THAT(o.out, HasSubstr(TerminalSummary({2, 2, 1, 1, 0})));
}

TEST(TerminalOmissions, ATreeDeeperThanTheDescriptorLimitIsWalkedWhole) {
  constexpr int kDepth = 300;
  TerminalTree tree;
  MakeChain(tree.dir, kDepth);
  const Outcome o = tree.Run({"replace", "-s", "x", "y", tree.dir.Path()}, [] {
    const rlimit few{64, 64};
    if (::setrlimit(RLIMIT_NOFILE, &few) != 0) ::_exit(3);
  });
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.out, TerminalSummary({kDepth + 1, kDepth, kDepth, kDepth, 0}));
}

}  // namespace
