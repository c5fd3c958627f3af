/*
 * Runs wildcard matching, wildcard lists, directory enumeration and save-file naming against
 * tables of expected results. The matching and naming tests work on strings alone. The enumeration
 * tests build real files, links and folders under a temporary root, list them, and compare the
 * entries with what lstat, statx or readdir report for the same names. An enumeration starts with
 * FindFirst, which already delivers an entry, and goes on with FindNext until one of them returns
 * false. The later tests list an open Folder instead of a path, and pass an entry's device and
 * inode on to OpenChild.
 */
#include "files/DirectoryEnum.h"
#include "files/Folder.h"
#include "files/SaveNames.h"
#include "files/Wildcard.h"
#include "files/WildcardList.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace files;

namespace {

// The rows cover both how characters are counted and how "*" backtracks. For "*ab*ab" on
// "xabyabab" the second "*" first stops after "y", but then "ab" is left over at the end, so it
// has to grow to "yab" before the whole name fits.
TEST(WildcardMatch, Table) {
  struct Case { const char* wildcard; const char* name; bool matches; } cases[] = {
      {"*.*", "README", true},           // no dot, still every name
      {"*.*", "a.b.c", true},
      {"*.*", ".hidden", true},
      {"*.txt", "A.TXT", true},          // ASCII case does not matter
      {"A*.TxT", "abc.txt", true},
      {"*.txt", "a.txt.bak", false},
      {"?.txt", "a.txt", true},
      {"?.txt", "\xE3\x81\x82.txt", true},   // "あ" is one character
      {"??.txt", "\xE3\x81\x82.txt", false}, // ... not three
      {"?.txt", "\xFF.txt", true},           // an invalid byte counts alone
      {"??.txt", "\xE3\x81.txt", true},      // a cut-off sequence: two bytes, two characters
      {"*?", "\xE3\x81\x82", true},
      {"*??", "\xE3\x81\x82", false},
      {"*??x*", "\xE3\x81\x82xy", false},    // on backtracking "*" takes whole characters
      {"*??x*", "\xE3\x81\x82yxz", true},
      {"*", ".hidden", true},
      {"*", "", true},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "abc", true},
      {"a*b*c", "aXXcYYb", false},
      {"*a*a*", "banana", true},
      {"*ab*ab", "xabyabab", true},
      {"exact.txt", "exact.txt", true},
      {"exact.txt", "exact.tx", false},
      {"exact.tx", "exact.txt", false},
      {"report?.doc", "report.doc", false},
      {"*.log", "notes.txt", false},
      {"\xC3\x89.txt", "\xC3\xA9.txt", false},  // "É" vs "é": no folding beyond ASCII
      {"\xE3\x81\x82*", "\xE3\x81\x82\xE3\x81\x84.txt", true},
      {"", "a", false},
  };
  // EXPECT, not ASSERT, so one wrong row does not hide the rows after it.
  for (const auto& c : cases)
    EXPECT_EQ(WildcardMatch(c.wildcard, c.name), c.matches) << "'" << c.wildcard << "' vs '" << c.name << "'";
}

