// Faults met by a whole replacement run: folders swapped for links while the
// run waits, attributes, a save killed half way, reused inodes, a saved
// file met again under a new name, a file rewritten behind the run's back,
// the buffer's capacity, paths past the path-length limit and the save's
// own leftovers. Each story checks the files on disk and the failure the
// user is shown.

#include "files/FileStream.h"
#include "files/SaveNames.h"
#include "tests/ChildProcess.h"
#include "tests/FileFaults.h"
#include "tests/StoryHost.h"

#include <gmock/gmock.h>
#include "tests/TestNames.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <thread>

using namespace testing_support;
using run::Decision;

namespace {

constexpr auto Do = Decision::Replace;

struct stat Lstat(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// What a run could change about a file: bytes, inode, mode, times.
std::string Fingerprint(const std::string& path) {
  const struct stat st = Lstat(path);
  return std::to_string(st.st_ino) + "|" + std::to_string(st.st_mode) + "|" + std::to_string(st.st_mtim.tv_sec) +
         "." + std::to_string(st.st_mtim.tv_nsec) + "|" + std::to_string(st.st_ctim.tv_sec) + "." +
         std::to_string(st.st_ctim.tv_nsec);
}

std::map<std::string, std::string> Fingerprints(const ScratchDir& dir) {
  std::map<std::string, std::string> prints;
  for (const auto& [name, content] : dir.Files()) prints[name] = content + "|" + Fingerprint(dir / name);
  return prints;
}

// Every name in a folder, hidden ones included.
std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

std::string CannotCreateBoxText(const std::string& path) { return "ﾌｧｲﾙ " + path + " を作成できません."; }

// ---- A folder swapped for a symbolic link ------------------------------------------

// Swaps the folder of a/ and b/ that the run has not reached yet (by the
// file it shows) for a symbolic link to a private folder outside the tree.
struct FolderSwap {
  const ScratchDir& tree;
  const ScratchDir& away;     // where the real folder goes
  const ScratchDir& private_;  // what the link points at
  std::string swapped;        // "a" or "b", once done

  void operator()(StoryHost& host) {
    if (!swapped.empty()) return;
    const std::string& shown = host.Target();
    swapped = shown.size() >= 7 && shown.compare(shown.size() - 7, 7, "a/1.txt") == 0 ? "b" : "a";
    ASSERT_EQ(::rename((tree / swapped).c_str(), (away / swapped).c_str()), 0);
    ASSERT_EQ(::symlink(private_.Path().c_str(), (tree / swapped).c_str()), 0);
  }
};

enum class SwapMoment { AtFirstWait, AtFirstPump };

void PrintTo(SwapMoment moment, std::ostream* out) {
  *out << (moment == SwapMoment::AtFirstWait ? "AtFirstWait" : "AtFirstPump");
}

class FolderSwappedForALink : public ::testing::TestWithParam<SwapMoment> {};

TEST_P(FolderSwappedForALink, LeadsNowhereOutsideTheTree) {
  ScratchDir tree, away, private_;
  tree.Write("a/1.txt", "x");
  tree.Write("b/2.txt", "x");
  private_.Write("p.txt", "x");
  const auto privateBefore = Fingerprints(private_);
  FolderSwap swap{tree, away, private_, ""};

  StoryHost host;
  host.directory = tree.Path();
  if (GetParam() == SwapMoment::AtFirstWait) {
    host.confirm = true;
    host.answers = {{Do, [&swap](StoryHost& h) { swap(h); }}, {Do}, {Do}};
  } else {
    host.atPump = [&swap](StoryHost& h) { swap(h); };
  }
  host.Execute();

  ASSERT_FALSE(swap.swapped.empty()) << "the swap never happened";
  const std::string kept = swap.swapped == "a" ? "b/2.txt" : "a/1.txt";
  const std::string moved = swap.swapped == "a" ? "a/1.txt" : "b/2.txt";
  EXPECT_EQ(Fingerprints(private_), privateBefore);
  EXPECT_EQ(NamesIn(private_.Path()), std::set<std::string>{"p.txt"});
  EXPECT_EQ(away.Files(), (std::map<std::string, std::string>{{moved, "x"}}));
  EXPECT_EQ(tree.Files(), (std::map<std::string, std::string>{{kept, "y"}}));
  EXPECT_TRUE(fs::is_symlink(tree / swap.swapped));
  const run::RunCounters& c = host.run.Counters();
  EXPECT_EQ(c.FileCount, 1);
  EXPECT_EQ(c.RewriteCount, 1);
  EXPECT_EQ(c.ReplaceCount, 1);
  if (GetParam() == SwapMoment::AtFirstWait) {
    EXPECT_EQ(host.Waits().size(), 1u);
  }
  EXPECT_EQ(host.FailureText(), "");
}

INSTANTIATE_TEST_SUITE_P(, FolderSwappedForALink, ::testing::Values(SwapMoment::AtFirstWait, SwapMoment::AtFirstPump),
                         testing_support::NameFromPrinted());

// A folder bound below itself would lead the walk round until it runs out
// of descriptors: it is counted, and nothing is found in it.
TEST(RunSafety, AFolderBoundBelowItselfIsEnteredOnce) {
  ScratchDir tree;
  tree.Write("a.txt", "x");
  tree.Write("sub/b.txt", "x");
  tree.MakeDir("sub/loop");
  const std::string seen = TextFromChild([&]() -> std::string {
    // Mounts made in a namespace of the child's own end with it.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(tree.Path().c_str(), (tree / "sub/loop").c_str(), nullptr, MS_BIND, nullptr) != 0)
      return "no mount here";
    StoryHost host;
    host.directory = tree.Path();
    host.Execute();
    const run::RunCounters& c = host.run.Counters();
    return host.FailureText() + "dirs " + std::to_string(c.DirCount) + ", files " + std::to_string(c.FileCount) +
           ", rewrites " + std::to_string(c.RewriteCount);
  });
  if (seen == "no mount here") GTEST_SKIP() << "bind mounts need CAP_SYS_ADMIN";
  EXPECT_EQ(seen, "dirs 3, files 2, rewrites 2");
  EXPECT_EQ(tree.Files(), (std::map<std::string, std::string>{{"a.txt", "y"}, {"sub/b.txt", "y"}}));
}

// ---- Extended attributes ----------------------------------------------------------

enum class Links { One, Two };

void PrintTo(Links links, std::ostream* out) { *out << (links == Links::One ? "SavedByRename" : "SavedInPlace"); }

class AttributesThroughARun : public ::testing::TestWithParam<Links> {};

TEST_P(AttributesThroughARun, AreKeptByTheRewrite) {
  ScratchDir tree, elsewhere;
  tree.Write("a.txt", "x x");
  if (GetParam() == Links::Two) {
    ASSERT_EQ(::link((tree / "a.txt").c_str(), (elsewhere / "a.link").c_str()), 0);
  }
  std::vector<std::pair<std::string, std::string>> wanted = {{"user.first", "1"},
                                                             {"user.second", std::string("\0binary\xFF", 8)}};
  if (::geteuid() == 0) wanted.emplace_back("system.posix_acl_access", AclForAnotherUser());
  for (const auto& [name, value] : wanted) {
    if (::lsetxattr((tree / "a.txt").c_str(), name.c_str(), value.data(), value.size(), 0) == 0) continue;
    if (errno == ENOTSUP) GTEST_SKIP() << "the file system takes no " << name;
    FAIL() << name << ": " << std::strerror(errno);
  }
  const Attributes before = AttributesOf(tree / "a.txt");
  const mode_t modeBefore = Lstat(tree / "a.txt").st_mode;

  StoryHost host;
  host.directory = tree.Path();
  host.Execute();

  EXPECT_EQ(host.FailureText(), "");
  EXPECT_EQ(tree.Read("a.txt"), "y y");
  EXPECT_EQ(AttributesOf(tree / "a.txt"), before);
  EXPECT_EQ(before.size(), wanted.size());
  EXPECT_EQ(Lstat(tree / "a.txt").st_mode, modeBefore);
  EXPECT_EQ(NamesIn(tree.Path()), std::set<std::string>{"a.txt"});
}

INSTANTIATE_TEST_SUITE_P(, AttributesThroughARun, ::testing::Values(Links::One, Links::Two),
                         testing_support::NameFromPrinted());

// ---- A save in place killed half way ----------------------------------------------

// Where the file whose save was killed lies in the tree, and its second
// name: outside the tree, or where the walk meets it first.
struct KilledSave {
  const char* name;
  std::string file;  // relative to the tree
  std::string link;  // relative to the tree, or to a folder outside it
  bool linkInTree;
  // Met first through a name without the copy beside it, the file is
  // refused naming its copy; a run over the copy's folder then restores it.
  std::string copyFolder = "";
};

const KilledSave kKilledSaves[] = {
    {"SecondLinkOutsideTheTree", "big.txt", "big.link", false},
    // The top folder's files come first.
    {"SecondLinkMetFirstByTheWalk", "sub/big.txt", "a.txt", true, "sub/"},
};

void PrintTo(const KilledSave& layout, std::ostream* out) { *out << layout.name; }

class KilledSaveInPlace : public ::testing::TestWithParam<KilledSave> {};

// Every name below the folder that a save makes beside a file.
std::vector<std::string> SaveLeftovers(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (files::IsSaveLeftoverName(entry.path().filename().string())) found.push_back(entry.path());
  return found;
}

TEST_P(KilledSaveInPlace, TheFileComesBackWholeAndIsReplaced) {
  const KilledSave& layout = GetParam();
  const std::size_t size = std::size_t{32} << 20;
  std::string filler;
  while (filler.size() < size) filler += "abcdefghijklmnopqrstuvw\n";
  const std::string old = "needle\n" + filler;
  const std::string other(old.size(), 'z');
  ScratchDir tree, elsewhere;
  const std::string link = layout.linkInTree ? tree / layout.link : elsewhere / layout.link;
  bool killed = false;
  for (int attempt = 0; attempt < 5 && !killed; ++attempt) {
    tree.Write(layout.file, old);
    fs::remove(link);
    ASSERT_EQ(::link((tree / layout.file).c_str(), link.c_str()), 0);  // so the save goes in place
    // A kill that lands once the save has finished leaves no copy: again.
    killed = KillSaveAfterItsFirstWrite(tree / layout.file, old, other) && !SaveLeftovers(tree.Path()).empty();
  }
  if (!killed) GTEST_SKIP() << "the save finished before the kill landed, five times";
  ASSERT_EQ(SaveLeftovers(tree.Path()).size(), 1u) << "the copy of the old content";
  ASSERT_FALSE(tree.Read(layout.file) == old) << "killed after its first write landed";

  if (!layout.copyFolder.empty()) {
    const std::string mixed = tree.Read(layout.file);
    StoryHost first;
    first.directory = tree.Path();
    first.search = "needle";
    first.replace = "thread";
    first.Execute();
    const std::string copy = tree / (layout.copyFolder + "." + fs::path(layout.file).filename().string() +
                                     ".numoria-backup");
    EXPECT_EQ(first.FailureText(), "ﾌｧｲﾙ " + (tree / layout.link) + " の保存が途中で中断されています。ﾊﾞｯｸｱｯﾌﾟ " +
                                       copy + " を確かめてください.");
    EXPECT_TRUE(tree.Read(layout.file) == mixed) << "the half-written file is left as it is";
    EXPECT_EQ(SaveLeftovers(tree.Path()).size(), 1u) << "the copy stays";
  }

  StoryHost host;
  host.directory = tree / layout.copyFolder;
  host.search = "needle";
  host.replace = "thread";
  host.Execute();

  EXPECT_EQ(host.FailureText(), "");
  const std::string after = tree.Read(layout.file);
  EXPECT_TRUE(after == "thread\n" + filler)
      << "not the old content replaced: " << after.size() << " bytes, beginning " << after.substr(0, 16);
  std::ifstream linked(link, std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(linked), {}) == after) << "the second name";
  EXPECT_EQ(SaveLeftovers(tree.Path()), std::vector<std::string>{});
  EXPECT_EQ(host.run.Counters().RewriteCount, 1);
  EXPECT_EQ(host.run.Counters().ReplaceCount, 1);
}

INSTANTIATE_TEST_SUITE_P(, KilledSaveInPlace, ::testing::ValuesIn(kKilledSaves),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Inodes freed by saves and reused by new files --------------------------------

TEST(RunSafety, NewFilesOnInodesFreedBySavesAreStillReplaced) {
  ScratchDir tree;
  // With the record on another file system the saves' old files are
  // removed, not kept, so their inodes are free again at once.
  ShmScratch state;
  std::optional<StateHomeScope> stateHome;
  if (state.OnAnotherDeviceThan(tree.Path())) stateHome.emplace(state.Path());
  std::set<ino_t> savedInodes;
  for (int i = 0; i < 200; ++i) {
    tree.Write("f" + std::to_string(i) + ".txt", "x");
    savedInodes.insert(Lstat(tree / ("f" + std::to_string(i) + ".txt")).st_ino);
  }
  tree.MakeDir("later");
  int made = 0, reused = 0;

  StoryHost host;
  host.directory = tree.Path();
  host.atPump = [&](StoryHost& h) {
    if (h.Target().find("/later/") != std::string::npos) return;  // pass 1 of the top folder only
    const std::string name = "later/g" + std::to_string(made++) + ".txt";
    tree.Write(name, "x");
    reused += static_cast<int>(savedInodes.count(Lstat(tree / name).st_ino));
  };
  host.Execute();

  EXPECT_EQ(host.FailureText(), "");
  ASSERT_GT(made, 0);
  int notReplaced = 0;
  for (const auto& [name, content] : tree.Files()) notReplaced += content != "y";
  EXPECT_EQ(notReplaced, 0);
  EXPECT_EQ(tree.Files().size(), static_cast<std::size_t>(200 + made));
  EXPECT_EQ(host.run.Counters(), (run::RunCounters{2, 200 + made, 200 + made, 200 + made, 0}));
  ::testing::Test::RecordProperty("reused_inodes", reused);
}

// ---- A saved file met again under a new name --------------------------------------

TEST(RunSafety, ASavedFileMetAgainUnderANewNameIsNotChangedTwice) {
  ScratchDir tree;
  tree.Write("a.txt", "x");  // saved by rename: a new inode
  tree.Write("sub/s.txt", "x");
  tree.MakeDir("sub/deeper");
  const ino_t loaded = Lstat(tree / "a.txt").st_ino;
  StoryHost host;
  host.directory = tree.Path();
  host.replace = "xx";
  host.atPump = [&](StoryHost& h) {
    // Saved by now, a.txt gets a second name in a folder the walk has yet to list.
    if (h.Target() == tree / "sub/s.txt" && !fs::exists(tree / "sub/deeper/b.txt")) {
      ASSERT_EQ(::link((tree / "a.txt").c_str(), (tree / "sub/deeper/b.txt").c_str()), 0);
    }
  };
  host.Execute();

  EXPECT_EQ(host.FailureText(), "");
  ASSERT_TRUE(fs::exists(tree / "sub/deeper/b.txt")) << "the second name was made";
  EXPECT_NE(Lstat(tree / "a.txt").st_ino, loaded) << "saved by rename";
  EXPECT_EQ(tree.Read("a.txt"), "xx");
  EXPECT_EQ(tree.Read("sub/s.txt"), "xx");
  // Passed over uncounted: the run wrote that file already.
  EXPECT_EQ(host.run.Counters(), (run::RunCounters{3, 2, 2, 2, 0}));
}

// ---- A file rewritten during a wait ------------------------------------------------

TEST(RunSafety, ASameSizeRewriteDuringAWaitWithItsTimePutBackIsNotOverwritten) {
  ScratchDir tree;
  tree.Write("a.txt", "x tail");
  StoryHost host;
  host.directory = tree.Path();
  host.confirm = true;
  const auto rewrite = [&tree](StoryHost&) {
    const struct stat before = RewriteWithItsTimesPutBack(tree / "a.txt", "X TAIL");
    const struct stat after = Lstat(tree / "a.txt");
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  };
  host.answers = {{Do, rewrite}};
  host.Execute();

  EXPECT_EQ(host.FailureText(), CannotCreateBoxText(tree / "a.txt"));
  EXPECT_EQ(tree.Read("a.txt"), "X TAIL");
  EXPECT_EQ(NamesIn(tree.Path()), std::set<std::string>{"a.txt"});
}

TEST(RunSafety, AFileRewrittenDuringAWaitAfterItWasReadAheadIsReplacedAsItIsNow) {
  ScratchDir tree;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) tree.Write(name, "x tail");
  testing_support::WaitForTheFileClockToTick();  // the files stamped before the read-ahead reads
  StoryHost host;
  host.directory = tree.Path();
  host.confirm = true;
  std::string rewritten;
  const auto rewriteTheOthers = [&](StoryHost& h) {
    // The read-ahead has read them by now: each rewrite first lets the clock pass.
    const std::string waitingIn = std::filesystem::path(h.Target()).filename();
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      if (name == waitingIn) continue;
      RewriteWithItsTimesPutBack(tree / name, "x TAIL");
      rewritten += name;
    }
  };
  host.answers = {{Decision::ReplaceRestOfFile, rewriteTheOthers}, {Decision::ReplaceRestOfFile}, {Decision::ReplaceRestOfFile}};
  host.Execute();

