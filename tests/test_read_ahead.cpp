// Reading ahead of the run: which files the thread reads, what it drops as
// the run passes files over, and when a load may take the bytes read ahead
// instead of the file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/Failure.h"
#include "files/EarlyRead.h"
#include "files/FileStream.h"
#include "files/Folder.h"
#include "files/ReadAhead.h"
#include "files/SaveNames.h"
#include "files/Wildcard.h"
#include "tests/ChildProcess.h"
#include "tests/FileFaults.h"
#include "tests/FormFixture.h"
#include "text/CodePage.h"
#include "text/RawNeedles.h"
#include "widgets/Memo.h"

using namespace files;

using files::EarlyRead;
using files::FileIdentity;
using files::ReadAhead;

namespace {

// ---- The rule ----------------------------------------------------------------------

struct StillAsReadCase {
  const char* what;
  std::function<void(FileIdentity& now)> change;
  timespec ctime;  // of the file as opened
  bool still;
};

TEST(StillAsRead, HoldsOnlyForAFileUnchangedSinceBeforeTheReadBegan) {
  const timespec start{1000, 500};
  const timespec tickBefore{1000, 400}, wholeSecond{999, 0}, secondsBefore{997, 0};
  const StillAsReadCase cases[] = {
      {"unchanged, stamped before the read began", [](FileIdentity&) {}, tickBefore, true},
      {"unchanged, stamped as the read began", [](FileIdentity&) {}, start, false},
      {"unchanged, stamped after", [](FileIdentity&) {}, {1000, 600}, false},
      {"another size", [](FileIdentity& now) { now.size += 1; }, tickBefore, false},
      {"another modification time", [](FileIdentity& now) { now.mtime.tv_nsec += 1; }, tickBefore, false},
      {"another change time", [](FileIdentity& now) { now.ctime.tv_nsec += 1; }, tickBefore, false},
      {"another inode", [](FileIdentity& now) { now.inode += 1; }, tickBefore, false},
      {"born again on the same inode", [](FileIdentity& now) { now.birth = timespec{5, 0}; }, tickBefore, false},
      {"whole seconds, within two of the read", [](FileIdentity&) {}, wholeSecond, false},
      {"whole seconds, three before the read", [](FileIdentity&) {}, secondsBefore, true},
  };
  for (const auto& c : cases) {
    const FileIdentity opened{8, 42, 100, {900, 7}, c.ctime, timespec{4, 0}};
    FileIdentity now = opened;
    c.change(now);
    EXPECT_EQ(files::StillAsRead(opened, start, now), c.still) << c.what;
  }
}

// ---- The thread and the load ---------------------------------------------------------

class ReadAheadTest : public testing::Test {
 protected:
  std::string At(const std::string& name) const { return dir_ / name; }
  void Write(const std::string& name, const std::string& bytes) const { dir_.Write(name, bytes); }
  files::Folder OpenFolder() const {
    auto folder = files::Folder::Open(dir_.Path());
    EXPECT_TRUE(folder.has_value());
    return std::move(*folder);
  }
  FileIdentity Entry(const std::string& name) const { return files::IdentityOf(*files::StatxAt(AT_FDCWD, At(name))); }
  // The files written so far are stamped before the clock the read-ahead
  // reads has moved on.
  static void LetTheClockPass() { testing_support::WaitForTheFileClockToTick(); }
  // Same size, other bytes, modification time put back: only the change
  // time tells.
  void RewriteBehindItsTime(const std::string& name, const std::string& bytes) const {
    const struct stat before = testing_support::RewriteWithItsTimesPutBack(At(name), bytes);
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(before.st_size));
  }
  // Lets the thread read the folder's "*.txt" files (those written so far,
  // `probe` among them) and waits until it has. False where they are not
  // read at once.
  bool ReadTexts(ReadAhead& ahead, const files::Folder& folder, const std::string& probe) const {
    LetTheClockPass();
    if (!ReadAheadAtOnce(folder, probe)) return false;
    ahead.BeginFolder(folder, "*.txt", text::SystemReading(text::SystemCodePage()));
    ahead.WaitUntilIdle();
    return true;
  }
  // The names matching wildcard in the order the folder lists them.
  std::vector<std::string> ListingOrder(const std::string& wildcard) const {
    std::vector<std::string> names;
    DIR* dir = ::opendir(dir_.Path().c_str());
    while (const dirent* d = ::readdir(dir))
      if (files::WildcardMatch(wildcard, d->d_name)) names.push_back(d->d_name);
    ::closedir(dir);
    return names;
  }
  // Whether files here are read ahead at once: on a file system that the
  // read-ahead covers and that keeps times finer than seconds (where it
  // waits two seconds after a change).
  bool ReadAheadAtOnce(const files::Folder& folder, const std::string& written) const {
    return ReadAhead::Covers(folder) && Entry(written).ctime.tv_nsec != 0;
  }