// A list of wildcards: which file names it selects, which folders it enters.
TEST(WildcardList, Table) {
  // The kind picks the question put to the list: File asks Selects, Folder asks Enters. The same
  // list and name can get opposite answers: with "*.c;!build/" the name "build" is refused in
  // both, but with "!build/" alone the file "build" is selected, since the trailing "/" limits
  // that exclusion to folders.
  enum Kind { File, Folder };
  struct Case { const char* list; Kind kind; const char* name; bool taken; } cases[] = {
      {"*.c;*.h", File, "main.c", true},
      {"*.c;*.h", File, "MAIN.H", true},            // each pattern by the old rules
      {"*.c;*.h", File, "main.cpp", false},
      {"*.c *.h", File, "a.h", true},               // spaces separate too
      {"*.c; ;*.h", File, "a.h", true},             // empty items are no patterns
      {"*.[ch]", File, "a.c", false},               // no brackets: a literal "["
      {"*.js;!*.min.js", File, "app.js", true},
      {"*.js;!*.min.js", File, "app.min.js", false},
      {"*.js;!*.min.js", File, "APP.MIN.JS", false},
      {"!*.min.js", File, "notes.txt", true},       // only exclusions: "*" minus those
      {"!*.min.js", File, "a.min.js", false},
      {"!*.min.js;!*.map", File, "a.map", false},
      {"*.*;!*.o", File, "README", true},           // "*.*" still every name
      {"*.*;!*.o", File, "x.o", false},
      {"*.c;!build/", File, "build", false},        // a folder pattern excludes no file
      {"!build/", File, "build", true},
      {"*.c;!build/", Folder, "build", false},
      {"*.c;!build/", Folder, "BUILD", false},
      {"*.c;!build/", Folder, "builds", true},
      {"!node_modules/;!.cache*/", Folder, ".cache-x", false},
      {"*.c;!*.c", Folder, "x.c", true},            // a file exclusion excludes no folder
      {"*.c", Folder, "anything", true},
      {"*.c;src/", File, "src", false},             // names no file: selects none
      {"*.txt", File, "a.txt", true},               // one pattern: exactly as WildcardMatch
      {"", File, "a", false},                       // an empty field selects nothing, as before
      {"!", File, "!", true},                       // nothing but a "!": the one pattern "!"
  };
  for (const auto& c : cases) {
    const WildcardList list = WildcardList::Parse(c.list);
    const bool taken = c.kind == File ? list.Selects(c.name) : list.Enters(c.name);
    EXPECT_EQ(taken, c.taken) << "'" << c.list << "' " << (c.kind == File ? "file" : "folder") << " '" << c.name << "'";
  }
  // Single means one pattern and nothing else: an exclusion beside it, or a second pattern after a
  // space, already makes the answer false.
  EXPECT_TRUE(WildcardList::Parse("*.txt").IsSingle());
  EXPECT_FALSE(WildcardList::Parse("*.txt;!a*").IsSingle());
  EXPECT_FALSE(WildcardList::Parse("*.c *.h").IsSingle());
}

// A fresh directory per test, removed with everything in it afterwards.
class DirectoryEnumTest : public testing::Test {
 protected:
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the name it chose over the
    // X's.
    char tmpl[] = "/tmp/numoria-dirent-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  // remove_all unlinks symbolic links without following them and never opens the pipe, so links,
  // pipes and read-only files need no special care here.
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
  // The umask can take bits away from the mode given to open, so chmod sets it again exactly; the
  // attribute tests depend on 0444 being 0444. A failed ASSERT leaves just this helper, which must
  // return void for that, and the calling test runs on.
  void MakeFile(const std::string& relative, mode_t mode = 0644) const {
    const int fd = open(Path(relative).c_str(), O_CREAT | O_WRONLY | O_TRUNC, mode);
    ASSERT_GE(fd, 0) << relative;
    close(fd);
    ASSERT_EQ(chmod(Path(relative).c_str(), mode), 0);
  }
  // Creates one level, so a parent has to be made first: "dir" before "dir/sub".
  void MakeDir(const std::string& relative) const { ASSERT_EQ(mkdir(Path(relative).c_str(), 0755), 0); }

  // Every entry a whole enumeration delivers, by name.
  static std::map<std::string, DirEntry> Enumerate(const std::string& pattern, std::uint32_t wanted,
                                                   EntryDetail detail = EntryDetail::Full) {
    // Keyed by name, so the order of delivery is lost and a test of the order needs its own loop.
    // A name delivered twice would vanish in the map without notice; the result of emplace is
    // checked to catch it. The one entry object is refilled at each step, so the map keeps copies.
    std::map<std::string, DirEntry> found;
    DirectoryEnum dir;
    DirEntry entry;
    for (bool ok = dir.FindFirst(pattern, wanted, entry, detail); ok; ok = dir.FindNext(entry)) {
      EXPECT_TRUE(found.emplace(entry.name, entry).second) << "delivered twice: " << entry.name;
    }
    return found;
  }
  static std::set<std::string> Names(const std::map<std::string, DirEntry>& entries) {
    std::set<std::string> names;
    for (const auto& [name, entry] : entries) names.insert(name);
    return names;
  }

  std::string root_;
};

