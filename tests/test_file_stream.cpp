// Loading and saving whole files: what is refused, what a failed save
// leaves behind (the old file, and nothing else), and what survives a save.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/Checksum.h"
#include "base/Failure.h"
#include "files/FileSave.h"
#include "files/FileStream.h"
#include "files/Folder.h"
#include "tests/CodePageScope.h"
#include "tests/FileFaults.h"
#include "tests/SystemCallShim.h"

using namespace files;

using namespace std::string_literals;
using files::FileIdentity;

namespace {

// Serves as user id and as group id, both in BecomeNobody and for the owner given to test files.
constexpr uid_t kNobody = 65534;

// Gives each test its own directory under /tmp. Tests compare the whole listing of it after a
// save, so a temporary file left behind shows up as an extra name.
class FileStream : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/numoria-file-stream-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  // The owner's rights are put back first, because Prepare may have changed the folder's mode and
  // remove_all has to be able to list and empty it.
  void TearDown() override {
    ::chmod(dir_.c_str(), 0700);
    std::filesystem::remove_all(dir_);
  }
  std::string At(const std::string& name) const { return dir_ + "/" + name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
    // Directory order is unspecified; sorting lets tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string dir_;
};

void WriteFile(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the mode changes. An existing file is truncated and keeps its inode. The explicit chmod makes
  // the mode independent of the umask.
  std::ofstream(path, std::ios::binary) << bytes;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

std::string ReadFile(const std::string& path) {
  // A missing file reads as an empty string; the "deleted" case of the changed-file test relies on
  // that.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct stat Lstat(const std::string& path) {
  // Links are not followed, so a symbolic link yields its own identity and not its target's. If
  // the call fails, the test is marked failed and the zeroed structure is returned.
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

FileIdentity IdentityAt(const std::string& path) { return files::IdentityOf(Lstat(path)); }

// The message of the Failure that action throws; "" when it throws none.
std::string FailureOf(const std::function<void()>& action) {
  // Other exception types pass through and fail the test. Comparing the result with an expected
  // message also catches an action that wrongly succeeds, since that gives an empty string.
  try {
    action();
  } catch (const base::Failure& failure) {
    return failure.what();
  }
  return "";
}

// Runs action in a child process (after prepare, e.g. dropping privileges)
// and returns the message of the Failure it threw; "" when it threw none.
std::string FailureInChild(const std::function<void()>& prepare, const std::function<void()>& action) {
  // What prepare changes, such as the user id or a size limit, ends with the child. The test
  // process keeps its own rights for inspecting the files and cleaning up.
  return testing_support::TextFromChild([&] {
    prepare();
    return FailureOf(action);
  });
}

void BecomeNobody() {
  // Groups and group id must go before the user id, because after setuid the process has lost the
  // right to change them. _exit leaves the child without running the exit handlers it shares with
  // the test program.
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
}

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // Bytes run 0, 131, 6 and so on. The product alone would repeat every 256 bytes, so a block put
  // at the wrong page would look right; the i / 997 term prevents that: byte 4096 is 4, where byte
  // 0 is 0.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 997) & 0xFF);
  return bytes;
}

// ---- Loading ----------------------------------------------------------------

TEST_F(FileStream, LoadRefusesWhatIsNoRegularFile) {
  struct Case {
    const char* what;
    // Puts the object at the path; for "missing" it does nothing.
    std::function<void(const std::string&)> make;
  };
  const std::vector<Case> cases = {
      {"missing", [](const std::string&) {}},
      {"directory", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0755), 0); }},
      {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
  };
  // A plain open of a FIFO for reading waits for a writer, and none comes here, so a load that
  // opened it that way would hang the test.
  for (const Case& c : cases) {
    const std::string path = At(c.what);
    c.make(path);
    EXPECT_EQ(FailureOf([&] { files::ReadWholeFile(path, 1 << 20); }), base::CannotOpenMessage(path))
        << c.what;
    // A missing path has no identity to take, so the folder's is passed. The directory and the
    // FIFO pass their own, which shows that a matching identity does not make them acceptable.
    const FileIdentity entry = IdentityAt(std::string(c.what) == "missing" ? dir_ : path);
    EXPECT_EQ(FailureOf([&] { files::ReadWholeFile(path, 1 << 20, &entry); }),
              base::CannotOpenMessage(path))
        << c.what << " as an entry";
  }
}

TEST_F(FileStream, LoadWithEntryNeverFollowsSymbolicLinks) {
  WriteFile(At("target"), "text");
  ASSERT_EQ(::symlink("target", At("link").c_str()), 0);
  const FileIdentity linkEntry = IdentityAt(At("link"));
  const FileIdentity targetEntry = IdentityAt(At("target"));
  // Both identities have to be refused: the link's own, which is what the path names, and the
  // target's, which is what following the link would reach.
  for (const FileIdentity* entry : {&linkEntry, &targetEntry})
    EXPECT_EQ(FailureOf([&] { files::ReadWholeFile(At("link"), 100, entry); }),
              base::CannotOpenMessage(At("link")));
  // Without an entry (the program's own documents) the link is followed.
  EXPECT_EQ(files::ReadWholeFile(At("link"), 100).bytes, "text");
  EXPECT_EQ(files::ReadWholeFile(At("target"), 100, &targetEntry).bytes, "text");
}

