#pragma once
// A folder's subfolders as the walk takes them, one at a time, in the
// order the file system lists them. The listing streams; when the walk
// must let go of the folder's handle (it holds only so many), the rest of
// the listing is read into memory first, so the order stays the same.

#include "files/DirectoryEnum.h"

#include <deque>
#include <string>

namespace files {
class Folder;
}

namespace run {

class SubfolderListing {
 public:
  // The first entry of `folder` matching `wildcard` that the walk may
  // enter (a directory, neither hidden nor system); false when none.
  bool First(const files::Folder& folder, const std::string& wildcard, files::DirEntry& entry);
  bool Next(files::DirEntry& entry);
  // Reads what is left of the listing and releases its handle.
  void ReadRest();
  // Why the listing ended before the folder's last entry (an errno), or 0.
  int Error() const { return readAll_ ? error_ : listing_.Error(); }

 private:
  files::DirectoryEnum listing_;
  std::deque<files::DirEntry> rest_;
  bool readAll_ = false;
  int error_ = 0;
};

}  // namespace run
