#pragma once
// The copy of a file's old content that a save in place keeps beside it
// (".<name>.numoria-backup"), and the check that finds what a dead save
// left behind before the file is loaded again.
//
// The copy starts with a header (a magic holding its version, then
// base/LittleEndian's encoding): what file it belongs to (name, device,
// inode), the old content's size and checksum, the new content's size and
// checksum and a checksum per 4 KiB block of it. Copies with the header of
// earlier builds are still read. A save holds flock
// (LOCK_EX) on the copy and on its new file while it runs, so that a
// second instance of the program never touches them.

#include <sys/stat.h>

#include <functional>
#include <string>

#include "base/FileDescriptor.h"
#include "files/SavedContent.h"

namespace files {

class Folder;

class SaveBackup {
 public:
  // Copies the old content of the open file `old` (status oldStatus) into
  // a new, locked copy beside `name`. Throws Failure (CannotCreateMessage
  // or StreamWriteErrorMessage) with the file untouched.
  static SaveBackup Create(const Folder& folder, const std::string& name, const std::string& displayPath,
                           int old, const struct statx& oldStatus, off_t newSize, const ContentChecksums& newSums);

  SaveBackup(SaveBackup&& other) noexcept;
  SaveBackup& operator=(SaveBackup&&) = delete;
  // Removes the copy unless Keep was called.
  ~SaveBackup();

  // Puts the old content back into the open file; false (errno set) when
  // even that fails.
  bool RestoreInto(int file) const;
  // The copy stays: it holds the only old content left.
  void Keep() { keep_ = true; }
  const std::string& DisplayPath() const { return displayPath_; }

 private:
  SaveBackup(int folder, std::string name, std::string displayPath, base::FileDescriptor held, off_t contentAt,
             off_t oldSize);

  int folder_;
  std::string name_;
  std::string displayPath_;
  base::FileDescriptor held_;  // holds the lock
  off_t contentAt_ = 0;
  off_t oldSize_ = 0;
  bool keep_ = false;
};

// Offered the new file that a dead save by rename left beside the file
// `name`, before recovery removes it: after the save swapped names it holds
// the old content, which belongs in the undo record. `leftover` in
// folderFd, open and locked as fd. True when the keeper has taken it away.
using LeftoverKeeper =
    std::function<bool(int folderFd, const std::string& leftover, int fd, const std::string& name)>;

// Before a file is loaded: removes the new file of a dead save by rename
// (unless the keeper takes it), and restores the old content from the copy of a dead save in place when
// the copy proves that the file is what that save left (old, new, or new
// blocks followed by the old rest). Throws Failure naming the copy when it
// proves nothing, or naming the file when another instance is saving it.
void RecoverLeftovers(const Folder& folder, const std::string& name, const std::string& displayPath,
                      const LeftoverKeeper& keeper = {});

}  // namespace files