// Reports through inotify whether a file was opened or read, so a test can show that a refused
// load left it alone. The descriptor is non-blocking: with no event waiting, read returns -1 and
// Events ends instead of hanging.
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(::inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS), 0);
  }
  ~OpenWatch() { ::close(fd_); }
  // Events on the file since the last call.
  std::vector<uint32_t> Events() {
    std::vector<uint32_t> events;
    // The records are read in place as inotify_event, so the buffer needs that type's alignment.
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
      for (char* p = buffer; p < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        events.push_back(event->mask);
        // A record is a fixed header followed by len bytes of name, so the step has to include
        // both to land on the next header.
        p += sizeof(inotify_event) + event->len;
      }
    return events;
  }

 private:
  int fd_;
};

TEST_F(FileStream, LoadOfAnEntryThatPathDoesNotNameOpensNothing) {
  WriteFile(At("named"), "named");
  WriteFile(At("listed"), "listed");
  const FileIdentity listed = IdentityAt(At("listed"));
  // Set up after the files are written, so their own opening is not reported. IdentityAt uses
  // lstat, which opens nothing and adds no event.
  OpenWatch watch(At("named"));
  EXPECT_EQ(FailureOf([&] { files::ReadWholeFile(At("named"), 100, &listed); }),
            base::CannotOpenMessage(At("named")));
  EXPECT_TRUE(watch.Events().empty());
  // The counterpart with the right identity: without it, an empty list above could also mean that
  // the watch does not work.
  const FileIdentity named = IdentityAt(At("named"));
  EXPECT_EQ(files::ReadWholeFile(At("named"), 100, &named).bytes, "named");
  EXPECT_FALSE(watch.Events().empty());  // the watch does see an open
}

TEST_F(FileStream, SizeIsCheckedAgainstCapacityBeforeReading) {
  WriteFile(At("f"), Pattern(100));
  OpenWatch watch(At("f"));
  // 100 bytes against a capacity of 99 fail, and against 100 they load below: the capacity is
  // inclusive.
  EXPECT_EQ(FailureOf([&] { files::ReadWholeFile(At("f"), 99); }), base::MemoCapacityMessage());
  // An open is allowed here, since the file may be opened to be measured; only IN_ACCESS, a read
  // of its content, counts as too early.
  for (uint32_t event : watch.Events()) EXPECT_FALSE(event & IN_ACCESS) << "read before the size check";
  EXPECT_EQ(files::ReadWholeFile(At("f"), 100).bytes, Pattern(100));
}

TEST_F(FileStream, LoadReadsLargeAndEmptyFilesWhole) {
  // The large size is 3145745 bytes; the odd 17 keeps it off round block sizes, so the end is a
  // short piece.
  for (std::size_t size : {std::size_t{0}, std::size_t{3} * 1024 * 1024 + 17}) {
    WriteFile(At("f"), Pattern(size));
    const FileIdentity entry = IdentityAt(At("f"));
    // The file's own size is passed as the capacity, so both files fit exactly, the empty one with
    // a capacity of 0.
    const files::FileBytes loaded = files::ReadWholeFile(At("f"), size, &entry);
    // Compared as a bool, so that a mismatch prints the size and not megabytes of content.
    EXPECT_TRUE(loaded.bytes == Pattern(size)) << size;
    EXPECT_EQ(loaded.identity, entry);
  }
}

// Files of the proc file system report no size and have content: what a
// file gains after it is measured, short or long, is read on, within the
// capacity.
TEST(FileStreamGrowth, WhatAFileGainedAfterItWasMeasuredIsReadOn) {
  const auto contentOf = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // A short one and one of many kilobytes.
  for (const std::string path : {"/proc/version", "/proc/self/mountinfo"}) {
    SCOPED_TRACE(path);
    const std::string expected = contentOf(path);
    // Also protects the subtraction below: for an empty string, size() - 1 would wrap round to a
    // huge capacity.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(files::ReadWholeFile(path, 1 << 20).bytes, expected);
    // One byte too little: the measured size of 0 passes, so the limit has to be applied again
    // while the content is read.
    EXPECT_EQ(FailureOf([&] { files::ReadWholeFile(path, expected.size() - 1); }), base::MemoCapacityMessage());
  }
}