  testing_support::ScratchDir dir_;
};

TEST_F(ReadAheadTest, ReadsTheMatchingFilesAndDropsThoseTheRunPassesOver) {
  Write("a.txt", "x one\n");
  Write("b.txt", "x two\n");
  Write("c.txt", "x three\n");
  Write("d.dat", "x other\n");
  dir_.MakeDir("e.txt");
  const files::Folder folder = OpenFolder();
  ReadAhead ahead;
  if (!ReadTexts(ahead, folder, "a.txt")) GTEST_SKIP() << "no read-ahead at once on this file system";

  std::vector<std::string> order;
  for (const std::string& name : ListingOrder("*.txt"))
    if (name != "e.txt") order.push_back(name);
  ASSERT_EQ(order.size(), 3u);
  std::optional<EarlyRead> second = ahead.Collect(folder, order[1]);
  ASSERT_TRUE(second.has_value());
  const std::string onDisk = dir_.Read(order[1]);
  EXPECT_EQ(second->text.size, onDisk.size());
  EXPECT_EQ(second->text.lineBreaks, text::LineBreakStyle::Lf);
  EXPECT_EQ(second->text.text, onDisk.substr(0, onDisk.size() - 1) + "\r\n");
  EXPECT_EQ(second->opened, Entry(order[1]));

  EXPECT_FALSE(ahead.Collect(folder, order[0]).has_value()) << "passed over, so dropped";
  EXPECT_TRUE(ahead.Collect(folder, order[2]).has_value());
  ahead.EndFolder();
  EXPECT_FALSE(ahead.Collect(folder, order[2]).has_value());
}

// With needles, a file whose bytes hold none is read but not made text;
// a load given it reads the file anew.
TEST_F(ReadAheadTest, TheThreadPassesOverAFileWithoutTheNeedlesAndALoadReadsItAnew) {
  Write("a.txt", "x one\n");
  Write("b.txt", "none\n");
  const files::Folder folder = OpenFolder();
  ReadAhead ahead;
  LetTheClockPass();
  if (!ReadAheadAtOnce(folder, "a.txt")) GTEST_SKIP() << "no read-ahead at once on this file system";
  const auto needles = text::LiteralNeedles("x", text::CodePage::Utf8, text::NeedleCase::Exact);
  ahead.BeginFolder(folder, "*.txt", text::SystemReading(text::SystemCodePage()), needles);
  ahead.WaitUntilIdle();
  for (const std::string& name : ListingOrder("*.txt")) {
    std::optional<EarlyRead> early = ahead.Collect(folder, name);
    ASSERT_TRUE(early.has_value()) << name;
    const bool holds = name == "a.txt";
    EXPECT_EQ(early->passedOver, holds ? nullptr : needles) << name;
    EXPECT_EQ(early->text.text, holds ? "x one\r\n" : "") << name;
    const files::PreparedFile loaded =
        files::ReadWholeFile(folder, name, At(name), widgets::TMemo::kCapacity, Entry(name), std::move(*early),
                             text::SystemReading(text::SystemCodePage()));
    EXPECT_EQ(loaded.text.text, holds ? "x one\r\n" : "none\r\n") << name;
  }
}

