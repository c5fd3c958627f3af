// What a save in place that dies leaves behind, and how the next run that
// meets the file deals with it: restored when the copy proves what the file
// is, refused (naming the copy) when it does not, left alone while another
// process is saving.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/Checksum.h"
#include "base/Failure.h"
#include "files/FileIdentity.h"
#include "files/FileSave.h"
#include "files/FileStream.h"
#include "files/Folder.h"
#include "files/SaveBackup.h"
#include "files/SaveNames.h"
#include "tests/ChildProcess.h"
#include "tests/FileFaults.h"
#include "tests/SystemCallShim.h"

namespace {

constexpr std::size_t kBlock = 4096;

// Bytes that differ from Content(size, seed') in every 4 KiB block.
std::string Content(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + (i >> 10) + seed * 77) & 0xFF);
  return bytes;
}

class SaveRecovery : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/numoria-recovery-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string At(const std::string& name) const { return dir_ + "/" + name; }
  std::string Backup() const { return At(files::BackupNameFor("f")); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(At(name), std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::filesystem::file_size(path), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // "" when recovery goes through, else the failure's message.
  std::string Recover() const {
    const auto folder = files::Folder::Open(dir_);
    try {
      files::RecoverLeftovers(*folder, "f", At("f"));
    } catch (const base::Failure& failure) {
      return failure.what();
    }
    return "";
  }
  // A hard-linked f (so the save goes in place) holding old.
  void PrepareLinked(const std::string& old) const {
    Write("f", old);
    ASSERT_EQ(::link(At("f").c_str(), At("g").c_str()), 0);
  }

  // A save of f to replacement in a child that dies right before the
  // write in place: the copy of the old content stays behind.
  void LeaveCopyBehind(const std::string& replacement) const;

  std::string dir_;
};

// Ends the process where the save would write.
class DieBeforeWrite : public files::SaveWitness {
 public:
  files::OldFileFate OldFileSwappedOut(int, const std::string&) override { return files::OldFileFate::LeftThere; }
  void BeforeInPlaceWrite(int, off_t) override { ::_exit(0); }
  void Saved(const files::FileIdentity&, off_t, std::uint64_t) override {}
};

void SaveRecovery::LeaveCopyBehind(const std::string& replacement) const {
  const pid_t child = ::fork();
  if (child == 0) {
    const auto folder = files::Folder::Open(dir_);
    struct stat st;
    if (!folder || ::lstat(At("f").c_str(), &st) != 0) ::_exit(2);
    DieBeforeWrite witness;
    try {
      files::SaveFileSafely(*folder, "f", At("f"), replacement, "", files::IdentityOf(st),
                               text::LineBreakStyle::CrLf, text::SystemCodePage(), &witness);
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(4);
  }
  int status = 0;
  status = testing_support::WaitForChild(child, "the forked child");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  ASSERT_TRUE(std::filesystem::exists(Backup()));
}

TEST_F(SaveRecovery, CopyIsCheckedAgainstWhatTheFileIsNow) {
  const std::string old = Content(5 * kBlock + 100, 1);
  const std::string replacement = Content(3 * kBlock + 7, 2);
  const auto overwrite = [this](const std::string& bytes, off_t at) {
    const int fd = ::open(At("f").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    bool restored;
  };
  const std::vector<Case> cases = {
      {"old", [] {}, true},
      {"new prefix of whole blocks, old rest", [&] { overwrite(replacement.substr(0, 2 * kBlock), 0); }, true},
      {"all new, old rest", [&] { overwrite(replacement, 0); }, true},
      {"all new", [&] { overwrite(replacement, 0); ::truncate(At("f").c_str(), static_cast<off_t>(replacement.size())); },
       true},
      {"new bytes inside a block", [&] { overwrite(replacement.substr(0, 100), 0); }, false},
      {"changed by someone else", [&] { overwrite("someone else", 3 * kBlock); }, false},
      {"cut short", [&] { ::truncate(At("f").c_str(), 2 * kBlock); }, false},
      {"another file in its place", [&] {
         Write("f.other", old);
         ::rename(At("f.other").c_str(), At("f").c_str());
       }, false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_);
    ASSERT_EQ(::mkdir(dir_.c_str(), 0700), 0);
    PrepareLinked(old);
    LeaveCopyBehind(replacement);
    c.change();
    const std::string before = Read(At("f"));
    const std::string copy = Read(Backup());
    const std::string message = Recover();
    if (c.restored) {
      EXPECT_EQ(message, "") << c.what;
      EXPECT_TRUE(Read(At("f")) == old) << c.what;
      EXPECT_EQ(Names(), (std::vector<std::string>{"f", "g"})) << c.what;
    } else {
      EXPECT_EQ(message, base::InterruptedSaveMessage(At("f"), Backup())) << c.what;
      EXPECT_TRUE(Read(At("f")) == before) << c.what;
      EXPECT_TRUE(Read(Backup()) == copy) << c.what;
    }
  }
}

// A copy of f's old content as builds before the little-endian header left
// it: "numoria backup1\n", numbers in this machine's order, the name's size
// among them and its bytes after them.
std::string CopyOfAnEarlierBuild(const std::string& name, const struct stat& file, const std::string& old,
                                 const std::string& replacement) {
  const auto number = [](std::uint64_t value) { return std::string(reinterpret_cast<const char*>(&value), 8); };
  std::vector<std::uint64_t> blocks;
  for (std::size_t at = 0; at < replacement.size(); at += kBlock)
    blocks.push_back(base::BlockChecksum(std::string_view(replacement).substr(at, kBlock)));
  std::string fields;
  for (const std::uint64_t value :
       {std::uint64_t{name.size()}, static_cast<std::uint64_t>(files::IdentityOf(file).device),
        static_cast<std::uint64_t>(file.st_ino), std::uint64_t{old.size()}, base::ChecksumOf(old),
        std::uint64_t{replacement.size()}, base::ChecksumOf(replacement), std::uint64_t{blocks.size()}})
    fields += number(value);
  fields += name;
  for (const std::uint64_t block : blocks) fields += number(block);
  const std::string checked = number(16 + 8 + fields.size() + 8) + fields;
  return "numoria backup1\n" + checked + number(base::ChecksumOf(checked)) + old;
}

TEST_F(SaveRecovery, ACopyLeftByAnEarlierBuildStillRestoresTheFile) {
  const std::string old = Content(3 * kBlock + 5, 1);
  const std::string replacement = Content(3 * kBlock + 5, 2);
  struct Case {
    const char* what;
    std::string file;  // as the dead save left it
  };
  const std::vector<Case> cases = {
      {"all new", replacement},
      {"a new block, then the old rest", replacement.substr(0, kBlock) + old.substr(kBlock)},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_);
    ASSERT_EQ(::mkdir(dir_.c_str(), 0700), 0);
    Write("f", c.file);
    struct stat st;
    ASSERT_EQ(::lstat(At("f").c_str(), &st), 0);
    Write(files::BackupNameFor("f"), CopyOfAnEarlierBuild("f", st, old, replacement));
    EXPECT_EQ(Recover(), "") << c.what;
    EXPECT_TRUE(Read(At("f")) == old) << c.what;
    EXPECT_EQ(Names(), std::vector<std::string>{"f"}) << c.what;
  }
}

// A copy damaged anywhere never reaches the user's file: with the file
// holding new blocks where the copy alone has the old ones, each damage is
// refused naming the copy, and the file and the copy stay as they are.
TEST_F(SaveRecovery, ADamagedCopyIsRefusedAndTheFileLeftAsItIs) {
  const std::string old = Content(4 * kBlock + 100, 1);
  const std::string replacement = Content(4 * kBlock + 100, 2);
  const std::string fileNow = replacement.substr(0, 2 * kBlock) + old.substr(2 * kBlock);
  const auto flip = [](std::size_t at) {
    return [at](std::string& copy) { copy.at(at) = static_cast<char>(copy.at(at) ^ 0x5A); };
  };
  struct Case {
    std::string what;
    std::function<void(std::string&)> damage;
  };
  // The header, field by field and byte by byte: its size is after the
  // 16-byte magic.
  PrepareLinked(old);
  LeaveCopyBehind(replacement);
  const std::string intact = Read(Backup());
  std::uint64_t headerSize = 0;
  for (std::size_t i = 0; i < 8; ++i) headerSize |= std::uint64_t{static_cast<unsigned char>(intact.at(16 + i))} << (8 * i);
  ASSERT_EQ(intact.size(), headerSize + old.size());
  std::vector<Case> cases;
  for (std::size_t at = 0; at < headerSize; ++at) cases.push_back({"header byte " + std::to_string(at), flip(at)});
  const std::size_t content = headerSize;
  cases.push_back({"content in the part the file holds anew", flip(content + kBlock + 7)});
  cases.push_back({"content in the part the file still holds", flip(content + 3 * kBlock + 9)});
  cases.push_back({"the content's last byte", flip(intact.size() - 1)});
  cases.push_back({"cut short", [](std::string& copy) { copy.pop_back(); }});
  cases.push_back({"longer", [](std::string& copy) { copy += 'x'; }});
  struct stat st;
  ASSERT_EQ(::lstat(At("f").c_str(), &st), 0);
  const std::string otherFiles = CopyOfAnEarlierBuild("g", st, old, replacement);
  cases.push_back({"the copy of another name", [&](std::string& copy) { copy = otherFiles; }});
  // The same file, as the dead save left it, each time.
  const auto setUp = [&](const std::string& copy) {
    Write(files::BackupNameFor("f"), copy);
    Write("f", fileNow);
  };
  // Undamaged, the copy puts the old content back.
  setUp(intact);
  ASSERT_EQ(Recover(), "");
  ASSERT_TRUE(Read(At("f")) == old);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string copy = intact;
    c.damage(copy);
    setUp(copy);
    EXPECT_EQ(Recover(), base::InterruptedSaveMessage(At("f"), Backup()));
    EXPECT_TRUE(Read(At("f")) == fileNow);
    EXPECT_TRUE(Read(Backup()) == copy);
  }
}

TEST_F(SaveRecovery, ACopyBeginsWithItsVersionAndHoldsLittleEndianNumbers) {
  PrepareLinked("old");
  LeaveCopyBehind("new");
  const std::string copy = Read(Backup());
  const auto number = [&](std::size_t at) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) value |= std::uint64_t{static_cast<unsigned char>(copy.at(at + i))} << (8 * i);
    return value;
  };
  EXPECT_EQ(copy.substr(0, 16), "numoria backup2\n");
  const std::uint64_t headerSize = number(16);
  EXPECT_EQ(number(24), 1u) << "the name's length";
  EXPECT_EQ(copy.substr(32, 1), "f");
  ASSERT_LT(headerSize, copy.size());
  EXPECT_EQ(copy.substr(headerSize), "old");
}