// The listing's load into a buffer it keeps from file to file: each file
// gives its own bytes, however much the buffer held before, with the
// load's checks; what a file gained after it was measured is read on.
TEST_F(FileStream, LoadIntoAKeptBufferGivesEachFileWholeAndAlone) {
  // One scratch serves all the loads of this test, the refused ones included, so whatever a load
  // leaves in it meets the next one.
  files::LoadScratch scratch;
  const auto folder = files::Folder::Open(dir_ + "/");
  ASSERT_TRUE(folder);
  struct Case {
    std::size_t size;
    char fill;
  };
  // Sizes go up and down, and each file has its own fill letter. After 1000 bytes of 'a', the load
  // of 10 bytes must give ten 'b' and no 'a' behind them; the same holds for 5 bytes after more
  // than three million.
  for (const Case c : {Case{1000, 'a'}, Case{10, 'b'}, Case{0, 'c'}, Case{(3u << 20) + 17, 'd'}, Case{5, 'e'}}) {
    const std::string bytes(c.size, c.fill);
    WriteFile(At("f"), bytes);
    const FileIdentity entry = IdentityAt(At("f"));
    const files::FileBytesView loaded = files::ReadWholeFileInto(scratch, *folder, "f", At("f"), c.size, entry);
    EXPECT_TRUE(loaded.bytes == bytes) << c.size;
    EXPECT_EQ(loaded.identity, entry);
  }
  WriteFile(At("other"), "other");
  const FileIdentity other = IdentityAt(At("other"));
  // The name leads to "f" but the identity belongs to "other", so the load is refused although
  // both files exist.
  EXPECT_EQ(FailureOf([&] { files::ReadWholeFileInto(scratch, *folder, "f", At("f"), 100, other); }),
            base::CannotOpenMessage(At("f")));
  // Here the identity matches and the size does not: five bytes against a capacity of 4.
  EXPECT_EQ(FailureOf([&] { files::ReadWholeFileInto(scratch, *folder, "other", At("other"), 4, other); }),
            base::MemoCapacityMessage());

  const auto proc = files::Folder::Open("/proc/");
  ASSERT_TRUE(proc);
  std::ifstream in("/proc/version", std::ios::binary);
  const std::string version(std::istreambuf_iterator<char>(in), {});
  const FileIdentity versionEntry = IdentityAt("/proc/version");
  EXPECT_EQ(files::ReadWholeFileInto(scratch, *proc, "version", "/proc/version", 1 << 20, versionEntry).bytes,
            version);
  EXPECT_EQ(FailureOf([&] {
              files::ReadWholeFileInto(scratch, *proc, "version", "/proc/version", version.size() - 1, versionEntry);
            }),
            base::MemoCapacityMessage());
}

TEST(FileStreamBuffer, WholeFileBufferHoldsSizeZeroBytes) {
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{5} << 20}) {
    // The second argument asks for spare room beyond the size. For 5 << 20 that is 5242880 bytes
    // of content and a capacity of at least 6553600; for sizes 0 and 1 the quarter is 0.
    const std::string buffer = files::MakeWholeFileBuffer(size, size / 4);
    EXPECT_EQ(buffer.size(), size);
    EXPECT_GE(buffer.capacity(), size + size / 4);
    EXPECT_EQ(buffer.find_first_not_of('\0'), std::string::npos) << size;
  }
}

// ---- Saving -----------------------------------------------------------------

TEST_F(FileStream, SaveWritesExactlyFrontThenBack) {
  struct Case {
    std::string front, back;
  };
  // The s suffix keeps embedded zero bytes: the fourth front has 5 bytes, where a plain literal
  // would end at the NUL after 3.
  const std::vector<Case> cases = {
      {"", ""}, {"front only", ""}, {"", "back only"}, {"a\r\n\0b"s, "\0\xFF\r\n"s}, {Pattern(2 << 20), Pattern(77)},
  };
  for (const Case& c : cases) {
    // Restored before each case, so a tail of the old content would show behind a shorter new one.
    WriteFile(At("f"), "an old content longer than some of the new ones");
    FileIdentity loaded = IdentityAt(At("f"));
    const FileIdentity saved = files::SaveFileSafely(At("f"), c.front, c.back, &loaded);
    EXPECT_TRUE(ReadFile(At("f")) == c.front + c.back) << c.front.size() << "+" << c.back.size();
    // The returned identity must describe the file as it is after the save, since callers hand it
    // to the next one.
    EXPECT_EQ(saved, IdentityAt(At("f")));
    EXPECT_EQ(Names(), std::vector<std::string>{"f"});
  }
}

TEST_F(FileStream, SaveCreatesAFileThatIsNotThereYet) {
  // The null identity means that no loaded state is claimed, so there is nothing the path has to
  // match.
  const FileIdentity saved = files::SaveFileSafely(At("new"), "ab", "cd", nullptr);
  EXPECT_EQ(ReadFile(At("new")), "abcd");
  EXPECT_EQ(saved, IdentityAt(At("new")));
  EXPECT_EQ(Names(), std::vector<std::string>{"new"});
}

TEST_F(FileStream, SavedIdentityServesTheNextSave) {
  WriteFile(At("f"), "one");
  FileIdentity identity = IdentityAt(At("f"));
  // Each save must accept the identity returned by the one before. A stale one would be refused,
  // and the exception would fail the test.
  for (const char* text : {"two", "three", "four"}) identity = files::SaveFileSafely(At("f"), text, "", &identity);
  EXPECT_EQ(ReadFile(At("f")), "four");
}