struct PassedOverCase {
  const char* what;
  std::function<void()> change;
  enum class When { BeforeTheRead, After } when;
  enum class Outcome { Still, LoadAnew, Fails } outcome;
};

// A file that the thread only searched is closed again at once; the run
// checks it by its name, as a load checks the file it opens.
TEST_F(ReadAheadTest, AFilePassedOverIsCheckedByItsNameAsALoadWouldCheckIt) {
  using Outcome = PassedOverCase::Outcome;
  using When = PassedOverCase::When;
  const PassedOverCase cases[] = {
      {"unchanged", [] {}, When::After, Outcome::Still},
      {"rewritten, its modification time put back", [this] { RewriteBehindItsTime("f.txt", "xone\n"); },
       When::After, Outcome::LoadAnew},
      // Only a load, which opens it, can tell whether a save left it marked.
      {"with a second name", [this] { ASSERT_EQ(::link(At("f.txt").c_str(), At("g.lnk").c_str()), 0); },
       When::BeforeTheRead, Outcome::LoadAnew},
      {"another file renamed over it",
       [this] {
         Write("g.new", "X new\n");
         ASSERT_EQ(std::rename(At("g.new").c_str(), At("f.txt").c_str()), 0);
       },
       When::After, Outcome::Fails},
  };
  const auto needles = text::LiteralNeedles("x", text::CodePage::Utf8, text::NeedleCase::Exact);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(At("g.lnk").c_str());
    Write("f.txt", "none\n");
    if (c.when == When::BeforeTheRead) c.change();
    const files::Folder folder = OpenFolder();
    LetTheClockPass();
    if (!ReadAheadAtOnce(folder, "f.txt")) GTEST_SKIP() << "no read-ahead at once on this file system";
    const FileIdentity listed = Entry("f.txt");
    ReadAhead ahead;
    ahead.BeginFolder(folder, "*.txt", text::SystemReading(text::SystemCodePage()), needles);
    ahead.WaitUntilIdle();
    std::optional<EarlyRead> early = ahead.Collect(folder, "f.txt");
    ASSERT_TRUE(early.has_value());
    ASSERT_EQ(early->passedOver, needles);
    EXPECT_FALSE(early->fd) << "closed by the thread";
    if (c.when == When::After) c.change();
    const auto check = [&] {
      return files::StillAsReadAhead(folder, "f.txt", At("f.txt"), widgets::TMemo::kCapacity, listed, *early);
    };
    if (c.outcome == Outcome::Fails) {
      EXPECT_THROW(check(), base::Failure);
      continue;
    }
    const std::optional<FileIdentity> still = check();
    EXPECT_EQ(still.has_value(), c.outcome == Outcome::Still);
    if (still) {
      EXPECT_EQ(*still, Entry("f.txt"));
    }
  }
}

// Only a file with a save's new file or copy beside it sends the run to
// look for what a dead save left; the others spare it the look.
TEST_F(ReadAheadTest, TheThreadNotesWhatADeadSaveLeftBesideAFile) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) Write(name, "x\n");
  Write(files::NewFileNameFor("b.txt"), "x old\n");
  Write(files::BackupNameFor("c.txt"), "copy");
  const files::Folder folder = OpenFolder();
  ReadAhead ahead;
  if (!ReadTexts(ahead, folder, "a.txt")) GTEST_SKIP() << "no read-ahead at once on this file system";
  for (const std::string& name : ListingOrder("*.txt")) {
    std::optional<EarlyRead> early = ahead.Collect(folder, name);
    ASSERT_TRUE(early.has_value()) << name;
    EXPECT_EQ(early->saveLeftBeside, name != "a.txt") << name;
  }
}