TEST_F(SaveRecovery, KilledWriteInPlaceComesBackWhole) {
  const std::size_t size = std::size_t{64} << 20;
  const std::string old = Content(size, 1);
  const std::string replacement = Content(size, 2);
  PrepareLinked(old);
  bool interrupted = false;
  for (int attempt = 0; attempt < 5 && !interrupted; ++attempt) {
    // A kill that lands once the save has finished leaves no copy: again.
    interrupted = testing_support::KillSaveAfterItsFirstWrite(At("f"), old, replacement) &&
                  std::filesystem::exists(Backup());
    if (!interrupted) Write("f", old);
  }
  if (!interrupted) GTEST_SKIP() << "the save finished before the kill landed, five times";
  ASSERT_TRUE(std::filesystem::exists(Backup()));
  ASSERT_FALSE(Read(At("f")) == old) << "killed after its first write landed";
  EXPECT_EQ(Recover(), "");
  const std::string after = Read(At("f"));
  EXPECT_TRUE(after == old || after == replacement) << "mixed content of " << after.size() << " bytes";
  EXPECT_TRUE(Read(At("g")) == after);
  EXPECT_EQ(Names(), (std::vector<std::string>{"f", "g"}));
}

// ---- A write in place killed at any byte -------------------------------------

// count lines of 0 to `longest` bytes with CR LF breaks. Saved into a file
// that had no CR, each line is a piece of its own: the write takes many
// calls, which would end anywhere in a block.
std::string Lines(std::size_t count, unsigned seed, std::size_t longest = 60) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t length = (i * 37 + seed * 11) % (longest + 1);
    for (std::size_t j = 0; j < length; ++j) text += static_cast<char>('a' + (i + j + seed) % 26);
    text += "\r\n";
  }
  return text;
}

