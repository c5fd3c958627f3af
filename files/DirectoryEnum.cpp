/*
 * Lists the entries of one folder that match wildcards and an attribute mask. The FindFirst forms
 * funnel into the last, which stores the query, opens the folder afresh and takes its first result
 * from FindNext; later FindNext calls carry on along the same directory stream. FindNext tests the
 * name first, then the type if the caller settled for that, and asks statx last, so that entries
 * drop out as cheaply as possible. Stream and query are members, so a new search ends the one
 * before.
 */
#include "files/DirectoryEnum.h"
#include "files/WriteRights.h"

#include "files/FileIo.h"
#include "files/Folder.h"
#include "text/CodePage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace base;
using namespace text;

namespace files {

namespace {

// Read-only and archive are missing here, so neither bit causes an entry to be passed over.
constexpr std::uint32_t kFilteredBits = faHidden | faSysFile | faVolumeID | faDirectory;

bool IsDotOrDotDot(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

std::uint32_t AttributesOf(const char* name, mode_t mode) {
  std::uint32_t attributes = 0;
  if (S_ISDIR(mode)) attributes |= faDirectory;
  else if (S_ISREG(mode)) attributes |= faArchive;
  else attributes |= faSysFile;  // links, FIFOs, sockets, devices: never opened
  // "." and ".." do not count as hidden, so a search that wants directories but not hidden entries
  // still returns them.
  if (name[0] == '.' && !IsDotOrDotDot(name)) attributes |= faHidden;
  if (HasNoWriteBit(mode)) attributes |= faReadOnly;
  return attributes;
}

// Sets every field, so an entry reused from call to call keeps nothing of the previous result.
void Fill(DirEntry& entry, const char* name, std::uint32_t attributes, const FileIdentity& id) {
  entry.name = name;
  entry.attributes = attributes;
  entry.device = id.device;
  entry.inode = id.inode;
  entry.birth = id.birth;
}

// The attributes that the entry's type tells, where it tells them.
bool KindAttributesOf(const dirent& d, std::uint32_t& attributes) {
  switch (d.d_type) {
    // False sends FindNext to statx, as the type alone decides nothing here.
    case DT_UNKNOWN: return false;
    case DT_DIR: attributes = faDirectory; break;
    case DT_REG: attributes = faArchive; break;
    default: attributes = faSysFile; break;
  }
  if (d.d_name[0] == '.' && !IsDotOrDotDot(d.d_name)) attributes |= faHidden;
  return true;
}

bool PassesFilter(std::uint32_t attributes, std::uint32_t wanted) {
  // Example: a hidden folder has 16 + 2 = 18. With wanted 16 the hidden bit 2 remains and it is
  // passed over; with wanted 18 nothing remains and it passes.
  return (attributes & kFilteredBits & ~wanted) == 0;
}

}  // namespace

DirectoryEnum::~DirectoryEnum() { FindClose(); }

bool DirectoryEnum::FindFirst(const std::string& pattern, std::uint32_t wanted, DirEntry& entry,
                              EntryDetail detail) {
  FindClose();
  const auto slash = LastDelimiter("/", pattern, CodePage::Utf8);  // a file name
  const bool hasDir = slash != std::string::npos;
  const std::string wildcard = hasDir ? pattern.substr(slash + 1) : pattern;
  if (wildcard.empty()) return false;  // names nothing, so no need to open
  const auto folder = Folder::Open(hasDir ? pattern.substr(0, slash + 1) : std::string());
  return folder && FindFirst(*folder, wildcard, wanted, entry, detail);
}

bool DirectoryEnum::FindFirst(const Folder& folder, const std::string& wildcard, std::uint32_t wanted,
                              DirEntry& entry, EntryDetail detail) {
  if (wildcard.empty()) {
    FindClose();
    error_ = 0;
    return false;
  }
  return FindFirst(folder, WildcardList::Single(wildcard), wanted, entry, detail);
}

bool DirectoryEnum::FindFirst(const Folder& folder, const WildcardList& wildcards, std::uint32_t wanted,
                              DirEntry& entry, EntryDetail detail) {
  FindClose();
  detail_ = detail;
  wildcards_ = wildcards;
  wanted_ = wanted;
  error_ = 0;
  // A handle of its own: a dup would share the folder's reading position.
  FileDescriptor own = OpenAt(folder.Fd(), ".", kFolderByPath);
  if (!own) {
    error_ = errno;
    return false;
  }
  dir_ = ::fdopendir(own.get());
  if (!dir_) {
    error_ = errno;
    return false;
  }
  // From here closedir closes the descriptor. Releasing it only after fdopendir succeeded lets own
  // close it on the failure path above.
  own.Release();
  if (FindNext(entry)) return true;
  FindClose();
  return false;
}

bool DirectoryEnum::FindNext(DirEntry& entry) {
  if (!dir_) return false;
  const int fd = dirfd(dir_);
  while (true) {
    // readdir returns null both at the end and on failure, and leaves errno alone at the end, so
    // it must be zero beforehand.
    errno = 0;
    const dirent* d = readdir(dir_);
    if (!d) {
      error_ = errno;
      return false;
    }
    // The wildcard is cheap; test it before asking the file system.
    if (!wildcards_.Selects(d->d_name)) continue;
    std::uint32_t attributes = 0;
    const bool kindKnown = detail_ == EntryDetail::Kind && KindAttributesOf(*d, attributes);
    if (kindKnown && !PassesFilter(attributes, wanted_)) continue;
    // A file's kind is enough; a directory's identity is checked on entry.
    if (kindKnown && !(attributes & faDirectory)) {
      Fill(entry, d->d_name, attributes, {});
      return true;
    }
    const auto st = StatxAt(fd, d->d_name);
    if (!st) {
      if (errno != ENOENT) error_ = errno;
      continue;
    }
    if (!kindKnown) {
      attributes = AttributesOf(d->d_name, st->stx_mode);
      // Entries whose type came from readdir carry no read-only bit, so it is dropped here too: a
      // Kind search reports the same bits on either path.
      if (detail_ == EntryDetail::Kind) attributes &= ~faReadOnly;
      if (!PassesFilter(attributes, wanted_)) continue;
    }
    Fill(entry, d->d_name, attributes, IdentityOf(*st));
    return true;
  }
}

void DirectoryEnum::FindClose() {
  if (!dir_) return;
  closedir(dir_);
  dir_ = nullptr;
}

}  // namespace files