TEST_F(FileStream, SaveKeepsPermissionBits) {
  // The list includes 0666, which a common umask of 022 would cut to 0644 at creation, so the mode
  // has to be set on the new file explicitly.
  for (mode_t mode : {0600, 0640, 0644, 0666, 0755, 0604, 0200}) {
    WriteFile(At("f"), "old", mode);
    files::SaveFileSafely(At("f"), "new", "", nullptr);
    // The mask 07777 takes in the set-id and sticky bits too, so a stray one would be noticed.
    EXPECT_EQ(Lstat(At("f")).st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(ReadFile(At("f")), "new");
  }
}

TEST_F(FileStream, SaveKeepsHardLinksTogether) {
  WriteFile(At("f"), "old content", 0640);
  ASSERT_EQ(::link(At("f").c_str(), At("g").c_str()), 0);
  const struct stat before = Lstat(At("f"));
  // Renaming a new file over f would give f a new inode and leave g with the old text. Hence the
  // checks that g has the new text, the old inode and still two links.
  const FileIdentity saved = files::SaveFileSafely(At("f"), "new ", "text", nullptr);
  EXPECT_EQ(ReadFile(At("f")), "new text");
  EXPECT_EQ(ReadFile(At("g")), "new text");
  const struct stat after = Lstat(At("g"));
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(saved, IdentityAt(At("f")));
  EXPECT_EQ(Names(), (std::vector<std::string>{"f", "g"}));
}

TEST_F(FileStream, FileWithoutAnyWriteBitIsRefusedEvenForRoot) {
  // Root passes the kernel's permission checks, so as root the refusal has to come from looking at
  // the mode bits themselves.
  for (mode_t mode : {0444, 0400, 0555, 0000}) {
    WriteFile(At("f"), "old", mode);
    EXPECT_EQ(FailureOf([&] { files::SaveFileSafely(At("f"), "new", "", nullptr); }),
              base::CannotCreateMessage(At("f")))
        << std::oct << mode;
    EXPECT_EQ(ReadFile(At("f")), "old");
    EXPECT_EQ(Lstat(At("f")).st_mode & 07777, mode);
    EXPECT_EQ(Names(), std::vector<std::string>{"f"});
  }
}

TEST_F(FileStream, SaveRefusesWhatIsNoRegularFile) {
  WriteFile(At("target"), "target");
  ASSERT_EQ(::symlink("target", At("link").c_str()), 0);
  ASSERT_EQ(::mkdir(At("dir").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0644), 0);
  for (const char* name : {"link", "dir", "fifo"}) {
    EXPECT_EQ(FailureOf([&] { files::SaveFileSafely(At(name), "new", "", nullptr); }),
              base::CannotCreateMessage(At(name)))
        << name;
  }
  // Rules out both wrong ways to treat a link: replacing it by a regular file, or writing through
  // it into the target.
  EXPECT_TRUE(S_ISLNK(Lstat(At("link")).st_mode));
  EXPECT_EQ(ReadFile(At("target")), "target");
  EXPECT_EQ(Names(), (std::vector<std::string>{"dir", "fifo", "link", "target"}));
}

TEST_F(FileStream, FileSizeLimitLeavesTheOldFileWhole) {
  const std::string old = Pattern(1000);
  const std::string replacement = Pattern(20000);
  // One link and two links take different ways through the save: a new file renamed into place, or
  // writing into the existing inode.
  for (int links : {1, 2}) {
    std::filesystem::remove_all(dir_);
    ASSERT_EQ(::mkdir(dir_.c_str(), 0700), 0);
    WriteFile(At("f"), old);
    if (links == 2) {
      ASSERT_EQ(::link(At("f").c_str(), At("g").c_str()), 0);
    }
    const struct stat before = Lstat(At("f"));
    const std::string message = FailureInChild(
        [] {
          // 4096 lies above the 1000 old bytes and below the 20000 new ones, so the write fails
          // part way. Passing this limit raises SIGXFSZ, which ends a process by default; the
          // message comes back only if the signal does not kill the child.
          const rlimit limit{4096, 4096};
          if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
        },
        [&] { files::SaveFileSafely(At("f"), replacement.substr(0, 5000), replacement.substr(5000), nullptr); });
    EXPECT_EQ(message, base::StreamWriteErrorMessage()) << links << " link(s)";
    // With two links the write goes into the old file itself, so its first content must be there
    // again after the failure.
    EXPECT_TRUE(ReadFile(At("f")) == old) << links << " link(s)";
    EXPECT_EQ(Lstat(At("f")).st_ino, before.st_ino);
    const std::vector<std::string> names = links == 1 ? std::vector<std::string>{"f"} : std::vector<std::string>{"f", "g"};
    EXPECT_EQ(Names(), names);
  }
}

TEST_F(FileStream, FileChangedSinceItsLoadIsLeftAsItIs) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;
  };
  // Each change leaves a different trace: "rewritten" alters content and size, "touched" only
  // moves the modification time by a second, "replaced" puts the same bytes under another inode,
  // and "deleted" must not lead to the file being created again.
  const std::vector<Case> cases = {
      {"rewritten", [](const std::string& p) { WriteFile(p, "written by another program"); }},
      {"touched",
       [](const std::string& p) {
         struct stat st = Lstat(p);
         st.st_mtim.tv_sec += 1;
         const timespec times[2] = {st.st_atim, st.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
       }},
      {"replaced",
       [](const std::string& p) {
         WriteFile(p + ".other", "loaded");
         ASSERT_EQ(::rename((p + ".other").c_str(), p.c_str()), 0);
       }},
      {"deleted", [](const std::string& p) { ASSERT_EQ(::unlink(p.c_str()), 0); }},
  };
  for (const Case& c : cases) {
    const std::string path = At(c.what);
    WriteFile(path, "loaded");
    const FileIdentity loaded = files::ReadWholeFile(path, 100).identity;
    c.change(path);
    // Taken after the change, so the comparison below covers what the refused save did and not
    // what the change did.
    const std::vector<std::string> namesBefore = Names();
    const std::string contentBefore = ReadFile(path);
    EXPECT_EQ(FailureOf([&] { files::SaveFileSafely(path, "replacement", "", &loaded); }),
              base::CannotCreateMessage(path))
        << c.what;
    EXPECT_EQ(ReadFile(path), contentBefore) << c.what;
    EXPECT_EQ(Names(), namesBefore) << c.what;
  }
}

