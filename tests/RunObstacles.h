#pragma once
// What stops a run part way, for the tests of what it then reports: a disk
// that fills up.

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

}  // namespace testing_support
