#pragma once
// A folder held open. The walk keeps one per level and opens, checks and
// saves files relative to it, so nothing below the chosen folder is ever
// found again by its path text: a folder swapped for a symbolic link
// meanwhile leads nowhere, and no limit on a path's length applies.

#include <sys/types.h>

#include "base/FileDescriptor.h"

#include <optional>
#include <string>

namespace files {

class Folder {
 public:
  // Where an open gives no folder, *error (when given) says why: the errno
  // of the call that refused it (ENOTDIR for something that is no folder),
  // or kNotTheFolderListed.
  static constexpr int kNotTheFolderListed = 0;

  // The folder that a path text names, resolved once as text (as a typed
  // path is meant: links on the way are followed). "" names the current
  // folder. nullopt when it names no folder that can be listed.
  static std::optional<Folder> Open(const std::string& path, int* error = nullptr);

  // The subfolder `name` of this folder, opened without following a
  // symbolic link, and only when it is still the folder (device, inode)
  // that the listing reported; nullopt otherwise.
  std::optional<Folder> OpenChild(const std::string& name, dev_t device, ino_t inode, int* error = nullptr) const;

  // This folder's parent, reached through "..", and only when it is still
  // the folder (device, inode) it was when the walk came down from it: a
  // folder moved meanwhile leads nowhere.
  std::optional<Folder> OpenParent(dev_t device, ino_t inode, int* error = nullptr) const;

  // A folder below this one by a relative path of several names, none of
  // them a symbolic link or "..". nullopt when there is none such.
  std::optional<Folder> OpenBeneath(const std::string& relative) const;

  // The open descriptor, for the *at() calls; owned by this object.
  int Fd() const { return fd_.get(); }
  dev_t Device() const { return device_; }
  ino_t Inode() const { return inode_; }

 private:
  Folder(base::FileDescriptor fd, dev_t device, ino_t inode) : fd_(std::move(fd)), device_(device), inode_(inode) {}
  static std::optional<Folder> Adopt(base::FileDescriptor fd, int* error);
  std::optional<Folder> OpenChecked(const std::string& name, int flags, dev_t device, ino_t inode,
                                    int* error) const;

  base::FileDescriptor fd_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace files