TEST_F(FileStream, FileChangedWhileItsNewFileIsMadeIsLeftAsItIs) {
  // The change lands while the new file takes on the old one's metadata,
  // after the old file was opened and found unchanged.
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;
  };
  const std::vector<Case> cases = {
      {"rewritten", [](const std::string& p) { WriteFile(p, "written by another program"); }},
      {"replaced",
       [](const std::string& p) {
         WriteFile(p + ".other", "put there by another program");
         ASSERT_EQ(::rename((p + ".other").c_str(), p.c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    const std::string path = At(c.what);
    WriteFile(path, "loaded");
    const FileIdentity loaded = files::ReadWholeFile(path, 100).identity;
    const std::string message = FailureInChild(
        [&] { testing_support::BeforeNextFchmod([&] { c.change(path); }); },
        [&] { files::SaveFileSafely(path, "replacement", "", &loaded); });
    EXPECT_EQ(message, base::CannotCreateMessage(path)) << c.what;
    EXPECT_NE(ReadFile(path), "replacement") << c.what;
    // If the text were still "loaded", the planted change would not have run and the refusal would
    // prove nothing about the timing.
    EXPECT_NE(ReadFile(path), "loaded") << c.what << ": the change did not land";
    EXPECT_EQ(Names(), std::vector<std::string>{c.what}) << c.what;
    // The folder has to be empty again, since the next round expects its own file as the sole
    // name.
    ASSERT_EQ(::unlink(path.c_str()), 0);
  }
}

// Folder and file prepared for an unprivileged child.
class FileStreamAsNobody : public FileStream {
 protected:
  void Prepare(mode_t folderMode, uid_t fileOwner, mode_t fileMode) {
    ASSERT_EQ(::chmod(dir_.c_str(), folderMode), 0);
    WriteFile(At("f"), "old");
    ASSERT_EQ(::chown(At("f").c_str(), fileOwner, fileOwner), 0);
    ASSERT_EQ(::chmod(At("f").c_str(), fileMode), 0);
    // Recorded last, when owner and mode are final, so later comparisons start from the state the
    // child meets.
    before_ = Lstat(At("f"));
  }
  std::string SaveAsNobody() {
    return FailureInChild(BecomeNobody, [&] { files::SaveFileSafely(At("f"), "new", "", nullptr); });
  }
  struct stat before_ {};
};

TEST_F(FileStreamAsNobody, RefusedSavesLeaveFileAndFolderAsTheyWere) {
  struct Case {
    const char* what;
    mode_t folderMode;
    uid_t fileOwner;
    mode_t fileMode;
  };
  // In the first case the file is nobody's own, but the folder takes no new file from that user.
  // In the second the folder would allow a rename over the file, so the save has to heed the
  // file's own mode, which gives others no write right.
  const std::vector<Case> cases = {
      {"unwritable folder", 0755, kNobody, 0644},
      {"file without the right to write", 0777, 0, 0644},
  };
  for (const Case& c : cases) {
    Prepare(c.folderMode, c.fileOwner, c.fileMode);
    EXPECT_EQ(SaveAsNobody(), base::CannotCreateMessage(At("f"))) << c.what;
    EXPECT_EQ(ReadFile(At("f")), "old") << c.what;
    EXPECT_EQ(Lstat(At("f")).st_ino, before_.st_ino);
    EXPECT_EQ(Names(), std::vector<std::string>{"f"}) << c.what;
  }
}

TEST_F(FileStreamAsNobody, FileOfAnotherOwnerIsWrittenInPlace) {
  // The folder would let nobody create and rename a file, but that file would then belong to
  // nobody. The same inode and owner 0 afterwards show that the old file itself was written.
  Prepare(0777, 0, 0666);
  EXPECT_EQ(SaveAsNobody(), "");
  const struct stat after = Lstat(At("f"));
  EXPECT_EQ(ReadFile(At("f")), "new");
  EXPECT_EQ(after.st_ino, before_.st_ino);
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(after.st_mode & 07777, 0666u);
  EXPECT_EQ(Names(), std::vector<std::string>{"f"});
}

// ---- Relative to an open folder -------------------------------------------------

files::Folder OpenFolder(const std::string& path) {
  auto folder = files::Folder::Open(path);
  EXPECT_TRUE(folder) << path;
  return std::move(*folder);
}

TEST_F(FileStream, SaveWritesTheLineBreaksTheFileHad) {
  // Code page 932 matters for the last case, where 0x82 is a lead byte.
  testing_support::CodePageScope cp(text::CodePage::Cp932);
  struct Case {
    const char* what;
    std::string raw;
    std::string buffer;  // after an edit
    std::string written;
  };
  // With LF only, the six-byte buffer is written as four bytes, a CR LF becoming LF again. Mixed
  // breaks and a lone CR come out as CR LF. In the last case the CR stays, although the raw file
  // had a bare LF.
  const std::vector<Case> cases = {
      {"LF only", "a\nb\n", "a\r\nB\r\n", "a\nB\n"},
      {"CR LF only", "a\r\nb\r\n", "a\r\nB\r\n", "a\r\nB\r\n"},
      {"mixed", "a\r\nb\n", "a\r\nB\r\n", "a\r\nB\r\n"},
      {"lone CR", "a\rb", "a\r\nB", "a\r\nB"},
      {"no line break", "ab", "aB", "aB"},
      {"a CR LF added to an LF file", "a\nb", "a\r\nb\r\nnew", "a\nb\nnew"},
      {"CR behind a lead byte", "\x82\n", "\x82\r\n", "\x82\r\n"},
  };
  for (int links : {1, 2}) {
    for (const Case& c : cases) {
      std::filesystem::remove_all(dir_);
      ASSERT_EQ(::mkdir(dir_.c_str(), 0700), 0);
      WriteFile(At("f"), c.raw);
      if (links == 2) {
        ASSERT_EQ(::link(At("f").c_str(), At("g").c_str()), 0);
      }
      const files::Folder folder = OpenFolder(dir_);
      const files::FileBytes loaded = files::ReadWholeFile(folder, "f", At("f"), 100, nullptr);
      const auto style = text::LineBreakStyleOf(loaded.bytes);
      // The halves may part what belongs together: "a\r\nB" is cut at 2, between CR and LF, and
      // "\x82\r\n" at 1, between the lead byte and the CR. The result must be the same as for an
      // undivided text.
      const std::size_t cut = c.buffer.size() / 2;
      files::SaveFileSafely(folder, "f", At("f"), c.buffer.substr(0, cut), c.buffer.substr(cut), loaded.identity,
                               style, text::SystemCodePage());
      EXPECT_EQ(ReadFile(At("f")), c.written) << c.what << ", " << links << " link(s)";
      EXPECT_EQ(Names().size(), static_cast<std::size_t>(links)) << c.what;
    }
  }
}

TEST_F(FileStream, SameSizeRewriteWithItsTimePutBackIsCaught) {
  WriteFile(At("f"), "loaded");
  const files::Folder folder = OpenFolder(dir_);
  const FileIdentity loaded = files::ReadWholeFile(folder, "f", At("f"), 100, nullptr).identity;
  // Size and modification time match again afterwards, as the two assertions confirm. The refusal
  // has to rest on something else, such as the change time, which the kernel keeps and programs
  // cannot set back.
  const struct stat before = testing_support::RewriteWithItsTimesPutBack(At("f"), "LOADED");
  const struct stat after = Lstat(At("f"));
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(FailureOf([&] {
              files::SaveFileSafely(folder, "f", At("f"), "replacement", "", loaded, text::LineBreakStyle::CrLf, text::SystemCodePage());
            }),
            base::CannotCreateMessage(At("f")));
  EXPECT_EQ(ReadFile(At("f")), "LOADED");
}

// Removes a tree whose paths may be too long for the path calls.
void RemoveTree(int parent, const char* name) {
  // Works from an open parent with a single name, so no long path is passed to the system.
  // O_NOFOLLOW keeps it from entering a directory through a symbolic link.
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    // fdopendir takes over fd, so closedir releases it too.
    DIR* dir = ::fdopendir(fd);
    // Names are collected before anything is removed, because deleting entries during readdir may
    // affect what it returns.
    std::vector<std::string> names;
    while (const dirent* d = ::readdir(dir))
      if (std::string(d->d_name) != "." && std::string(d->d_name) != "..") names.push_back(d->d_name);
    // A child is first tried as a file; unlinkat without AT_REMOVEDIR fails on a directory, and
    // then the function calls itself. The directory proper goes last, once it is empty.
    for (const std::string& child : names)
      if (::unlinkat(::dirfd(dir), child.c_str(), 0) != 0) RemoveTree(::dirfd(dir), child.c_str());
    ::closedir(dir);
  }
  ::unlinkat(parent, name, AT_REMOVEDIR);
}

TEST_F(FileStream, FileBelowAPathOverFourKiBLoadsAndSaves) {
  const std::string level(200, 'd');
  std::string display = dir_;
  // Keeps the folders open, so each new level is made and opened relative to the one before, by a
  // name of 200 bytes.
  std::vector<files::Folder> chain;
  chain.push_back(OpenFolder(dir_));
  for (int depth = 0; depth < 25; ++depth) {
    ASSERT_EQ(::mkdirat(chain.back().Fd(), level.c_str(), 0700), 0);
    struct stat st;
    ASSERT_EQ(::fstatat(chain.back().Fd(), level.c_str(), &st, AT_SYMLINK_NOFOLLOW), 0);
    auto child = chain.back().OpenChild(level, st.st_dev, st.st_ino);
    ASSERT_TRUE(child);
    chain.push_back(std::move(*child));
    display += "/" + level;
  }
  // The path comes to 31 + 25 * 201 + 2 = 5058 bytes, past the 4096 that Linux accepts in one
  // path. It can only serve as text for messages.
  display += "/f";
  ASSERT_GT(display.size(), 4096u);
  // Bound after the last push_back, since a later one could move the elements and leave the
  // reference dangling.
  const files::Folder& deepest = chain.back();
  const int fd = ::openat(deepest.Fd(), "f", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "old\n", 4), 4);
  ::close(fd);
  for (const char* text : {"new\r\n", "newer\r\n"}) {
    const files::FileBytes loaded = files::ReadWholeFile(deepest, "f", display, 100, nullptr);
    files::SaveFileSafely(deepest, "f", display, text, "", loaded.identity, text::LineBreakStyle::Lf, text::SystemCodePage());
    // The second link g sends the next save down the in-place way. In the second round g already
    // exists, so EEXIST is accepted.
    ASSERT_EQ(::linkat(deepest.Fd(), "f", deepest.Fd(), "g", 0) == 0 || errno == EEXIST, true);  // then in place
  }
  EXPECT_EQ(files::ReadWholeFile(deepest, "f", display, 100, nullptr).bytes, "newer\n");
  // Closes the folders before their tree is removed. The removal starts from a path of 232 bytes
  // and goes on by single names.
  chain.clear();
  RemoveTree(AT_FDCWD, (dir_ + "/" + level).c_str());
}

TEST_F(FileStream, FailuresCarryTheirCause) {
  WriteFile(At("locked"), "old", 0444);
  struct Case {
    const char* what;
    std::function<void()> action;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"missing folder", [&] { files::SaveFileSafely(At("none/f"), "x", "", nullptr); },
       "numoria: " + base::CannotCreateMessage(At("none/f")) + ": openat: No such file or directory"},
      {"read-only", [&] { files::SaveFileSafely(At("locked"), "x", "", nullptr); },
       "numoria: " + base::CannotCreateMessage(At("locked")) + ": read-only: no write bit"},
      {"missing file", [&] { files::ReadWholeFile(At("absent"), 100); },
       "numoria: " + base::CannotOpenMessage(At("absent")) + ": openat: No such file or directory"},
  };
  for (const Case& c : cases) {
    try {
      c.action();
      // Reached only when the action did not throw; without it such a case would pass unnoticed.
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const base::Failure& failure) {
      EXPECT_EQ(base::DiagnosticLine(failure), c.line) << c.what;
    }
  }
  // A failure built without a cause ends after its message, with no trailing colon.
  EXPECT_EQ(base::DiagnosticLine(base::Failure(base::FailureKind::CannotOpen, "plain")), "numoria: plain");
}