// The thread lists the whole folder before it reads; a dead save's file
// that comes after the listing is still seen beside the files read after.
TEST_F(ReadAheadTest, ASavesFileMadeAfterTheListingIsSeenBesideTheFilesReadAfterIt) {
  constexpr std::size_t kFiles = ReadAhead::kMaxFiles + 8;
  for (std::size_t i = 0; i < kFiles; ++i) Write("f" + std::to_string(i) + ".txt", "x\n");
  const files::Folder folder = OpenFolder();
  ReadAhead ahead;
  if (!ReadTexts(ahead, folder, "f0.txt")) GTEST_SKIP() << "no read-ahead at once on this file system";
  // The thread holds as many files as it may and waits for room.
  const std::vector<std::string> order = ListingOrder("*.txt");
  ASSERT_EQ(order.size(), kFiles);
  const std::string& late = order.back();
  Write(files::BackupNameFor(late), "copy");
  // The run takes the others: room for the thread to read the last.
  for (std::size_t i = 0; i + 1 < kFiles; ++i) ahead.Collect(folder, order[i]);
  ahead.WaitUntilIdle();
  const std::optional<EarlyRead> early = ahead.Collect(folder, late);
  ASSERT_TRUE(early.has_value());
  EXPECT_TRUE(early->saveLeftBeside);
}

// What the read-ahead would have found of `name` now, with planted bytes
// in place of the file's, so that a load shows which it took.
EarlyRead PlantedEarlyRead(const files::Folder& folder, const std::string& name, const std::string& planted) {
  EarlyRead early;
  early.readStart = files::CoarseNow();
  early.fd = base::FileDescriptor(::openat(folder.Fd(), name.c_str(), O_RDONLY | O_CLOEXEC));
  early.opened = files::IdentityOf(*files::StatxOf(early.fd.get()));
  early.reading = text::SystemReading(text::SystemCodePage());
  early.text.text = planted;
  early.text.size = planted.size();
  return early;
}

struct AdoptCase {
  const char* what;
  std::function<void()> change;
  bool planted;  // the load takes the bytes read ahead
};

TEST_F(ReadAheadTest, ALoadTakesTheBytesReadAheadOnlyWhileTheFileIsTheSame) {
  const AdoptCase cases[] = {
      {"unchanged", [] {}, true},
      {"rewritten, its modification time put back", [this] { RewriteBehindItsTime("f.txt", "X NEW\n"); }, false},
      {"another file renamed over it",
       [this] {
         Write("g.txt", "X NEW\n");
         ASSERT_EQ(std::rename(At("g.txt").c_str(), At("f.txt").c_str()), 0);
       },
       false},
  };
  for (const auto& c : cases) {
    Write("f.txt", "x old\n");
    LetTheClockPass();
    if (Entry("f.txt").ctime.tv_nsec == 0) GTEST_SKIP() << "times in whole seconds: bytes are taken two seconds on";
    const files::Folder folder = OpenFolder();
    EarlyRead early = PlantedEarlyRead(folder, "f.txt", "planted");
    c.change();
    const FileIdentity entry = Entry("f.txt");
    const files::PreparedFile loaded =
        files::ReadWholeFile(folder, "f.txt", At("f.txt"), widgets::TMemo::kCapacity, entry, std::move(early),
                             text::SystemReading(text::SystemCodePage()));
    EXPECT_EQ(loaded.text.text, c.planted ? "planted" : "X NEW\r\n") << c.what;
    EXPECT_EQ(loaded.identity, entry) << c.what;
  }
}

TEST_F(ReadAheadTest, AFileRewrittenAfterTheThreadReadItLoadsAsItIsNow) {
  Write("a.txt", "x first\n");
  Write("b.txt", "x second\n");
  const files::Folder folder = OpenFolder();
  ReadAhead ahead;
  if (!ReadTexts(ahead, folder, "b.txt")) GTEST_SKIP() << "no read-ahead at once on this file system";
  RewriteBehindItsTime("b.txt", "X SECOND\n");

  widgets::TMemo memo(nullptr);
  const FileIdentity entry = Entry("b.txt");
  const files::FileAsLoaded loaded = memo.LoadFromFile(folder, "b.txt", At("b.txt"), &entry, &ahead);
  EXPECT_EQ(memo.Text(), "X SECOND\r\n");
  EXPECT_EQ(loaded.identity, entry);
}

}  // namespace