TEST_F(DirectoryEnumTest, AttributesAndFilter) {
  MakeFile("plain.txt");
  MakeFile("locked.txt", 0444);
  MakeFile(".x");
  MakeDir(".git");
  MakeDir("sub");
  ASSERT_EQ(symlink("plain.txt", Path("file-link").c_str()), 0);
  ASSERT_EQ(symlink("sub", Path("dir-link").c_str()), 0);
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0644), 0);  // would block if ever opened

  // A leading dot means hidden, except for "." and "..". Links are not followed: "dir-link" is a
  // system entry and not a directory, although it points to one. The last column tells whether the
  // entry passes when directories are the one special kind wanted, so ".git" fails there for its
  // hidden bit despite being a directory.
  struct Case { const char* name; std::uint32_t attributes; bool inDirectoryPass; } cases[] = {
      {"plain.txt", faArchive, true},
      {"locked.txt", faReadOnly | faArchive, true},
      {".x", faHidden | faArchive, false},
      {".git", faHidden | faDirectory, false},
      {"sub", faDirectory, true},
      {"file-link", faSysFile, false},
      {"dir-link", faSysFile, false},
      {"pipe", faSysFile, false},
      {".", faDirectory, true},
      {"..", faDirectory, true},
  };
  const auto all = Enumerate(root_ + "/*", faAnyFile);
  const auto directoryPass = Enumerate(root_ + "/*", faDirectory);
  // Kind detail: the same entries and bits, less read-only.
  const auto kinds = Enumerate(root_ + "/*", faDirectory, EntryDetail::Kind);
  EXPECT_EQ(Names(kinds), Names(directoryPass));
  // Read-only is masked out of the full result before comparing: "locked.txt" has faReadOnly and
  // faArchive in the full pass and faArchive alone here.
  for (const auto& [name, entry] : kinds)
    EXPECT_EQ(entry.attributes, directoryPass.at(name).attributes & ~faReadOnly) << name;
  // Ten rows for eight created entries: "." and ".." are delivered as well. The equal size shows
  // that nothing outside the table came along.
  EXPECT_EQ(all.size(), std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto it = all.find(c.name);
    ASSERT_NE(it, all.end());
    EXPECT_EQ(it->second.attributes, c.attributes);
    struct stat st;
    // lstat, because the entry has to carry the identity of the link itself; stat would give that
    // of its target.
    ASSERT_EQ(lstat(Path(c.name).c_str(), &st), 0);
    EXPECT_EQ(it->second.device, st.st_dev);
    EXPECT_EQ(it->second.inode, st.st_ino);
    EXPECT_EQ(directoryPass.count(c.name), c.inDirectoryPass ? 1u : 0u);
  }
  EXPECT_EQ(directoryPass.size(), 5u);
}

