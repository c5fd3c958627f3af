#pragma once
// Directory search in the manner of FindFirst/FindNext/FindClose: entries
// of one directory that match a wildcard and pass an attribute filter,
// read one at a time in the order the file system returns them.

#include <dirent.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "files/FileIdentity.h"
#include "files/WildcardList.h"

namespace files {

// Attribute bits; combined as masks.
enum : std::uint32_t {
  faReadOnly = 1,
  faHidden = 2,
  faSysFile = 4,
  faVolumeID = 8,
  faDirectory = 16,
  faArchive = 32,
  faAnyFile = 63,
};

struct DirEntry {
  std::string name;  // the entry's own name, no directory
  std::uint32_t attributes = 0;
  // Of the entry itself as fstatat reports it (a symbolic link is not
  // followed); 0 for a file enumerated with EntryDetail::Kind.
  dev_t device = 0;
  ino_t inode = 0;
  std::optional<timespec> birth;  // where the file system reports it

  // Device, inode and birth time: what SameFile compares.
  FileIdentity Identity() const { return {device, inode, 0, {}, {}, birth}; }
};

// How much an enumeration finds out about each entry.
enum class EntryDetail {
  Full,  // every attribute bit, device and inode (one lstat per entry)
  Kind,  // only directory, system and hidden, from the entry's type where
         // the file system reports it: no stat for a file (no read-only bit,
         // no device), but one for a directory, whose device and inode the
         // walk checks when it enters it
};

class Folder;

class DirectoryEnum {
 public:
  DirectoryEnum() = default;
  ~DirectoryEnum();
  DirectoryEnum(const DirectoryEnum&) = delete;
  DirectoryEnum& operator=(const DirectoryEnum&) = delete;

  // pattern: directory text and wildcard joined as they are, split at the
  // last "/" (none: the current directory). An entry is passed over when it
  // is hidden, system, volume or directory and wanted lacks that bit.
  // False when the directory cannot be opened or nothing matches.
  bool FindFirst(const std::string& pattern, std::uint32_t wanted, DirEntry& entry,
                 EntryDetail detail = EntryDetail::Full);
  // The same in an open folder, the wildcard already split off. The folder
  // may go before the enumeration ends: it holds its own handle.
  bool FindFirst(const Folder& folder, const std::string& wildcard, std::uint32_t wanted, DirEntry& entry,
                 EntryDetail detail = EntryDetail::Full);
  // The same with the entries that a list of wildcards selects.
  bool FindFirst(const Folder& folder, const WildcardList& wildcards, std::uint32_t wanted, DirEntry& entry,
                 EntryDetail detail = EntryDetail::Full);
  // The next matching entry; false when none is left.
  bool FindNext(DirEntry& entry);
  // Releases the directory; safe to call again.
  void FindClose();
  // Why the enumeration gave fewer entries than the directory holds: the
  // errno of the open, the read or an entry's lstat that failed (an entry
  // gone meanwhile is no failure); 0 when nothing failed.
  int Error() const { return error_; }

 private:
  DIR* dir_ = nullptr;
  int error_ = 0;
  WildcardList wildcards_;
  std::uint32_t wanted_ = 0;
  EntryDetail detail_ = EntryDetail::Full;
};

}  // namespace files