  EXPECT_EQ(host.FailureText(), "");
  ASSERT_EQ(rewritten.size(), 10u);
  for (const char* name : {"a.txt", "b.txt", "c.txt"})
    EXPECT_EQ(tree.Read(name), rewritten.find(name) == std::string::npos ? "y tail" : "y TAIL") << name;
}

// A write through a shared mapping changes no time of the file while its
// page stays dirty: bytes read ahead before the wait must not be taken.
TEST(RunSafety, AFileChangedThroughAMappingDuringAWaitIsReplacedAsItIsNow) {
  ScratchDir tree;
  std::map<std::string, char*> mapped;
  struct Unmap {
    std::map<std::string, char*>& mapped;
    ~Unmap() {
      for (const auto& [name, bytes] : mapped) ::munmap(bytes, 6);
    }
  } unmap{mapped};
  for (const char* name : {"a.txt", "b.txt"}) {
    tree.Write(name, "x tail");
    const int fd = ::open((tree / name).c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    void* at = ::mmap(nullptr, 6, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    ASSERT_NE(at, MAP_FAILED);
    mapped[name] = static_cast<char*>(at);
    mapped[name][0] = 'x';  // the page is writable and dirty from now on
  }
  testing_support::WaitForTheFileClockToTick();  // the files stamped before the read-ahead reads
  StoryHost host;
  host.directory = tree.Path();
  host.confirm = true;
  std::string other;
  const auto changeTheOther = [&](StoryHost& h) {
    h.run.WaitUntilReadAheadIdle();
    other = std::filesystem::path(h.Target()).filename() == "a.txt" ? "b.txt" : "a.txt";
    const struct stat before = Lstat(tree / other);
    std::memcpy(mapped.at(other) + 2, "TAIL", 4);
    const struct stat after = Lstat(tree / other);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec) << "the change shows in the times: nothing to test";
  };
  host.answers = {{Decision::ReplaceRestOfFile, changeTheOther}, {Decision::ReplaceRestOfFile}};
  host.Execute();

  EXPECT_EQ(host.FailureText(), "");
  ASSERT_FALSE(other.empty());
  EXPECT_EQ(tree.Read(other), "y TAIL");
}

// ---- The buffer's capacity ---------------------------------------------------------

struct CapacityCase {
  const char* what;
  std::string content, replace;
};

TEST(RunSafety, PassingTheMemosCapacityFailsAndWritesNothing) {
  const CapacityCase cases[] = {
      {"a replacement that grows the text", "xxxxxxxx", "yyy"},
      {"LF breaks that the load makes CR LF", "x\nx\nx\nx\nx\nx\nx\nx\n", "y"},
  };
  for (const CapacityCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir tree, state;
    const StateHomeScope stateHome(state.Path());
    tree.Write("a.txt", c.content);
    ASSERT_LE(c.content.size(), 16u);
    const auto before = Fingerprints(tree);
    StoryHost host(16);
    host.directory = tree.Path();
    host.replace = c.replace;
    host.Execute();

    EXPECT_EQ(host.FailureText(), "文字列の大きさが ﾒﾓ の制限を越えました.");
    EXPECT_THAT(host.FailureLine(), testing::HasSubstr(tree / "a.txt"));
    EXPECT_EQ(Fingerprints(tree), before);
    EXPECT_EQ(NamesIn(tree.Path()), std::set<std::string>{"a.txt"});
    EXPECT_EQ(host.run.Counters().RewriteCount, 0);
    EXPECT_FALSE(run::Commands::CanUndo()) << "nothing recorded";
  }
}

// ---- A path past the path-length limit ---------------------------------------------

TEST(RunSafety, AFileBelowAPathOverFourKiBIsFoundAndSaved) {
  ScratchDir tree;
  const DeepFolders deep(tree.Path(), 25, 200);
  ASSERT_TRUE(deep.Made());
  deep.Write("deep.txt", "x\n");
  ASSERT_GT(deep.Path().size(), 4096u);

  StoryHost host;
  host.directory = tree.Path();
  std::string shown;
  host.atPump = [&shown](StoryHost& h) { shown = h.Target(); };
  host.Execute();

  EXPECT_EQ(host.FailureText(), "");
  EXPECT_EQ(deep.Read("deep.txt"), "y\n");
  EXPECT_EQ(shown, deep.Path() + "deep.txt") << "the path shown while the file is worked on";
  EXPECT_EQ(host.run.Counters(), (run::RunCounters{26, 1, 1, 1, 0}));
}

// ---- The save's own leftovers ------------------------------------------------------

TEST(RunSafety, TheSavesOwnLeftoversAreNeverProcessed) {
  ScratchDir tree;
  tree.Write("b.txt", "x");
  tree.Write(".other.txt", "x");  // hidden names are processed like any other
  tree.Write(".a.txt.numoria-backup", "x");
  tree.Write(".a.txt.numoria-new", "x");
  StoryHost host;
  host.directory = tree.Path();
  host.wildcard = "*";
  host.Execute();
  EXPECT_EQ(RenderOutcome(tree, host),
            ".a.txt.numoria-backup: x\n"
            ".a.txt.numoria-new: x\n"
            ".other.txt: y\n"
            "b.txt: y\n"
            "counts 1 2 2 2 0\n");
}

}  // namespace