// ---- The witness of a save --------------------------------------------------------

// Records what the save told it, as one text; optionally takes the old file
// or fails at one of the calls.
class RecordingWitness : public files::SaveWitness {
 public:
  enum class Act { Record, TakeOldFile, FailOnSwap, FailBeforeWrite };
  explicit RecordingWitness(Act act) : act_(act) {}

  files::OldFileFate OldFileSwappedOut(int folderFd, const std::string& oldName) override {
    // Logged before the act, so the table sees this step even when the witness then throws.
    log += "swapped out: " + ContentAt(folderFd, oldName) + "\n";
    if (act_ == Act::FailOnSwap) throw base::Failure(base::FailureKind::CannotCreate, "witness failed");
    if (act_ != Act::TakeOldFile) return files::OldFileFate::LeftThere;
    // After this rename nothing is left under oldName, and MovedAway tells the save so. With
    // LeftThere the old file is still in the folder, and the table expects it to be gone in the
    // end.
    EXPECT_EQ(::renameat(folderFd, oldName.c_str(), folderFd, "kept"), 0);
    return files::OldFileFate::MovedAway;
  }
  void BeforeInPlaceWrite(int oldFd, off_t oldSize) override {
    std::string old(static_cast<std::size_t>(oldSize), '\0');
    // pread takes its own offset and leaves the descriptor's position as it was, so looking at the
    // old content does not disturb the save.
    EXPECT_EQ(::pread(oldFd, old.data(), old.size(), 0), oldSize);
    log += "before in place: " + old + "\n";
    if (act_ == Act::FailBeforeWrite) throw base::Failure(base::FailureKind::CannotCreate, "witness failed");
  }
  // The log says "checksum right" only when the value equals expectedChecksum, which the test sets
  // from the text it expects in the file.
  void Saved(const FileIdentity& identity, off_t size, std::uint64_t checksum) override {
    saved = identity;
    log += "saved: " + std::to_string(size) + (checksum == expectedChecksum ? " bytes, checksum right\n" : " bytes\n");
  }