// Rounds of a line longer than two blocks, then lines of 0 to 2 bytes:
// a piece that crosses a block boundary, then pieces too short to reach
// the next one.
std::string LongLinesAmongShortOnes(std::size_t rounds) {
  std::string text;
  for (std::size_t r = 0; r < rounds; ++r) text += std::string(9000, static_cast<char>('a' + r)) + "\r\n" + Lines(1100, r, 2);
  return text;
}

std::string WithLf(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// Has the process killed once its write in place reaches byte `at`.
class KillAtByte : public files::SaveWitness {
 public:
  explicit KillAtByte(off_t at) : at_(at) {}
  files::OldFileFate OldFileSwappedOut(int, const std::string&) override { return files::OldFileFate::LeftThere; }
  void BeforeInPlaceWrite(int fd, off_t) override { testing_support::KillWhenWrittenUpTo(fd, at_); }
  void Saved(const files::FileIdentity&, off_t, std::uint64_t) override {}

 private:
  off_t at_;
};

class WriteInPlace : public SaveRecovery {
 protected:
  // Saves text with LF breaks over the linked f in a child whose write in
  // place is killed at byte `at`; whether the kill came.
  bool SaveKilledAt(off_t at, const std::string& text) const {
    const pid_t child = ::fork();
    if (child == 0) {
      const auto folder = files::Folder::Open(dir_);
      struct stat st;
      if (!folder || ::lstat(At("f").c_str(), &st) != 0) ::_exit(2);
      KillAtByte witness(at);
      try {
        files::SaveFileSafely(*folder, "f", At("f"), text, "", files::IdentityOf(st),
                                 text::LineBreakStyle::Lf, text::SystemCodePage(), &witness);
      } catch (...) {
        ::_exit(3);
      }
      ::_exit(0);
    }
    int status = 0;
    status = testing_support::WaitForChild(child, "the forked child");
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "child status " << status;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
  // A fresh folder with f and g, one file holding old.
  void Fresh(const std::string& old) const {
    std::filesystem::remove_all(dir_);
    ASSERT_EQ(::mkdir(dir_.c_str(), 0700), 0);
    PrepareLinked(old);
  }
  // What a load through the other name finds: the bytes, or the failure.
  std::string LoadThroughG() const {
    try {
      return files::ReadWholeFile(At("g"), std::size_t{1} << 30).bytes;
    } catch (const base::Failure& failure) {
      return failure.what();
    }
  }
};

TEST_F(WriteInPlace, ComesBackWholeFromAKillAtAnyByte) {
  struct Case {
    const char* what;
    std::string old, text;  // the text with CR LF breaks, written with LF
  };
  const Case cases[] = {{"growing", WithLf(Lines(1000, 1)), Lines(2500, 2)},
                        {"shrinking", WithLf(Lines(3000, 1)), Lines(1500, 2)},
                        {"lines too short to fill a block per call", WithLf(Lines(3000, 1, 3)), Lines(9000, 2, 3)},
                        {"a long line before many short ones", WithLf(Lines(1000, 1)), LongLinesAmongShortOnes(3)}};
  for (const Case& c : cases) {
    const std::string& old = c.old;
    const std::string& text = c.text;
    const std::string replacement = WithLf(text);
    const auto newSize = static_cast<off_t>(replacement.size());
    std::vector<off_t> kills = {0, 1, kBlock - 1, kBlock, kBlock + 1, static_cast<off_t>(old.size()) - 1,
                                static_cast<off_t>(old.size()), newSize - 1, newSize, newSize + 1};
    for (off_t at = 2; at < newSize; at += 1009) kills.push_back(at);
    for (const off_t at : kills) {
      Fresh(old);
      const bool killed = SaveKilledAt(at, text);
      ASSERT_EQ(killed, at <= newSize) << c.what << " at " << at;
      ASSERT_EQ(std::filesystem::exists(Backup()), killed) << c.what << " at " << at;
      EXPECT_EQ(Recover(), "") << c.what << ": killed at " << at;
      const std::string after = Read(At("f"));
      EXPECT_TRUE(after == old || after == replacement) << c.what << ": mixed content after a kill at " << at;
      if (!killed) {
        EXPECT_TRUE(after == replacement) << c.what << ": the whole save";
      }
      EXPECT_TRUE(LoadThroughG() == after) << c.what << ": the other name, after a kill at " << at;
      EXPECT_EQ(Names(), (std::vector<std::string>{"f", "g"})) << c.what << " at " << at;
    }
  }
}

TEST_F(WriteInPlace, FileChangedAfterTheKillIsRefusedNamingTheCopy) {
  const std::string old = WithLf(Lines(4000, 1));
  const std::string text = Lines(1500, 2);
  const off_t killAt = 5 * kBlock + 100;  // new up to 6 blocks, old after them
  const auto flip = [this](off_t at) {
    const int fd = ::open(At("f").c_str(), O_RDWR | O_CLOEXEC);
    char byte = 0;
    ASSERT_EQ(::pread(fd, &byte, 1, at), 1);
    byte = static_cast<char>(byte ^ 0x20);
    ASSERT_EQ(::pwrite(fd, &byte, 1, at), 1);
    ::close(fd);
  };
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"a byte of the new blocks", [&] { flip(2 * kBlock + 7); }},
      {"a byte of the old rest", [&] { flip(static_cast<off_t>(old.size()) - 10); }},
      {"bytes appended", [&] { std::ofstream(At("f"), std::ios::binary | std::ios::app) << "more"; }},
      {"cut after its first new blocks", [&] { ASSERT_EQ(::truncate(At("f").c_str(), 4 * kBlock), 0); }},
      {"cut in the old rest", [&] { ASSERT_EQ(::truncate(At("f").c_str(), static_cast<off_t>(old.size()) - 1), 0); }},
  };
  for (const Case& c : cases) {
    Fresh(old);
    ASSERT_TRUE(SaveKilledAt(killAt, text)) << c.what;
    c.change();
    const std::string before = Read(At("f"));
    const std::string copy = Read(Backup());
    EXPECT_EQ(Recover(), base::InterruptedSaveMessage(At("f"), Backup())) << c.what;
    EXPECT_TRUE(Read(At("f")) == before) << c.what;
    EXPECT_TRUE(std::filesystem::exists(Backup()) && Read(Backup()) == copy) << c.what;
    EXPECT_EQ(LoadThroughG(), base::InterruptedSaveMessage(At("g"), Backup())) << c.what;
  }
}

