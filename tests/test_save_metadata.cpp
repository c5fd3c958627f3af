// What a save by rename keeps of the old file: owner, mode and every
// extended attribute, POSIX ACLs included, and nothing that the folder's
// default ACL would add. Where something cannot be kept, the save writes
// in place instead.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/Failure.h"
#include "files/FileSave.h"
#include "files/FileStream.h"
#include "files/Folder.h"
#include "tests/ChildProcess.h"
#include "tests/FileFaults.h"

namespace {

using testing_support::AclForAnotherUser;
using testing_support::Attributes;
using testing_support::AttributesOf;
using testing_support::TextFromChild;

// Numeric ids are enough here: chown and the set-id calls take numbers, so no account needs to
// exist for them.
constexpr uid_t kNobody = 65534;
constexpr uid_t kOtherUser = 12345;
constexpr gid_t kSharedGroup = 54321;

// Gives names and sizes but not values, which may be binary. Two equal texts therefore don't prove
// equal attributes, and the tests compare the maps as well.
std::string Show(const Attributes& attributes) {
  std::string text;
  for (const auto& [name, value] : attributes) text += name + " (" + std::to_string(value.size()) + " bytes)\n";
  return text;
}

class SaveMetadata : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/numoria-metadata-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string At(const std::string& name) const { return dir_ + "/" + name; }
  // The temporary stream is destroyed at the end of its statement, so the bytes are written out
  // before chmod runs. chmod then sets the exact mode, whatever the umask left.
  void Write(const std::string& name, const std::string& bytes, mode_t mode) const {
    std::ofstream(At(name), std::ios::binary) << bytes;
    ASSERT_EQ(::chmod(At(name).c_str(), mode), 0);
  }
  // Sets an attribute, or skips the test where the file system has none.
  void SetOrSkip(const std::string& path, const std::string& name, const std::string& value) {
    if (::lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0) return;
    // Copied at once, since building the message could change errno.
    const int error = errno;
    if (error == ENOTSUP || error == EOPNOTSUPP) GTEST_SKIP() << "the file system takes no " << name;
    FAIL() << name << ": " << std::strerror(error);
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(At(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Directory order is unspecified, hence the sort. Dot files are listed too, so a temporary file
  // or backup left by a save shows up here.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string dir_;
};

TEST_F(SaveMetadata, AclAndAttributesComeThroughTheRename) {
  Write("f", "old", 0600);
  SetOrSkip(At("f"), "system.posix_acl_access", AclForAnotherUser());
  SetOrSkip(At("f"), "user.first", "1");
  // The explicit length keeps the leading NUL: 1 + 6 + 1 = 8 bytes. Without it the string would
  // end at the NUL and be empty.
  SetOrSkip(At("f"), "user.second", std::string("\0binary\xFF", 8));
  // Attributes in the trusted namespace are open to privileged processes only.
  if (::geteuid() == 0) SetOrSkip(At("f"), "trusted.numoria", "root only");
  struct stat before;
  // Taken after the ACL is set, because an access ACL can change the group bits of the mode.
  ASSERT_EQ(::lstat(At("f").c_str(), &before), 0);
  const Attributes attributes = AttributesOf(At("f"));
  // Makes sure there is an ACL to lose; otherwise the comparisons below could pass without testing
  // one.
  ASSERT_EQ(attributes.count("system.posix_acl_access"), 1u);

  files::SaveFileSafely(At("f"), "new", "", nullptr);

  struct stat after;
  ASSERT_EQ(::lstat(At("f").c_str(), &after), 0);
  EXPECT_EQ(Read("f"), "new");
  // Old and new file exist side by side until the rename, so their inode numbers differ. A write
  // in place would keep the attributes without any copying and prove nothing.
  EXPECT_NE(after.st_ino, before.st_ino) << "saved by rename";
  // Compared first as text for a readable difference; the next check covers the values.
  EXPECT_EQ(Show(AttributesOf(At("f"))), Show(attributes));
  EXPECT_EQ(AttributesOf(At("f")), attributes);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(Names(), std::vector<std::string>{"f"});
}

TEST_F(SaveMetadata, FolderDefaultAclAddsNothing) {
  Write("f", "old", 0640);
  SetOrSkip(At("f"), "user.kept", "yes");
  const Attributes attributes = AttributesOf(At("f"));
  // Set after the file was made: a new file would inherit it.
  SetOrSkip(dir_, "system.posix_acl_default", AclForAnotherUser());
  // Shows that a file created now does inherit an ACL, so the save's new file would get one too.
  // It is removed again before the save.
  Write("probe", "", 0600);
  ASSERT_EQ(AttributesOf(At("probe")).count("system.posix_acl_access"), 1u) << "the default ACL is inherited";
  ASSERT_EQ(::unlink(At("probe").c_str()), 0);

  files::SaveFileSafely(At("f"), "new", "", nullptr);

  struct stat after;
  ASSERT_EQ(::lstat(At("f").c_str(), &after), 0);
  EXPECT_EQ(Read("f"), "new");
  // The snapshot predates the default ACL, so an inherited access ACL left on the file would make
  // the maps differ.
  EXPECT_EQ(AttributesOf(At("f")), attributes) << Show(AttributesOf(At("f")));
  EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// Runs the save in a child that has become nobody; its failure text.
std::string SaveAsNobody(const std::string& path) {
  // Giving up all three user ids can't be undone by the process, so it happens in a child and the
  // test itself stays root.
  const pid_t child = ::fork();
  if (child == 0) {
    // Groups go first and the user id last: once root is given up, the process may no longer
    // change its groups.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0)
      ::_exit(2);
    try {
      files::SaveFileSafely(path, "new", "", nullptr);
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(0);
  }
  int status = 0;
  status = testing_support::WaitForChild(child, "the forked child");
  // Tells the outcomes apart: "exit 0" is a finished save, "exit 2" a failed change of user, "exit
  // 3" an exception from the save.
  return WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status)) : "killed";
}

TEST_F(SaveMetadata, AttributeTheProcessCannotGiveMeansInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: a security attribute on a file of another user";
  // mkdtemp makes the folder 0700. Opened up, it lets nobody create and rename files, so the
  // folder's permissions don't rule out a rename.
  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
  Write("f", "old", 0666);
  // Nobody owns the file, so the owner could be kept; only the security attribute stands in the
  // way of a rename.
  ASSERT_EQ(::chown(At("f").c_str(), kNobody, kNobody), 0);
  SetOrSkip(At("f"), "security.numoria", "set by root");
  const Attributes attributes = AttributesOf(At("f"));
  struct stat before;
  ASSERT_EQ(::lstat(At("f").c_str(), &before), 0);

  EXPECT_EQ(SaveAsNobody(At("f")), "exit 0");

  struct stat after;
  ASSERT_EQ(::lstat(At("f").c_str(), &after), 0);
  EXPECT_EQ(Read("f"), "new");
  EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
  EXPECT_EQ(AttributesOf(At("f")), attributes);
  EXPECT_EQ(Names(), std::vector<std::string>{"f"});
}

// A colleague's file in a shared folder: group-writable, owned by a third
// user, in the group's setgid folder, saved by a member of the group as
// the run saves it, from the descriptor its load opened. No rename can give
// the new file that owner, so the save writes in place; the lock taken on
// the load's descriptor must not refuse it.
TEST_F(SaveMetadata, AColleaguesFileInASharedFolderIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: files of other users";
  ASSERT_EQ(::chown(dir_.c_str(), 0, kSharedGroup), 0);
  ASSERT_EQ(::chmod(dir_.c_str(), 02775), 0);
  Write("f", "old content\n", 0664);
  ASSERT_EQ(::chown(At("f").c_str(), kOtherUser, kSharedGroup), 0);
  struct stat before;
  ASSERT_EQ(::lstat(At("f").c_str(), &before), 0);

  const std::string outcome = TextFromChild([&]() -> std::string {
    // The shared group is only a supplementary one, so write access to the folder and file comes
    // from membership alone.
    if (::setgroups(1, &kSharedGroup) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0)
      return "could not become a member of the group";
    try {
      const auto folder = files::Folder::Open(dir_);
      if (!folder) return "no folder";
      const files::FileBytes loaded = files::ReadWholeFile(*folder, "f", At("f"), 100, nullptr);
      // Passes on the identity and the open descriptor from the load; loaded keeps that descriptor
      // open past the save, which the lock check below relies on.
      files::SaveFileSafely(*folder, "f", At("f"), "new content\n", "", loaded.identity,
                               text::LineBreakStyle::Lf, text::SystemCodePage(), nullptr, loaded.file.get());
      // The lock lasts the save only, though the load's descriptor is still open.
      const int again = ::open(At("f").c_str(), O_RDONLY | O_CLOEXEC);
      // flock belongs to the open file description, so this separate open conflicts with a lock
      // still held through loaded.file, even within one process. LOCK_NB makes that a failure
      // instead of an endless wait.
      const bool free = again >= 0 && ::flock(again, LOCK_EX | LOCK_NB) == 0;
      ::close(again);
      return free ? "saved" : "saved, and still locked";
    } catch (const base::Failure& failure) {
      // The failure becomes the outcome, so a mismatch with "saved" prints its cause.
      return base::DiagnosticLine(failure);
    }
  });

  EXPECT_EQ(outcome, "saved");
  struct stat after;
  ASSERT_EQ(::lstat(At("f").c_str(), &after), 0);
  EXPECT_EQ(Read("f"), "new content\n");
  EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
  EXPECT_EQ(after.st_uid, kOtherUser);
  EXPECT_EQ(after.st_gid, kSharedGroup);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(Names(), std::vector<std::string>{"f"});
}

TEST_F(SaveMetadata, OwnerAndGroupComeThroughTheRename) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: a file of another user";
  Write("f", "old", 0664);
  // The group id is 12346 against the user id 12345, so mixing up the two would be noticed.
  ASSERT_EQ(::chown(At("f").c_str(), kOtherUser, kOtherUser + 1), 0);
  struct stat before;
  ASSERT_EQ(::lstat(At("f").c_str(), &before), 0);
  files::SaveFileSafely(At("f"), "new", "", nullptr);
  struct stat after;
  ASSERT_EQ(::lstat(At("f").c_str(), &after), 0);
  // Root can give the new file any owner, so unlike the colleague's case the save goes by rename,
  // and the owner checks below test a real transfer.
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, kOtherUser);
  EXPECT_EQ(after.st_gid, kOtherUser + 1);
  EXPECT_EQ(after.st_mode, before.st_mode);
}

}  // namespace
