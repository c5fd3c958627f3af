/*
 * Walks one directory and hands out the entries whose name matches a wildcard and whose attributes
 * pass a filter. FindFirst splits the pattern, opens the directory and fetches the first match
 * through FindNext, which continues on the same stream with the stored wildcard, filter and
 * detail. The stream in dir_ stays open after FindNext runs out, until FindClose, another
 * FindFirst or the destructor closes it.
 */
#include "platform/DirectoryEnum.h"

#include "platform/CodePage.h"
#include "platform/Wildcard.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

namespace platform {

namespace {

constexpr std::uint32_t kFilteredBits = faHidden | faSysFile | faVolumeID | faDirectory;

bool IsDotOrDotDot(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

std::uint32_t AttributesOf(const char* name, const struct stat& st) {
  std::uint32_t attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= faDirectory;
  else if (S_ISREG(st.st_mode)) attributes |= faArchive;
  else attributes |= faSysFile;  // links, FIFOs, sockets, devices: never opened
  if (name[0] == '.' && !IsDotOrDotDot(name)) attributes |= faHidden;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= faReadOnly;
  return attributes;
}

// The attributes that the entry's type tells, where it tells them.
bool KindAttributesOf(const dirent& d, std::uint32_t& attributes) {
  switch (d.d_type) {
    // Makes FindNext fall back to fstatat. The mode is not known here either, so faReadOnly is
    // never set on this path.
    case DT_UNKNOWN: return false;
    case DT_DIR: attributes = faDirectory; break;
    case DT_REG: attributes = faArchive; break;
    default: attributes = faSysFile; break;
  }
  if (d.d_name[0] == '.' && !IsDotOrDotDot(d.d_name)) attributes |= faHidden;
  return true;
}

bool PassesFilter(std::uint32_t attributes, std::uint32_t wanted) {
  // The wanted bits admit kinds rather than demand them: faDirectory adds directories to the plain
  // files. Read-only and archive are outside the mask and never hide an entry.
  return (attributes & kFilteredBits & ~wanted) == 0;
}

}  // namespace

DirectoryEnum::~DirectoryEnum() { FindClose(); }

bool DirectoryEnum::FindFirst(const std::string& pattern, std::uint32_t wanted, DirEntry& entry,
                              EntryDetail detail) {
  FindClose();
  detail_ = detail;
  const auto slash = LastDelimiter("/", pattern, CodePage::Utf8);  // a file name
  const bool hasDir = slash != std::string::npos;
  wildcard_ = hasDir ? pattern.substr(slash + 1) : pattern;
  if (wildcard_.empty()) return false;  // names nothing, so no need to open
  const std::string directory = hasDir ? pattern.substr(0, slash + 1) : std::string(".");
  dir_ = opendir(directory.c_str());
  if (!dir_) return false;
  wanted_ = wanted;
  if (FindNext(entry)) return true;
  FindClose();
  return false;
}

bool DirectoryEnum::FindNext(DirEntry& entry) {
  if (!dir_) return false;
  const int fd = dirfd(dir_);
  while (const dirent* d = readdir(dir_)) {
    // The wildcard is cheap; test it before asking the file system.
    if (!WildcardMatch(wildcard_, d->d_name)) continue;
    std::uint32_t attributes = 0;
    if (detail_ == EntryDetail::Kind && KindAttributesOf(*d, attributes)) {
      if (!PassesFilter(attributes, wanted_)) continue;
      entry.name = d->d_name;
      entry.attributes = attributes;
      // A dirent holds no device number, so 0 here does not identify a file system.
      entry.device = 0;
      entry.inode = d->d_ino;
      return true;
    }
    struct stat st;
    // Links are described themselves, not their targets. An entry deleted since readdir is skipped
    // without ending the search.
    if (fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    attributes = AttributesOf(d->d_name, st);
    if (!PassesFilter(attributes, wanted_)) continue;
    entry.name = d->d_name;
    entry.attributes = attributes;
    entry.device = st.st_dev;
    entry.inode = st.st_ino;
    return true;
  }
  return false;
}

void DirectoryEnum::FindClose() {
  if (!dir_) return;
  closedir(dir_);
  dir_ = nullptr;
}

}  // namespace platform