  std::string log;
  FileIdentity saved;
  std::uint64_t expectedChecksum = 0;

 private:
  static std::string ContentAt(int folderFd, const std::string& name) {
    const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_CLOEXEC);
    // 64 bytes are plenty for the short texts used here. A file that cannot be opened or read
    // gives an empty string.
    std::string content(64, '\0');
    const ssize_t n = fd < 0 ? -1 : ::read(fd, content.data(), content.size());
    if (fd >= 0) ::close(fd);
    content.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return content;
  }
  Act act_;
};

TEST_F(FileStream, WitnessSeesEachStepOfTheSave) {
  using Act = RecordingWitness::Act;
  struct Case {
    const char* what;
    int links;
    Act act;
    std::string log;
    std::string content;  // of f afterwards
    std::vector<std::string> names;
  };
  // Link count 1 brings the swap, 2 the write in place, and one save reports just one of the two.
  // When the witness throws, no "saved" line follows and f holds "old" again.
  const std::vector<Case> cases = {
      {"rename, old file left", 1, Act::Record, "swapped out: old\nsaved: 3 bytes, checksum right\n", "new", {"f"}},
      {"rename, old file taken", 1, Act::TakeOldFile, "swapped out: old\nsaved: 3 bytes, checksum right\n", "new",
       {"f", "kept"}},
      {"rename, witness fails", 1, Act::FailOnSwap, "swapped out: old\n", "old", {"f"}},
      {"in place", 2, Act::Record, "before in place: old\nsaved: 3 bytes, checksum right\n", "new", {"f", "g"}},
      {"in place, witness fails", 2, Act::FailBeforeWrite, "before in place: old\n", "old", {"f", "g"}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_);
    ASSERT_EQ(::mkdir(dir_.c_str(), 0700), 0);
    WriteFile(At("f"), "old");
    if (c.links == 2) {
      ASSERT_EQ(::link(At("f").c_str(), At("g").c_str()), 0);
    }
    const ino_t inode = Lstat(At("f")).st_ino;
    const files::Folder folder = OpenFolder(dir_);
    RecordingWitness witness(c.act);
    // The save gets "ne" and "w", yet size and checksum must be those of the joined text, 3 bytes.
    witness.expectedChecksum = base::ChecksumOf("new");
    const std::string failure = FailureOf([&] {
      files::SaveFileSafely(folder, "f", At("f"), "ne", "w", IdentityAt(At("f")), text::LineBreakStyle::CrLf, text::SystemCodePage(),
                               &witness);
    });
    EXPECT_EQ(witness.log, c.log) << c.what;
    EXPECT_EQ(ReadFile(At("f")), c.content) << c.what;
    EXPECT_EQ(Names(), c.names) << c.what;
    if (c.content == "old") {
      EXPECT_EQ(failure, "witness failed") << c.what;
      // The same inode shows that the old file itself is back under its name, and not a copy of
      // it.
      EXPECT_EQ(Lstat(At("f")).st_ino, inode) << c.what;
    } else {
      EXPECT_EQ(failure, "") << c.what;
      EXPECT_EQ(witness.saved, IdentityAt(At("f"))) << c.what;
    }
  }
}