// Takes every free descriptor away once the copy is made (the open-files
// limit is reached, say by the read-ahead).
class NoDescriptorLeft : public files::SaveWitness {
 public:
  files::OldFileFate OldFileSwappedOut(int, const std::string&) override { return files::OldFileFate::LeftThere; }
  void BeforeInPlaceWrite(int, off_t) override {
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    rlimit limit{};
    if (lowestFree < 0 || ::close(lowestFree) != 0 || ::getrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(2);
    limit.rlim_cur = static_cast<rlim_t>(lowestFree);
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(2);
  }
  void Saved(const files::FileIdentity&, off_t, std::uint64_t) override {}
};

TEST_F(WriteInPlace, WithoutAFreeDescriptorLeavesNoMarkBehind) {
  const std::string old = Content(3 * kBlock, 1);
  const std::string replacement = Content(2 * kBlock + 5, 2);
  PrepareLinked(old);
  const std::string message = testing_support::TextFromChild([&] {
    const auto folder = files::Folder::Open(dir_);
    struct stat st;
    if (!folder || ::lstat(At("f").c_str(), &st) != 0) ::_exit(2);
    NoDescriptorLeft witness;
    try {
      files::SaveFileSafely(*folder, "f", At("f"), replacement, "", files::IdentityOf(st),
                               text::LineBreakStyle::CrLf, text::SystemCodePage(), &witness);
    } catch (const base::Failure& failure) {
      return std::string(failure.what());
    }
    return std::string();
  });
  const std::string after = Read(At("f"));
  if (message.empty())
    EXPECT_TRUE(after == replacement);
  else
    EXPECT_EQ(message, base::CannotCreateMessage(At("f")));
  EXPECT_TRUE(after == replacement || after == old);
  EXPECT_TRUE(LoadThroughG() == after) << "the other name must load";
  EXPECT_EQ(Names(), (std::vector<std::string>{"f", "g"}));
}

// A child that holds flock on path until the returned descriptor closes.
struct LockHolder {
  explicit LockHolder(const std::string& path) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    child = ::fork();
    if (child == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      const char ok = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? 'y' : 'n';
      if (::write(ready[1], &ok, 1) != 1) ::_exit(2);
      char byte;
      while (::read(release[0], &byte, 1) > 0) {}
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    releaseFd = release[1];
    char ok = 'n';
    locked = ::read(ready[0], &ok, 1) == 1 && ok == 'y';
    ::close(ready[0]);
  }
  ~LockHolder() {
    ::close(releaseFd);
    testing_support::WaitForChild(child, "the process that held the lock");
  }
  pid_t child = -1;
  int releaseFd = -1;
  bool locked = false;
};

TEST_F(SaveRecovery, LeftoversLockedByAnotherProcessAreNotTouched) {
  for (const bool backup : {true, false}) {
    std::filesystem::remove_all(dir_);
    ASSERT_EQ(::mkdir(dir_.c_str(), 0700), 0);
    PrepareLinked("old");
    std::string leftover = At(files::NewFileNameFor("f"));
    if (backup) {
      LeaveCopyBehind("new");
      leftover = Backup();
    } else {
      Write(files::NewFileNameFor("f"), "half a new file");
    }
    const std::string content = Read(leftover);
    {
      const LockHolder holder(leftover);
      ASSERT_TRUE(holder.locked);
      EXPECT_EQ(Recover(), base::SavedElsewhereMessage(At("f"))) << leftover;
      EXPECT_EQ(Read(leftover), content);
      EXPECT_EQ(Read(At("f")), "old");
    }
    EXPECT_EQ(Recover(), "") << "once the lock is gone: " << leftover;
    EXPECT_EQ(Names(), (std::vector<std::string>{"f", "g"}));
    EXPECT_EQ(Read(At("f")), "old");
  }
}

TEST_F(SaveRecovery, CopyThatWasNeverCompletedGoes) {
  PrepareLinked("old");
  // The copy's magic is written last: all zeros means the file was never touched.
  Write(files::BackupNameFor("f"), std::string(40, '\0') + "old");
  EXPECT_EQ(Recover(), "");
  EXPECT_EQ(Names(), (std::vector<std::string>{"f", "g"}));
  // A copy that is not ours at all is refused.
  Write(files::BackupNameFor("f"), "somebody's notes");
  EXPECT_EQ(Recover(), base::InterruptedSaveMessage(At("f"), Backup()));
  EXPECT_EQ(Read(Backup()), "somebody's notes");
}

TEST_F(SaveRecovery, NothingLeftNothingDone) {
  Write("f", "text");
  EXPECT_EQ(Recover(), "");
  EXPECT_EQ(Names(), std::vector<std::string>{"f"});
  EXPECT_EQ(Read(At("f")), "text");
}

// Lowers the file-size limit once the copy is made: the write in place and
// the restore after it both fail.
class LimitBeforeWrite : public files::SaveWitness {
 public:
  files::OldFileFate OldFileSwappedOut(int, const std::string&) override { return files::OldFileFate::LeftThere; }
  void BeforeInPlaceWrite(int, off_t) override {
    const rlimit limit{kBlock, kBlock};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
  }
  void Saved(const files::FileIdentity&, off_t, std::uint64_t) override {}
};

TEST_F(SaveRecovery, FailedRestoreNamesTheCopy) {
  const std::string old = Content(3 * kBlock, 1);
  PrepareLinked(old);
  const std::string message = testing_support::TextFromChild([&] {
    const auto folder = files::Folder::Open(dir_);
    struct stat st;
    if (!folder || ::lstat(At("f").c_str(), &st) != 0) ::_exit(2);
    LimitBeforeWrite witness;
    try {
      files::SaveFileSafely(*folder, "f", At("f"), Content(4 * kBlock, 2), "", files::IdentityOf(st),
                               text::LineBreakStyle::CrLf, text::SystemCodePage(), &witness);
    } catch (const base::Failure& failure) {
      return std::string(failure.what());
    }
    return std::string();
  });
  EXPECT_EQ(message, base::WriteErrorKeptInMessage(At("f"), Backup()));
  ASSERT_TRUE(std::filesystem::exists(Backup()));
  EXPECT_EQ(Recover(), "");
  EXPECT_TRUE(Read(At("f")) == old);
  EXPECT_EQ(Names(), (std::vector<std::string>{"f", "g"}));
}

}  // namespace
