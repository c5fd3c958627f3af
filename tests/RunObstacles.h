#pragma once
// What stops a run part way, for the tests of what it then reports: a disk
// that fills up, and the undo record held by another instance.

#include <cstddef>
#include <string>

namespace testing_support {

// A tmpfs of a few 4 KiB pages mounted over an empty folder for as long as
// this lives. Mounting needs CAP_SYS_ADMIN.
class SmallDisk {
 public:
  SmallDisk(std::string folder, std::size_t pages);
  // Unmounts it, lazily where something below is still open.
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // False when the system refused the mount.
  bool Mounted() const { return mounted_; }
  // Fills the disk with the file `name` until exactly `pages` pages are
  // left; false when it cannot.
  bool LeaveFree(const std::string& name, std::size_t pages) const;

 private:
  std::string folder_;
  bool mounted_ = false;
};

// The lock of the undo record under stateHome (XDG_STATE_HOME), held as a
// run or an undo of another instance holds it, for as long as this lives.
class RecordHeldElsewhere {
 public:
  explicit RecordHeldElsewhere(const std::string& stateHome);
  ~RecordHeldElsewhere();
  RecordHeldElsewhere(const RecordHeldElsewhere&) = delete;
  RecordHeldElsewhere& operator=(const RecordHeldElsewhere&) = delete;

  bool Held() const { return held_; }
  const std::string& LockPath() const { return lockPath_; }

 private:
  std::string lockPath_;
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace testing_support
