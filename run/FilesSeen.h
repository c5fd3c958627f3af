#pragma once
// The files (device and inode) a run has already loaded or written, so
// that no file is changed twice: through a second hard link, or through
// the new file that a save leaves where the enumeration has yet to look.

#include "platform/FileStream.h"

#include <set>
#include <utility>

class FilesSeen {
 public:
  void Clear() { seen_.clear(); }
  void Add(const platform::FileIdentity& id) { seen_.insert({id.device, id.inode}); }
  bool Contains(dev_t device, ino_t inode) const { return seen_.count({device, inode}) != 0; }

 private:
  std::set<std::pair<dev_t, ino_t>> seen_;
};
