#pragma once
// The files a run has already loaded or written, so that no file is
// changed twice: through a second hard link, or through the new file that
// a save leaves where the listing has yet to look. An identity is kept
// only while it names that file: after a save by rename the old inode is
// free for a new file, so it is forgotten and the new one remembered; and
// where the file system tells a file's birth, a reused inode is told from
// the file that had it before.

#include "files/FileIdentity.h"

#include <map>
#include <optional>
#include <utility>

namespace run {

class FilesSeen {
 public:
  void Clear() { seen_.clear(); }
  void Add(const files::FileIdentity& id) { seen_[Key(id)] = id.birth; }
  void Forget(const files::FileIdentity& id) { seen_.erase(Key(id)); }
  bool Contains(const files::FileIdentity& id) const {
    const auto it = seen_.find(Key(id));
    if (it == seen_.end()) return false;
    return files::SameFile(files::FileIdentity(id.device, id.inode, 0, {}, {}, it->second), id);
  }

 private:
  static std::pair<dev_t, ino_t> Key(const files::FileIdentity& id) { return {id.device, id.inode}; }
  std::map<std::pair<dev_t, ino_t>, std::optional<timespec>> seen_;
};

}  // namespace run
