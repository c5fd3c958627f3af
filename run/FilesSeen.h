#pragma once
// The files a run has already loaded or written, so that no file is
// changed twice: through a second hard link, or through the new file that
// a save leaves where the listing has yet to look. An identity is kept
// only while it names that file: after a save by rename the old inode is
// free for a new file, so it is forgotten and the new one remembered.

#include "platform/FileStream.h"

#include <set>
#include <utility>

namespace run {

class FilesSeen {
 public:
  void Clear() { seen_.clear(); }
  void Add(const platform::FileIdentity& id) { seen_.insert(Key(id)); }
  void Forget(const platform::FileIdentity& id) { seen_.erase(Key(id)); }
  bool Contains(const platform::FileIdentity& id) const { return seen_.count(Key(id)) != 0; }

 private:
  static std::pair<dev_t, ino_t> Key(const platform::FileIdentity& id) { return {id.device, id.inode}; }
  std::set<std::pair<dev_t, ino_t>> seen_;
};

}  // namespace run