TEST_F(DirectoryEnumTest, FilterDropsOnlyUnwantedHiddenSystemAndDirectoryBits) {
  MakeFile("plain.txt");
  MakeFile("locked.txt", 0444);
  MakeFile(".x");
  MakeDir("sub");
  ASSERT_EQ(symlink("plain.txt", Path("link").c_str()), 0);

  // An entry is dropped as soon as it has a hidden, system or directory bit that is missing from
  // the wanted set. Asking for faHidden adds ".x" to the ordinary files; it does not limit the
  // result to hidden ones.
  struct Case { std::uint32_t wanted; std::set<std::string> names; } cases[] = {
      {0, {"plain.txt", "locked.txt"}},  // read-only and archive never drop an entry
      {faHidden, {"plain.txt", "locked.txt", ".x"}},
      {faSysFile, {"plain.txt", "locked.txt", "link"}},
      {faDirectory, {"plain.txt", "locked.txt", "sub", ".", ".."}},
      {faHidden | faSysFile, {"plain.txt", "locked.txt", ".x", "link"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Names(Enumerate(root_ + "/*", c.wanted)), c.names) << "wanted " << c.wanted;
}

TEST_F(DirectoryEnumTest, EntriesComeInFileSystemOrder) {
  for (const char* name : {"c.txt", "a.txt", "e.txt", "b.log", "d.txt"}) MakeFile(name);
  std::vector<std::string> expected;
  // A plain readdir pass over the unchanged folder serves as the reference. Both lists are
  // vectors, so a sorted delivery would fail wherever the file system's own order is not sorted.
  DIR* raw = opendir(root_.c_str());
  ASSERT_NE(raw, nullptr);
  while (const dirent* d = readdir(raw))
    if (WildcardMatch("*.txt", d->d_name)) expected.push_back(d->d_name);
  closedir(raw);

  std::vector<std::string> delivered;
  DirectoryEnum dir;
  DirEntry entry;
  for (bool ok = dir.FindFirst(root_ + "/*.txt", faAnyFile, entry); ok; ok = dir.FindNext(entry))
    delivered.push_back(entry.name);
  EXPECT_EQ(delivered, expected);
  EXPECT_FALSE(dir.FindNext(entry));  // stays exhausted
}

TEST_F(DirectoryEnumTest, PatternSplitsAtTheLastSlash) {
  MakeDir("dir");
  MakeFile("dir/a.txt");
  MakeFile("dir/b.log");
  MakeFile("dir1.txt");
  MakeFile("dirx.log");
  MakeFile("other.txt");
  MakeDir("dir/sub");
  MakeFile("dir/sub/deep.txt");

  // The text after the last "/" is the wildcard, all before it the folder. "dir/" with nothing
  // added leaves an empty wildcard, which matches no name even though the folder has entries. The
  // search stays in one folder: "deep.txt" appears just for the pattern that names "dir/sub".
  struct Case { std::string pattern; std::set<std::string> names; } cases[] = {
      {Path("dir/") + "*.txt", {"a.txt"}},
      {Path("dir") + "*.txt", {"dir1.txt"}},  // no final "/": the parent, names starting "dir"
      {Path("dir/") + "sub/*.txt", {"deep.txt"}},
      {Path("dir/") + "", {}},
      {Path("missing/") + "*.txt", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Names(Enumerate(c.pattern, faAnyFile)), c.names) << c.pattern;
}

TEST_F(DirectoryEnumTest, FindFirstFailsOnEmptyWildcardAndMissingDirectory) {
  MakeFile("a.txt");
  // Four ways to fail: an existing folder with an empty wildcard, a folder that is not there, a
  // file in the place of a folder, and an empty pattern. FindNext after a failed FindFirst must
  // return false too.
  for (const std::string& pattern : {Path(""), Path("missing/*"), Path("a.txt/*"), std::string()}) {
    DirectoryEnum dir;
    DirEntry entry;
    EXPECT_FALSE(dir.FindFirst(pattern, faAnyFile, entry)) << pattern;
    EXPECT_FALSE(dir.FindNext(entry)) << pattern;
  }
}

TEST_F(DirectoryEnumTest, PatternWithoutSlashSearchesTheCurrentDirectory) {
  MakeFile("here.txt");
  MakeFile("there.log");
  // The current directory belongs to the whole process. It is restored before the result is
  // compared, since TearDown deletes root_ and later tests would otherwise run in a directory that
  // no longer exists.
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(root_.c_str()), 0);
  const auto names = Names(Enumerate("*.txt", faAnyFile));
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(names, std::set<std::string>{"here.txt"});
}

// The iterator holds a descriptor of its own while it counts, so each result is one too high.
// Comparing two counts cancels that out; a single count means little.
std::size_t OpenDescriptorCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST_F(DirectoryEnumTest, FindCloseAndDestructorReleaseTheHandle) {
  MakeFile("a.txt");
  MakeFile("b.txt");
  const std::size_t before = OpenDescriptorCount();
  DirEntry entry;
  {
    DirectoryEnum dir;
    ASSERT_TRUE(dir.FindFirst(root_ + "/*.txt", faAnyFile, entry));
    EXPECT_EQ(OpenDescriptorCount(), before + 1);
    dir.FindClose();
    EXPECT_EQ(OpenDescriptorCount(), before);
    dir.FindClose();  // a second close is harmless
    EXPECT_FALSE(dir.FindNext(entry));
    ASSERT_TRUE(dir.FindFirst(root_ + "/*.txt", faAnyFile, entry));
    // No FindClose between the two searches: the second FindFirst must give up the first handle
    // itself, or the count would be before + 2.
    ASSERT_TRUE(dir.FindFirst(root_ + "/*.txt", faAnyFile, entry));  // a restart reuses the slot
    EXPECT_EQ(OpenDescriptorCount(), before + 1);
  }
  EXPECT_EQ(OpenDescriptorCount(), before);
  // The folder exists and can be opened, but no name matches, so FindFirst has to close what it
  // opened before it returns false.
  DirectoryEnum unmatched;
  EXPECT_FALSE(unmatched.FindFirst(root_ + "/*.none", faAnyFile, entry));
  EXPECT_EQ(OpenDescriptorCount(), before);  // a failed search holds nothing
}

// ---- Over an open folder ---------------------------------------------------------

TEST_F(DirectoryEnumTest, FolderFormListsWithTheIdentityOfEachEntry) {
  MakeFile("a.txt");
  MakeFile("b.log");
  MakeDir("sub");
  ASSERT_EQ(symlink("a.txt", Path("link.txt").c_str()), 0);
  // In this form the folder is already open and the pattern is a bare wildcard without a path.
  const auto folder = Folder::Open(root_);
  ASSERT_TRUE(folder);
  std::map<std::string, DirEntry> found;
  DirectoryEnum dir;
  DirEntry entry;
  for (bool ok = dir.FindFirst(*folder, "*.txt", faAnyFile, entry); ok; ok = dir.FindNext(entry))
    found.emplace(entry.name, entry);
  EXPECT_EQ(Names(found), (std::set<std::string>{"a.txt", "link.txt"}));
  for (const auto& [name, e] : found) {
    // statx reports the birth time, which struct stat lacks. Not every file system records one, so
    // the returned mask decides whether the entry should have a value at all.
    struct statx st;
    ASSERT_EQ(statx(AT_FDCWD, Path(name).c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st), 0);
    EXPECT_EQ(e.device, makedev(st.stx_dev_major, st.stx_dev_minor)) << name;
    EXPECT_EQ(e.inode, st.stx_ino) << name;
    EXPECT_EQ(e.birth.has_value(), (st.stx_mask & STATX_BTIME) != 0) << name;
    if (e.birth) {
      EXPECT_EQ(e.birth->tv_nsec, st.stx_btime.tv_nsec) << name;
    }
  }
}

TEST_F(DirectoryEnumTest, KindDetailStatsDirectoriesOnly) {
  MakeFile("file");
  MakeDir("sub");
  const auto folder = Folder::Open(root_);
  ASSERT_TRUE(folder);
  std::map<std::string, DirEntry> found;
  DirectoryEnum dir;
  DirEntry entry;
  // Wanting faDirectory lets folders in besides ordinary files, so both "sub" and "file" arrive.
  // Folders need their device and inode even at this detail, as OpenChild asks for them.
  for (bool ok = dir.FindFirst(*folder, "*", faDirectory, entry, EntryDetail::Kind); ok; ok = dir.FindNext(entry))
    found.emplace(entry.name, entry);
  struct stat sub;
  ASSERT_EQ(lstat(Path("sub").c_str(), &sub), 0);
  EXPECT_EQ(found.at("sub").device, sub.st_dev);
  EXPECT_EQ(found.at("sub").inode, sub.st_ino);
  EXPECT_EQ(found.at("file").inode, 0u);  // no stat, and never readdir's number
  EXPECT_EQ(found.at("file").attributes, static_cast<std::uint32_t>(faArchive));
}

// The walk lists a folder's files, then its subfolders, from one handle.
TEST_F(DirectoryEnumTest, EnumerationsOverOneFolderAreIndependent) {
  for (const char* name : {"a", "b", "c"}) MakeFile(name);
  const auto folder = Folder::Open(root_);
  ASSERT_TRUE(folder);
  // If the two shared one read position, the inner loop would run it to the end and the outer one
  // would stop after its first name. "?" also matches ".", but a wanted set of 0 drops it as a
  // directory.
  DirectoryEnum outer, inner;
  DirEntry a, b;
  std::set<std::string> outerNames;
  for (bool ok = outer.FindFirst(*folder, "?", 0, a); ok; ok = outer.FindNext(a)) {
    outerNames.insert(a.name);
    std::set<std::string> innerNames;
    for (bool more = inner.FindFirst(*folder, "?", 0, b); more; more = inner.FindNext(b))
      innerNames.insert(b.name);
    EXPECT_EQ(innerNames, (std::set<std::string>{"a", "b", "c"}));
  }
  EXPECT_EQ(outerNames, (std::set<std::string>{"a", "b", "c"}));
}

TEST_F(DirectoryEnumTest, OpenChildRefusesAnythingButTheListedFolder) {
  MakeDir("sub");
  MakeDir("other");
  MakeFile("sub/inside");
  const auto folder = Folder::Open(root_);
  ASSERT_TRUE(folder);
  struct stat listed;
  ASSERT_EQ(lstat(Path("sub").c_str(), &listed), 0);
  ASSERT_TRUE(folder->OpenChild("sub", listed.st_dev, listed.st_ino));

  // Each swap puts something else under the name "sub" while the listed folder lives on as
  // "sub.kept". The second link leads back to the listed device and inode, so comparing identities
  // after following it would accept it; the link itself has to be refused. In the third case the
  // kept folder still occupies its inode, so the new one is sure to have another.
  struct Case {
    const char* what;
    std::function<void()> swap;
  } cases[] = {
      {"a symbolic link to another folder",
       [&] { ASSERT_EQ(symlink("other", Path("sub").c_str()), 0); }},
      {"a symbolic link to the listed folder",
       [&] { ASSERT_EQ(symlink("sub.kept", Path("sub").c_str()), 0); }},
      {"another folder", [&] { MakeDir("sub"); }},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(rename(Path("sub").c_str(), Path("sub.kept").c_str()), 0);
    c.swap();
    EXPECT_FALSE(folder->OpenChild("sub", listed.st_dev, listed.st_ino)) << c.what;
    // Removes a link and not the folder behind it, so "sub.kept" survives with its contents and
    // can be renamed back. Renaming keeps the inode, which lets the next case and the final
    // OpenChild use the same listed identity.
    std::filesystem::remove_all(Path("sub"));
    ASSERT_EQ(rename(Path("sub.kept").c_str(), Path("sub").c_str()), 0);
  }
  const auto child = folder->OpenChild("sub", listed.st_dev, listed.st_ino);
  ASSERT_TRUE(child);
  struct stat inside;
  EXPECT_EQ(fstatat(child->Fd(), "inside", &inside, AT_SYMLINK_NOFOLLOW), 0);
}

// A leftover needs both the leading dot and the suffix at the very end. The 300-byte name shows
// that a shortened name is still recognised.
TEST(SaveLeftovers, NamesTheWalkPassesOver) {
  struct Case {
    std::string name;
    bool leftover;
  } cases[] = {
      {".a.txt.numoria-backup", true},
      {".a.txt.numoria-new", true},
      {files::BackupNameFor("a.txt"), true},
      {files::NewFileNameFor(std::string(300, 'x')), true},
      {"a.txt.numoria-backup", false},  // not one of ours: ours are hidden
      {".a.txt.numoria-backup.txt", false},
      {".a.txt", false},
      {"a.txt", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(files::IsSaveLeftoverName(c.name), c.leftover) << c.name;
}

TEST(SaveLeftovers, LongNamesAreCutFixedAndUnique) {
  // With its digit the base has 251 bytes; the leading dot and ".numoria-backup" add 16, giving
  // 267, over the 255 bytes a file name may have. The two inputs differ in the last byte alone, so
  // keeping just the beginning would make them collide. The same input must still give the same
  // name each time.
  const std::string base(250, 'n');
  for (auto nameFor : {&files::BackupNameFor, &files::NewFileNameFor}) {
    const std::string one = nameFor(base + "1"), two = nameFor(base + "2");
    EXPECT_LE(one.size(), 255u);
    EXPECT_NE(one, two);
    EXPECT_EQ(one, nameFor(base + "1"));
    EXPECT_TRUE(files::IsSaveLeftoverName(one));
  }
  // A cut never splits a UTF-8 character ("あ" is three bytes).
  std::string japanese;
  // 80 characters make 240 bytes, and with the 16 added the name is 256 long, one byte too many,
  // so it has to be cut.
  for (int i = 0; i < 80; ++i) japanese += "\xE3\x81\x82";
  const std::string cut = files::BackupNameFor(japanese);
  EXPECT_LE(cut.size(), 255u);
  // The "~" follows the kept part and the dot stands at index 0, so its index less one is the
  // number of bytes kept, which must be a multiple of three. A name without "~" fails as well,
  // because npos - 1 leaves a remainder of 2.
  EXPECT_EQ((cut.find('~') - 1) % 3, 0u) << cut;
  EXPECT_EQ(files::BackupNameFor("short"), ".short.numoria-backup");
}

}  // namespace
