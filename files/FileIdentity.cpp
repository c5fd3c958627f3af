/*
 * Turns stat and statx results into identities and compares them at two strengths: operator== for
 * the same file in the same state, SameFile for the same file whatever was done to its content.
 */
#include "files/FileIdentity.h"

#include <sys/sysmacros.h>

namespace files {
namespace {

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

timespec TimeOf(const statx_timestamp& t) { return {static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)}; }

}  // namespace

// Birth time takes no part, so an identity from stat can equal one from statx.
bool operator==(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size && SameTime(a.mtime, b.mtime) &&
         SameTime(a.ctime, b.ctime);
}

FileIdentity IdentityOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, std::nullopt};
}

FileIdentity IdentityOf(const struct statx& st) {
  FileIdentity id{makedev(st.stx_dev_major, st.stx_dev_minor), static_cast<ino_t>(st.stx_ino),
                  static_cast<off_t>(st.stx_size), TimeOf(st.stx_mtime), TimeOf(st.stx_ctime), std::nullopt};
  // The mask tells whether the file system supplied a birth time; without this test a meaningless
  // value could make SameFile tell one file apart from itself.
  if (st.stx_mask & STATX_BTIME) id.birth = TimeOf(st.stx_btime);
  return id;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.device != b.device || a.inode != b.inode) return false;
  return !a.birth || !b.birth || SameTime(*a.birth, *b.birth);
}

std::optional<struct statx> StatxAt(int at, const std::string& name, int flags) {
  struct statx st;
  if (::statx(at, name.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) return std::nullopt;
  return st;
}

std::optional<struct statx> StatxOf(int fd) { return StatxAt(fd, "", AT_EMPTY_PATH); }

}  // namespace files
