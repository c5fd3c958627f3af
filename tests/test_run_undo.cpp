// The undo of whole runs: Execute, then Undo, against the small host, with
// each test's own state folder for the record. The files on disk, the
// listing of what the undo did and the caption tell the story.

#include "base/Failure.h"
#include "files/SaveNames.h"
#include "files/SaveSteps.h"
#include "tests/ChildProcess.h"
#include "tests/FileFaults.h"
#include "tests/StoryHost.h"
#include "tests/SyscallKill.h"
#include "tests/TestNames.h"
#include "text/CodePage.h"
#include "undo/RecordSweeper.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <tuple>

using namespace text;
using namespace files;

using namespace testing_support;
using testing_support::Ansi;
using text::CodePage;
using files::SaveStep;
using run::Decision;

namespace {

// Uses lstat, so a symbolic link is described itself and not its target. A failed call is reported
// but does not end the test, and the zeroed struct is returned.
struct stat Lstat(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// Content, mode, inode and modification time of every file.
std::map<std::string, std::string> Fingerprints(const ScratchDir& dir) {
  std::map<std::string, std::string> prints;
  for (const auto& [name, content] : dir.Files()) {
    const struct stat st = Lstat(dir / name);
    prints[name] = content + "|" + std::to_string(st.st_mode) + "|" + std::to_string(st.st_ino) + "|" +
                   std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  }
  return prints;
}

// The whole st_mode is kept, file type bits included, so a check of the permissions alone must
// mask it.
std::map<std::string, mode_t> ModesOf(const ScratchDir& dir) {
  std::map<std::string, mode_t> modes;
  for (const auto& [name, content] : dir.Files()) modes[name] = Lstat(dir / name).st_mode;
  return modes;
}

// The working buffer's lines, sorted (the record keeps the walk's order,
// which is the file system's), one per line.
std::string SortedLines(std::string_view text) {
  std::vector<std::string> lines;
  // Splits at LF and drops a CR before it, so CR LF text and the LF text built by the tests
  // compare equal: "b\r\na\r\n" gives "a\nb\n". Blank lines are kept and sort to the front. The
  // emptiness check is needed because back() on an empty string is undefined.
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  std::string sorted;
  for (const auto& line : lines) sorted += line + "\n";
  return sorted;
}

// What the undo lists, in the same sorted form.
std::string UndoListing(const std::vector<std::string>& restored, const std::vector<std::string>& changed) {
  // Builds the text as the undo lays it out: one line per path, a blank line, then the two totals.
  // It goes through SortedLines like the buffer does, so callers may pass the paths in any order.
  std::string text;
  // Paths are UTF-8; the listing holds them in the code page.
  for (const auto& path : restored) text += Ansi("戻しました　" + path) + "\n";
  for (const auto& path : changed) text += Ansi("戻せません　変更されています　" + path) + "\n";
  text += "\n" + Ansi("戻したファイル数　＝ ") + std::to_string(restored.size()) + "\n";
  text += Ansi("戻せないファイル数＝ ") + std::to_string(changed.size()) + "\n";
  return SortedLines(text);
}

class RunUndo : public ::testing::Test {
 protected:
  // The order of these members matters. The scope is built from the path of the state folder, and
  // as the last member it is destroyed first, before that folder goes away.
  ScratchDir tree, state;
  StateHomeScope stateHome{state.Path()};

  // A host for a run over the tree.
  static void Aim(StoryHost& host, const ScratchDir& tree, const std::string& search, const std::string& replace) {
    // Sets the folder and the two texts and leaves the rest of the host alone, so one host can be
    // aimed again for a second run. The tree is a parameter because some tests run over a folder
    // other than the fixture's.
    host.directory = tree.Path();
    host.search = search;
    host.replace = replace;
  }
};

// Covers both ways of saving in one run: plain files, which get a new file put in their place, and
// a file with a second name, which is rewritten in place. It is repeated per code page because the
// contents are encoded in it, while the file names stay UTF-8.
TEST_F(RunUndo, GivesEveryFileBackByteForByteWithItsModeAndLinks) {
  for (CodePage cp : {CodePage::Cp932, CodePage::Utf8}) {
    SCOPED_TRACE(cp == CodePage::Cp932 ? "code page 932" : "UTF-8");
    CodePageScope scope(cp);
    ScratchDir files;
    files.Write("top.txt", Ansi("検索 one\n検索 two\n"));
    files.Write("sub/crlf.txt", Ansi("検索\r\n検索\r\n"));
    files.Write("sub/deeper/mode.txt", Ansi("a 検索"));
    ASSERT_EQ(::chmod((files / "sub/deeper/mode.txt").c_str(), 0640), 0);
    files.Write("sub/linked.txt", Ansi("検索 linked\n"));
    ASSERT_EQ(::link((files / "sub/linked.txt").c_str(), (files / "sub/linked.keep").c_str()), 0);
    files.Write("sub/名前.txt", Ansi("検索"));
    files.Write("untouched.txt", "nothing");
    const auto before = Fingerprints(files);
    const std::map<std::string, std::string> contentBefore = files.Files();
    const auto modesBefore = ModesOf(files);
    const ino_t linkedInode = Lstat(files / "sub/linked.txt").st_ino;

    StoryHost host;
    Aim(host, files, Ansi("検索"), Ansi("置換え"));
    host.Execute();
    ASSERT_EQ(host.FailureText(), "");
    // Three folders: the top, sub and sub/deeper. Six files are counted although seven exist, as
    // linked.keep is not among them. Five are rewritten, all but untouched.txt, and the
    // replacements add up as 2 + 2 + 1 + 1 + 1 = 7.
    ASSERT_EQ(host.run.Counters(), (run::RunCounters{3, 6, 5, 7, 0}));
    ASSERT_EQ(files.Read("sub/linked.keep"), Ansi("置換え linked\n")) << "saved in place";
    ASSERT_NE(Lstat(files / "top.txt").st_ino, Lstat(files / "sub/crlf.txt").st_ino);
    ASSERT_TRUE(run::Commands::CanUndo());

    host.run.Undo();

    EXPECT_EQ(files.Files(), contentBefore);
    EXPECT_EQ(ModesOf(files), modesBefore);
    // Checked against the literal mode as well, so the test does not rest on the modes gathered
    // earlier.
    EXPECT_EQ(Lstat(files / "sub/deeper/mode.txt").st_mode & 07777, 0640u);
    // The inode must survive the undo too. Restoring by rename would leave linked.keep on the
    // replaced content and split the two names apart.
    EXPECT_EQ(Lstat(files / "sub/linked.txt").st_ino, linkedInode);
    EXPECT_EQ(Lstat(files / "sub/linked.keep").st_ino, linkedInode);
    EXPECT_EQ(Lstat(files / "sub/linked.txt").st_nlink, 2u);
    // The fingerprint holds the inode and the modification time, so this fails even if the file
    // was rewritten with the same bytes.
    EXPECT_EQ(Fingerprints(files).at("untouched.txt"), before.at("untouched.txt"));
    EXPECT_EQ(host.Target(), "置換えを元に戻しました。");
    EXPECT_EQ(SortedLines(host.Memo().Text()),
              UndoListing({files / "top.txt", files / "sub/crlf.txt", files / "sub/deeper/mode.txt",
                           files / "sub/linked.txt", files / "sub/名前.txt"},
                          {}));
    // A complete undo uses up the record of the run.
    EXPECT_FALSE(run::Commands::CanUndo());
  }
}

// Neither a rename nor a hard link can cross file systems, so here the record has to hold copies
// of the old content. One file is saved by rename and the other, through its second name, in
// place.
TEST(RunUndoRecord, OnAnotherFileSystemTheRecordCopiesAndTheUndoGivesBack) {
  ScratchDir tree, elsewhere;
  ShmScratch state;
  if (!state.OnAnotherDeviceThan(tree.Path()))
    GTEST_SKIP() << "needs /dev/shm on another file system than the scratch tree";
  const StateHomeScope stateHome(state.Path());
  tree.Write("renamed.txt", "x one\n");
  tree.Write("sub/linked.txt", "x two\r\n");
  ASSERT_EQ(::link((tree / "sub/linked.txt").c_str(), (elsewhere / "linked").c_str()), 0);
  const auto before = tree.Files();
  StoryHost host;
  host.directory = tree.Path();
  host.Execute();
  ASSERT_EQ(host.run.Counters().RewriteCount, 2);

  host.run.Undo();

  EXPECT_EQ(tree.Files(), before);
  // Read through the name outside the tree, which shows that the old bytes went back into the
  // shared inode.
  EXPECT_EQ(elsewhere.Read("linked"), "x two\r\n");
  EXPECT_EQ(SortedLines(host.Memo().Text()), UndoListing({tree / "renamed.txt", tree / "sub/linked.txt"}, {}));
}

TEST_F(RunUndo, GivesBackAFileBelowAPathOverFourKiB) {
  // 25 levels of 200 give at least 5000 bytes, past the 4096 of PATH_MAX. A single system call
  // cannot take such a path, so the files are written and read through the helper.
  const DeepFolders deep(tree.Path(), 25, 200);
  ASSERT_TRUE(deep.Made());
  deep.Write("deep.txt", "x\n");
  ASSERT_GT(deep.Path().size(), 4096u);
  StoryHost host;
  Aim(host, tree, "x", "y");
  host.Execute();
  ASSERT_EQ(deep.Read("deep.txt"), "y\n");

  host.run.Undo();

  EXPECT_EQ(deep.Read("deep.txt"), "x\n");
  EXPECT_EQ(SortedLines(host.Memo().Text()), UndoListing({deep.Path() + "deep.txt"}, {}));
}

TEST_F(RunUndo, AFileEditedSinceTheRunIsLeftAndReported) {
  tree.Write("a.txt", "x");
  tree.Write("b.txt", "x");
  StoryHost host;
  Aim(host, tree, "x", "y");
  host.Execute();
  ASSERT_EQ(tree.Files(), (std::map<std::string, std::string>{{"a.txt", "y"}, {"b.txt", "y"}}));
  // The content is no longer what the run wrote, so giving back the old bytes would destroy the
  // edit. The undo has to leave b.txt, name it, and still restore a.txt.
  tree.Write("b.txt", "edited");

  host.run.Undo();

  EXPECT_EQ(tree.Files(), (std::map<std::string, std::string>{{"a.txt", "x"}, {"b.txt", "edited"}}));
  EXPECT_EQ(SortedLines(host.Memo().Text()), UndoListing({tree / "a.txt"}, {tree / "b.txt"}));
}

TEST_F(RunUndo, ANewProgramUndoesThePreviousOnesRun) {
  tree.Write("a.txt", "x x");
  tree.Write("sub/b.txt", "x\r\n");
  const auto before = tree.Files();
  {
    // The first host is gone before the second exists, so what the undo knows can come only from
    // the state folder.
    StoryHost first;
    Aim(first, tree, "x", "y");
    first.Execute();
    ASSERT_EQ(first.FailureText(), "");
  }
  ASSERT_NE(tree.Files(), before);

  StoryHost second;
  EXPECT_TRUE(run::Commands::CanUndo());
  // No directory or search text is set on this host: the undo takes its paths from the record.
  second.run.Undo();

  EXPECT_EQ(tree.Files(), before);
  EXPECT_EQ(SortedLines(second.Memo().Text()), UndoListing({tree / "a.txt", tree / "sub/b.txt"}, {}));
}

TEST_F(RunUndo, AStoppedRunIsUndoneAsFarAsItWent) {
  tree.Write("1.txt", "x");
  tree.Write("sub/2.txt", "x");
  tree.Write("sub/deeper/3.txt", "x");
  StoryHost host;
  Aim(host, tree, "x", "y");
  host.confirm = true;
  // The first answer lets 1.txt be saved and the second ends the run at the next file, before
  // anything there is written.
  host.answers = {{Decision::Replace}, {Decision::Stop}};
  host.Execute();
  ASSERT_EQ(tree.Read("1.txt"), "y");
  // Taken after the run and without 1.txt, so the comparison below shows that the undo did not
  // touch the files the run left alone.
  auto expected = Fingerprints(tree);
  expected.erase("1.txt");

  host.run.Undo();

  EXPECT_EQ(tree.Read("1.txt"), "x");
  auto after = Fingerprints(tree);
  after.erase("1.txt");
  EXPECT_EQ(after, expected);
  EXPECT_EQ(SortedLines(host.Memo().Text()), UndoListing({tree / "1.txt"}, {}));
}

// Runs are undone last first. b.txt goes from "x y" to "y y" to "z z" and comes back by the same
// steps. c.txt holds y from the start, so the first run does not change it and the second does.
TEST_F(RunUndo, TwoUndosTakeTwoRunsBackAndAThirdFindsNothing) {
  tree.Write("a.txt", "x");
  tree.Write("b.txt", "x y");
  tree.Write("c.txt", "y");
  const auto original = tree.Files();
  StoryHost host;
  Aim(host, tree, "x", "y");
  host.Execute();
  const auto afterFirst = tree.Files();
  Aim(host, tree, "y", "z");
  host.Execute();
  ASSERT_EQ(tree.Files(),
            (std::map<std::string, std::string>{{"a.txt", "z"}, {"b.txt", "z z"}, {"c.txt", "z"}}));

  host.run.Undo();
  EXPECT_EQ(tree.Files(), afterFirst);
  host.run.Undo();
  EXPECT_EQ(tree.Files(), original);

  // With nothing left to undo, the caption changes but the listing of the previous undo stays in
  // the buffer.
  const std::string listing(host.Memo().Text());
  host.run.Undo();
  EXPECT_EQ(host.Target(), "元に戻す置換えはありません。");
  EXPECT_EQ(std::string(host.Memo().Text()), listing);
  EXPECT_EQ(tree.Files(), original);
}

// ---- An undo killed part way ----

struct KilledUndo {
  const char* name;
  bool linked;               // each file has a second link, so it is restored in place
  std::vector<long> calls;   // the undo dies at the first of these
  int file;                  // in the restore of this file (1 for the first)
};

// The first case stops a restore by rename, the other two a restore in place, before the copy is
// written back fully and before it is removed. The rename and unlink calls are listed in their
// variants because the C library may use any of them for the same function.
const KilledUndo kKilledUndos[] = {
    {"before the tenth restore's rename", false, {SYS_rename, SYS_renameat, SYS_renameat2}, 10},
    {"before the third restore in place cuts the file to size", true, {SYS_ftruncate}, 3},
    {"before the fifth restore in place removes its copy", true, {SYS_unlink, SYS_unlinkat}, 5},
};

void PrintTo(const KilledUndo& kill, std::ostream* out) { *out << kill.name; }

// RunUndo is already a test fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second Test base.
class RunUndoKilled : public RunUndo, public ::testing::WithParamInterface<KilledUndo> {};

// Undoes the host's last run in a child killed as `kill` says; whether it
// died there.
bool UndoKilled(StoryHost& host, const KilledUndo& kill) {
  undo::RecordSweeper::Instance().Drain();  // no lock held across the fork
  // The child works on its own copy of the host, so the pump hook set there does not reach the
  // parent, while the changes it makes on disk do.
  const pid_t child = ::fork();
  if (child == 0) {
    int files = 0;
    // The undo shows each file, then pumps, then restores it.
    host.atPump = [&](StoryHost&) {
      // Arming the kill at the chosen file lets the earlier restores finish. If it cannot be armed
      // the child exits with 2, which the check of the signal below reports as not killed.
      if (++files == kill.file && !KillAtNextCallOf(kill.calls)) ::_exit(2);
    };
    host.run.Undo();
    ::_exit(0);
  }
  int status = 0;
  status = testing_support::WaitForChild(child, "the forked child");
  // A child stopped at a listed call ends by SIGSYS. A normal exit, or death by another signal,
  // means the undo did not stop where the case wanted it.
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS;
}

TEST_P(RunUndoKilled, TheNextUndoRecoversItsLeftoversAndFinishesTheJob) {
  const KilledUndo& kill = GetParam();
  ScratchDir links;
  std::vector<std::string> paths;
  for (int i = 0; i < 12; ++i) {
    // Gives f0010.txt to f0021.txt. Twelve files leave at least two to restore after the tenth,
    // the latest point in the table.
    const std::string name = "f00" + std::to_string(10 + i) + ".txt";
    tree.Write(name, "x " + std::to_string(i) + "\n");
    if (kill.linked) {
      // The second name lies outside the tree, so the walk does not meet it, yet it makes both the
      // save and the restore work in place.
      ASSERT_EQ(::link((tree / name).c_str(), (links / name).c_str()), 0);
    }
    paths.push_back(tree / name);
  }
  const auto before = tree.Files();
  const auto linksBefore = links.Files();
  StoryHost host;
  // Longer, so that a restore in place must cut the file back.
  Aim(host, tree, "x", "yyyyyyyy");
  host.Execute();
  ASSERT_EQ(host.FailureText(), "");
  ASSERT_EQ(host.run.Counters().RewriteCount, 12);

  ASSERT_TRUE(UndoKilled(host, kill)) << "the undo was not killed where it should be";
  EXPECT_TRUE(run::Commands::CanUndo()) << "the record stays while files are left to give back";

  // This is the parent's host, which has no kill armed.
  host.run.Undo();

  // The map holds whatever files lie in the tree, so a leftover copy or new file would show up as
  // an extra entry.
  EXPECT_EQ(tree.Files(), before) << "every file old, and nothing left beside them";
  EXPECT_EQ(links.Files(), linksBefore);
  EXPECT_EQ(host.Target(), "置換えを元に戻しました。");
  // All twelve paths are expected, including those the killed undo had already given back.
  EXPECT_EQ(SortedLines(host.Memo().Text()), UndoListing(paths, {}));
  EXPECT_FALSE(run::Commands::CanUndo());
}

INSTANTIATE_TEST_SUITE_P(Kills, RunUndoKilled, ::testing::ValuesIn(kKilledUndos), testing_support::NameFromDescription());

TEST_F(RunUndo, AFileThatCannotBeGivenBackKeepsTheRecordForTheNextUndo) {
  tree.Write("a.txt", "x");
  tree.Write("sub/b.txt", "x");
  StoryHost host;
  Aim(host, tree, "x", "y");
  host.Execute();
  // A folder where the restore of b would make its new file.
  tree.MakeDir("sub/.b.txt.numoria-new");
  // The folder takes the name the restore needs, so b cannot be written while a is given back. It
  // is removed right after, to clear the way for the second undo.
  host.run.Undo();
  fs::remove(tree / "sub/.b.txt.numoria-new");
  EXPECT_EQ(host.Target(), "置換えを一部元に戻せませんでした。");
  EXPECT_EQ(SortedLines(host.Memo().Text()),
            SortedLines(Ansi("戻しました　" + tree / "a.txt") + "\n" +
                        Ansi("戻せません　書き込めません　" + tree / "sub/b.txt") + "\n\n" +
                        Ansi("戻したファイル数　＝ 1\n戻せないファイル数＝ 1\n") +
                        Ansi("記録は残しました。もう一度元に戻すと続きを試みます。\n")));

  host.run.Undo();
  EXPECT_EQ(tree.Files(), (std::map<std::string, std::string>{{"a.txt", "x"}, {"sub/b.txt", "x"}}));
  // The second undo lists a.txt again, though the first had already restored it.
  EXPECT_EQ(SortedLines(host.Memo().Text()), UndoListing({tree / "a.txt", tree / "sub/b.txt"}, {}));
  EXPECT_FALSE(run::Commands::CanUndo());
}

// The cut can fall inside an entry, so the test does not fix how many files come back. It asks
// that each of the six is either old again or accounted for by a line about a damaged entry.
TEST_F(RunUndo, ADamagedLogIsNamedAndItsUnreadableEntriesCounted) {
  for (int i = 0; i < 6; ++i) tree.Write("f" + std::to_string(i) + ".txt", "x");
  StoryHost host;
  Aim(host, tree, "x", "y");
  host.Execute();
  ASSERT_EQ(host.run.Counters().RewriteCount, 6);
  // The log cut in half.
  const std::string log = state / "numoria/runs/1/entries";
  ASSERT_EQ(::truncate(log.c_str(), static_cast<off_t>(fs::file_size(log) / 2)), 0);

  host.run.Undo();

  EXPECT_EQ(host.Target(), "置換えを一部元に戻せませんでした。");
  const std::string listing(host.Memo().Text());
  EXPECT_NE(listing.find(Ansi("記録が壊れています　" + log)), std::string::npos) << listing;
  std::size_t old = 0;
  // Each comparison adds 0 or 1.
  for (const auto& [name, content] : tree.Files()) old += content == "x";
  std::size_t damagedLines = 0;
  for (auto at = listing.find(Ansi("戻せません　記録が壊れています　")); at != std::string::npos;
       at = listing.find(Ansi("戻せません　記録が壊れています　"), at + 1))
    ++damagedLines;
  // If 4 files came back, 2 damaged lines must be listed. A file that is neither restored nor
  // reported breaks the sum.
  EXPECT_EQ(old + damagedLines, 6u) << listing;
  EXPECT_GE(damagedLines, 2u) << listing;
  EXPECT_NE(listing.find(Ansi("戻せないファイル数＝ ") + std::to_string(damagedLines)), std::string::npos) << listing;
  // The record stays because not everything could be given back.
  EXPECT_TRUE(run::Commands::CanUndo());
}

// Executes the host's run in a child whose files may not grow past
// `limit` bytes; the failure text it showed.
std::string ExecuteUnderFileSizeLimit(StoryHost& host, rlim_t limit) {
  // The limit takes the place of a full disk. It is set in a child because it holds for the whole
  // process, and a lowered hard limit cannot be raised again without privileges.
  return testing_support::TextFromChild([&] {
    const rlimit small{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(2);
    host.Execute();
    return host.FailureText();
  });
}

// The limit of 16 KiB lies between the two sizes. 65536 bytes of x are 4096 matches of 16, so the
// new content is 4096 bytes and fits, while the record's copy of the old content does not. The
// failure therefore comes from recording, and the message names the state folder.
TEST(RunUndoRecord, AFullDiskWhileRecordingFailsTheRunAndLeavesTheFile) {
  ScratchDir tree;
  ShmScratch state;
  if (!state.OnAnotherDeviceThan(tree.Path()))
    GTEST_SKIP() << "needs /dev/shm on another file system than the scratch tree";
  const StateHomeScope stateHome(state.Path());
  // The record must copy the 64 KiB of old content; the new content is 4 KiB.
  tree.Write("a.txt", std::string(64 * 1024, 'x'));
  const struct stat before = Lstat(tree / "a.txt");
  StoryHost host;
  host.directory = tree.Path();
  host.search = std::string(16, 'x');
  host.replace = "y";

  const std::string failure = ExecuteUnderFileSizeLimit(host, 16 * 1024);

  EXPECT_EQ(failure, "ﾌｧｲﾙ " + state.Path() + "/numoria を作成できません.");
  // Compared inside EXPECT_TRUE so that a mismatch does not print 64 KiB.
  EXPECT_TRUE(tree.Read("a.txt") == std::string(64 * 1024, 'x'));
  // The same inode shows that no new file was put in place of the old one.
  EXPECT_EQ(Lstat(tree / "a.txt").st_ino, before.st_ino);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(tree.Path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"a.txt"});
  EXPECT_FALSE(run::Commands::CanUndo());
}

// ---- File systems that cannot swap names; kills and full disks mid-save ---------------

// An exchange as a file system that does not know it answers.
std::function<int(int, const char*, const char*)> RefusedWith(int error) {
  // Answers as a system call does, with -1 and errno. The error is captured by value because the
  // returned function outlives this call.
  return [error](int, const char*, const char*) {
    errno = error;
    return -1;
  };
}

// The real exchange for the first `real` calls, then one that fails.
std::function<int(int, const char*, const char*)> FailingAfter(int real) {
  // Copying a std::function copies what it holds. With the counter behind a shared pointer the
  // copies go on counting together.
  auto calls = std::make_shared<int>(0);
  return [calls, real](int folder, const char* a, const char* b) {
    // With `real` at 1 the first call swaps the names and the second fails. EIO is used because
    // the save treats it as a real error, not as a sign that the exchange is unsupported.
    if ((*calls)++ < real) return ::renameat2(folder, a, folder, b, RENAME_EXCHANGE);
    errno = EIO;
    return -1;
  };
}

// The names depend on the number alone, so the map for "y" is exactly what a run from x to y makes
// of the map for "x": f0002.txt goes from "x 2" to "y 2".
std::map<std::string, std::string> NumberedFiles(const char* prefix, int count) {
  std::map<std::string, std::string> files;
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%04d.txt", i);
    files[name] = std::string(prefix) + " " + std::to_string(i) + "\n";
  }
  return files;
}

struct RefusedExchange {
  const char* name;
  int error;
};

void PrintTo(const RefusedExchange& refused, std::ostream* out) { *out << refused.name; }

class RunUndoWithoutExchange : public RunUndo, public ::testing::WithParamInterface<RefusedExchange> {};

// These three errors mean that the exchange is not available, and the save then renames the new
// file over the old one. Since the old file is lost by that rename, its content must be in the
// record first for the undo to have it.
TEST_P(RunUndoWithoutExchange, SavesByRenameOverTheFileAndTheUndoGivesTheOldBytesBack) {
  const auto old = NumberedFiles("x", 3);
  for (const auto& [name, content] : old) tree.Write(name, content);
  // The new file takes the place of the old one, so the mode has to be carried over by the save.
  // One file with an unusual mode shows whether it is.
  ASSERT_EQ(::chmod((tree / "f0001.txt").c_str(), 0640), 0);
  const auto modes = ModesOf(tree);
  StoryHost host;
  host.seams.exchange = RefusedWith(GetParam().error);
  Aim(host, tree, "x", "y");
  host.Execute();

  EXPECT_EQ(host.FailureText(), "");
  EXPECT_EQ(tree.Files(), NumberedFiles("y", 3)) << "saved, with nothing left beside";
  EXPECT_EQ(ModesOf(tree), modes);
  host.run.Undo();
  EXPECT_EQ(tree.Files(), old);
  EXPECT_EQ(ModesOf(tree), modes);
  EXPECT_EQ(SortedLines(host.Memo().Text()), UndoListing({tree / "f0000.txt", tree / "f0001.txt", tree / "f0002.txt"}, {}));
}

INSTANTIATE_TEST_SUITE_P(, RunUndoWithoutExchange,
                         ::testing::Values(RefusedExchange{"EINVAL", EINVAL}, RefusedExchange{"ENOSYS", ENOSYS},
                                           RefusedExchange{"EOPNOTSUPP", EOPNOTSUPP}),
                         testing_support::NameFromDescription());

// Counterpart of the refused exchanges: EIO does not lead to the rename over the file. The run
// fails, the file keeps its content, no new file is left beside it, and there is nothing to undo.
TEST_F(RunUndo, AnExchangeThatFailsForAnotherReasonFailsTheSaveAndLeavesTheFile) {
  tree.Write("a.txt", "x");
  StoryHost host;
  host.seams.exchange = RefusedWith(EIO);
  Aim(host, tree, "x", "y");
  host.Execute();
  EXPECT_EQ(host.FailureText(), "ﾌｧｲﾙ " + tree / "a.txt" + " を作成できません.");
  EXPECT_EQ(tree.Files(), (std::map<std::string, std::string>{{"a.txt", "x"}}));
  EXPECT_FALSE(run::Commands::CanUndo());
}

enum class Exchange { Works, Refused };

// The run's state in the child: a file-size limit on the record's log once
// the first file's entry is in it, so that the entry saying the save is
// done finds the disk full; and the exchange of names as given.
std::string ExecuteWithTheDoneEntryOnAFullDisk(StoryHost& host, const std::string& log,
                                               std::function<int(int, const char*, const char*)> exchange) {
  return TextFromChild([&] {
    host.seams.exchange = std::move(exchange);
    // The limit is set at this step because the size of the log is known only once the pending
    // entry is in it. With a log of 100 bytes the limit is 108, and the done entry does not fit in
    // the 8 bytes left.
    host.seams.reached = [&log](SaveStep step) {
      struct stat st {};
      if (step != SaveStep::PendingEntryWritten || ::stat(log.c_str(), &st) != 0) return;
      const rlimit full{static_cast<rlim_t>(st.st_size) + 8, static_cast<rlim_t>(st.st_size) + 8};
      if (::setrlimit(RLIMIT_FSIZE, &full) != 0) ::_exit(2);
    };
    host.Execute();
    return host.FailureText();
  });
}

// How the save puts the new content in place.
enum class SavePath { Exchanged, RenamedOver, InPlace };

void PrintTo(SavePath path, std::ostream* out) {
  switch (path) {
    case SavePath::Exchanged: *out << "Exchanged"; break;
    case SavePath::RenamedOver: *out << "RenamedOver"; break;
    case SavePath::InPlace: *out << "InPlace"; break;
  }
}

class RunUndoFullDisk : public RunUndo, public ::testing::WithParamInterface<SavePath> {};

// When the done entry fails the new content is already in place, so each way of saving has to be
// reversed in its own manner. The old bytes must be back under the file's name, with no leftover
// beside it and no run left to undo.
TEST_P(RunUndoFullDisk, WhenTheDoneEntryCannotBeWrittenTheSaveIsTakenBack) {
  tree.Write("a.txt", "x one\n");
  ScratchDir elsewhere;  // a second name makes the save write in place
  if (GetParam() == SavePath::InPlace) {
    ASSERT_EQ(::link((tree / "a.txt").c_str(), (elsewhere / "a.txt").c_str()), 0);
  }
  StoryHost host;
  Aim(host, tree, "x", "y");
  // A refused exchange forces the rename over the file. The other two cases pass no exchange of
  // their own, and there the second name decides between them.
  const std::string failure = ExecuteWithTheDoneEntryOnAFullDisk(
      host, state / "numoria/runs/1/entries", GetParam() == SavePath::RenamedOver ? RefusedWith(EINVAL) : nullptr);

  EXPECT_EQ(failure, "ﾌｧｲﾙ " + state / "numoria" + " を作成できません.");
  EXPECT_EQ(tree.Files(), (std::map<std::string, std::string>{{"a.txt", "x one\n"}}));
  EXPECT_FALSE(run::Commands::CanUndo());
}

INSTANTIATE_TEST_SUITE_P(, RunUndoFullDisk,
                         ::testing::Values(SavePath::Exchanged, SavePath::RenamedOver, SavePath::InPlace),
                         testing_support::NameFromPrinted());

// The first exchange puts the new content in place, the done entry fails, and the exchange back
// fails as well. The old content is then left under the name of the new file, and the message has
// to name both paths so that the user can find it.
TEST_F(RunUndo, AnOldFileThatCouldNotBeSwappedBackIsNamedThenGoesIntoTheRecordAndComesBack) {
  tree.Write("a.txt", "x one\n");
  StoryHost host;
  Aim(host, tree, "x", "y");
  // The exchange back after the full disk fails too.
  const std::string failure = ExecuteWithTheDoneEntryOnAFullDisk(host, state / "numoria/runs/1/entries", FailingAfter(1));
  const std::string leftover = tree / files::NewFileNameFor("a.txt");
  ASSERT_EQ(failure, base::FailureBoxText(base::WriteErrorKeptInMessage(tree / "a.txt", leftover)));
  ASSERT_EQ(tree.Files(), (std::map<std::string, std::string>{{"a.txt", "y one\n"}, {".a.txt.numoria-new", "x one\n"}}));

  StoryHost next;
  // The search text occurs nowhere, so this run replaces nothing. It is needed because meeting the
  // leftover is what moves it into the record, from where the undo can give it back.
  Aim(next, tree, "nowhere", "y");
  next.Execute();
  EXPECT_EQ(next.FailureText(), "");
  EXPECT_EQ(tree.Files(), (std::map<std::string, std::string>{{"a.txt", "y one\n"}})) << "taken into the record";
  next.run.Undo();
  EXPECT_EQ(tree.Files(), (std::map<std::string, std::string>{{"a.txt", "x one\n"}}));
  EXPECT_EQ(SortedLines(next.Memo().Text()), UndoListing({tree / "a.txt"}, {}));
}

// A run killed at one moment of its tenth save.
struct KillPoint {
  // The name becomes part of the test's name, so it may hold only letters and digits.
  const char* name;
  SaveStep step;
  Exchange exchange = Exchange::Works;
};

// The first five points follow a save that exchanges the names, the last three one that renames
// over the file. KilledRunWithTheRecordElsewhere picks rows 2 to 4 by index, so a row added before
// them changes which points it tests.
const KillPoint kKillPoints[] = {
    {"AfterThePendingEntry", SaveStep::PendingEntryWritten},
    {"AfterTheNewFileIsWritten", SaveStep::NewFileWritten},
    {"AfterTheExchange", SaveStep::Exchanged},
    {"BeforeTheDoneEntry", SaveStep::OldFileKept},
    {"AfterTheDoneEntry", SaveStep::DoneEntryWritten},
    {"NoExchangeAfterTheOldContentIsCopied", SaveStep::OldContentCopied, Exchange::Refused},
    {"NoExchangeBeforeTheDoneEntry", SaveStep::RenamedOver, Exchange::Refused},
    {"NoExchangeAfterTheDoneEntry", SaveStep::DoneEntryWritten, Exchange::Refused},
};

// Undo comes straight after the kill, or after another run has first dealt with what the killed
// one left.
enum class Next { Undo, RunThenUndo };

void PrintTo(const KillPoint& point, std::ostream* out) { *out << point.name; }
void PrintTo(Next next, std::ostream* out) { *out << (next == Next::Undo ? "undo" : "run, then undo"); }

// Executes the host's run in a forked child killed the tenth time the save
// reaches `step`. Whether it died there.
bool ExecuteKilledAt(StoryHost& host, SaveStep step, Exchange exchange) {
  undo::RecordSweeper::Instance().Drain();  // no lock held across the fork
  // The seams are set in the child's copy of the host, so the parent's host stays as it was.
  const pid_t child = ::fork();
  if (child == 0) {
    if (exchange == Exchange::Refused) host.seams.exchange = RefusedWith(EOPNOTSUPP);
    int seen = 0;
    host.seams.reached = [&](SaveStep reached) {
      // Only arrivals at the chosen step are counted, so nine saves get past it before the tenth
      // is cut short. SIGKILL cannot be caught: no destructor runs and no buffered data is
      // flushed, as in a real kill.
      if (reached == step && ++seen == 10) ::raise(SIGKILL);
    };
    host.Execute();
    ::_exit(0);
  }
  int status = 0;
  status = testing_support::WaitForChild(child, "the forked child");
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Kills a run over 30 files at the point, then (runs again and) undoes:
// every file is old or new, never mixed, after the kill; old, with nothing
// beside it, after the undo, which names each file it gave back; nothing
// outside the tree changes.
void KillThenUndo(const ScratchDir& tree, const KillPoint& point, Next next) {
  ScratchDir outside;
  outside.Write("beside.txt", "x outside\n");
  const auto outsideBefore = Fingerprints(outside);
  const auto old = NumberedFiles("x", 30);
  for (const auto& [name, content] : old) tree.Write(name, content);
  // Thirty files leave twenty that the killed run has not reached, so both old and new files are
  // on disk.
  const auto replaced = NumberedFiles("y", 30);
  StoryHost host;
  host.directory = tree.Path();
  ASSERT_TRUE(ExecuteKilledAt(host, point.step, point.exchange));

  std::vector<std::string> changed;
  // The changed files are gathered from the disk and not from the walk's order, which is the file
  // system's. This list is later what the undo must report, no more and no less.
  for (const auto& [name, content] : tree.Files()) {
    if (!old.count(name)) continue;  // a leftover beside a file
    EXPECT_TRUE(content == old.at(name) || content == replaced.at(name)) << name << ": " << content;
    if (content != old.at(name)) changed.push_back(tree / name);
  }
  // Nine saves are complete. Whether the tenth file is changed too depends on the point of the
  // kill, so the number is 9 or 10.
  EXPECT_GE(changed.size(), 9u);
  StoryHost after;
  if (next == Next::RunThenUndo) {
    after.directory = tree.Path();
    // Matches nothing, so this run changes no content but still comes across the leftovers of the
    // killed one. The undo after it must still reach the killed run's files.
    after.search = "nowhere";
    after.Execute();
    ASSERT_EQ(after.FailureText(), "");
  }
  after.run.Undo();

  // Compares the whole tree, so a copy or new file left beside a file fails here.
  EXPECT_EQ(tree.Files(), old) << "every file old again, nothing beside them";
  EXPECT_EQ(SortedLines(after.Memo().Text()), UndoListing(changed, {}));
  EXPECT_FALSE(run::Commands::CanUndo());
  EXPECT_EQ(Fingerprints(outside), outsideBefore);
}

class KilledRun : public RunUndo, public ::testing::WithParamInterface<std::tuple<KillPoint, Next>> {};

TEST_P(KilledRun, EveryFileItChangedIsGivenBackAndNothingIsLeft) {
  KillThenUndo(tree, std::get<0>(GetParam()), std::get<1>(GetParam()));
}

// The record copies the old file, which stays beside the new one until the
// done entry is written.
TEST(KilledRunWithTheRecordElsewhere, EveryFileItChangedIsGivenBackAndNothingIsLeft) {
  // These are the points after the names were exchanged, where the old file may still lie beside
  // the new one. Tree and state are made anew for each, so no record carries over to the next.
  for (const KillPoint& point : {kKillPoints[2], kKillPoints[3], kKillPoints[4]}) {
    SCOPED_TRACE(point.name);
    ScratchDir tree;
    ShmScratch state;
    if (!state.OnAnotherDeviceThan(tree.Path()))
      GTEST_SKIP() << "needs /dev/shm on another file system than the scratch tree";
    const StateHomeScope stateHome(state.Path());
    KillThenUndo(tree, point, Next::RunThenUndo);
  }
}

// Eight points with two continuations make sixteen tests. The names are built here because the
// printed form "run, then undo" has spaces and a comma, which a test name cannot hold.
INSTANTIATE_TEST_SUITE_P(, KilledRun, ::testing::Combine(::testing::ValuesIn(kKillPoints),
                                                         ::testing::Values(Next::Undo, Next::RunThenUndo)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == Next::Undo ? "ThenUndo" : "ThenRunThenUndo");
                         });

}  // namespace