// Lists, at each step of a save, the descriptors opened since it was made
// that a program started meanwhile would inherit.
class InheritedDescriptors : public files::SaveWitness {
 public:
  InheritedDescriptors() : before_(OpenDescriptors()) {}

  files::OldFileFate OldFileSwappedOut(int, const std::string&) override {
    Look("swapped out");
    return files::OldFileFate::LeftThere;
  }
  void BeforeInPlaceWrite(int, off_t) override { Look("before in place"); }
  void Saved(const FileIdentity&, off_t, std::uint64_t) override { Look("saved"); }

  std::string found;

 private:
  static std::vector<int> OpenDescriptors() {
    std::vector<int> fds;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
      fds.push_back(std::stoi(entry.path().filename().string()));
    // Look searches this list with binary_search, which needs it sorted.
    std::sort(fds.begin(), fds.end());
    return fds;
  }
  void Look(const char* step) {
    for (const int fd : OpenDescriptors()) {
      if (std::binary_search(before_.begin(), before_.end(), fd)) continue;
      // The listing also contains the descriptor used to read /proc/self/fd, which is closed by
      // now. fcntl returns -1 for it, and the test on flags skips it.
      const int flags = ::fcntl(fd, F_GETFD);
      if (flags >= 0 && !(flags & FD_CLOEXEC)) found += std::string(step) + ": " + std::to_string(fd) + "\n";
    }
  }
  std::vector<int> before_;
};

TEST_F(FileStream, NoDescriptorOfASaveIsInheritedByAProgramStartedMeanwhile) {
  for (const int links : {1, 2}) {  // by rename, in place
    std::filesystem::remove_all(dir_);
    ASSERT_EQ(::mkdir(dir_.c_str(), 0700), 0);
    WriteFile(At("f"), "old");
    if (links == 2) {
      ASSERT_EQ(::link(At("f").c_str(), At("g").c_str()), 0);
    }
    // Opened before the witness takes its list, so the folder's descriptor counts as already there
    // and the check covers what the save opens.
    const files::Folder folder = OpenFolder(dir_);
    InheritedDescriptors witness;
    files::SaveFileSafely(folder, "f", At("f"), "new", "", IdentityAt(At("f")), text::LineBreakStyle::CrLf, text::SystemCodePage(),
                             &witness);
    EXPECT_EQ(witness.found, "") << links << " link(s)";
    EXPECT_EQ(ReadFile(At("f")), "new");
  }
}

}  // namespace
