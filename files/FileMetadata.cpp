/*
 * Carries owner, extended attributes and mode from an old file over to a newly created one.
 * CopyMetadata runs the steps in a fixed order and stops at the first that fails, so on Impossible
 * the new file may already have some of them. ACLs need no step of their own, because they travel
 * as extended attributes.
 */
#include "files/FileMetadata.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace files {
namespace {

bool Unsupported(int error) { return error == ENOTSUP; }

std::optional<std::string> AttributeValue(int fd, const std::string& name) {
  for (int attempt = 0; attempt < 4; ++attempt) {  // it may grow between the calls
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got >= 0) {
      // The value may also have shrunk since its size was asked; this cuts off the padding.
      value.resize(static_cast<std::size_t>(got));
      return value;
    }
    if (errno != ERANGE) return std::nullopt;
  }
  return std::nullopt;
}

bool GiveOwner(const struct statx& old, int to, const struct statx& created) {
  // Skips fchown when nothing would change, as it clears set-id bits and may be refused to an
  // ordinary user.
  if (created.stx_uid == old.stx_uid && created.stx_gid == old.stx_gid) return true;
  return ::fchown(to, old.stx_uid, old.stx_gid) == 0;
}

bool CopyAttributes(int from, const std::vector<std::string>& names, int to) {
  for (const std::string& name : names) {
    const auto value = AttributeValue(from, name);
    if (!value || ::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) return false;
  }
  return true;
}

// What the folder's default ACL (or a security module) gave the new file.
bool RemoveOthers(const std::vector<std::string>& keep, int to) {
  std::vector<std::string> present;
  if (!ExtendedAttributeNames(to, present)) return false;
  for (const std::string& name : present) {
    if (std::find(keep.begin(), keep.end(), name) != keep.end()) continue;
    // ENODATA means that the attribute went away after it was listed, which is the result wanted.
    if (::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) return false;
  }
  return true;
}

}  // namespace

bool ExtendedAttributeNames(int fd, std::vector<std::string>& names) {
  names.clear();
  // Most files have no attribute, or a few: one call with room for them.
  std::string list(256, '\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    ssize_t got = ::flistxattr(fd, list.data(), list.size());
    if (got < 0 && errno == ERANGE) {
      const ssize_t size = ::flistxattr(fd, nullptr, 0);
      // A file system without extended attributes counts as success with an empty list, so a copy
      // from it can still be complete.
      if (size < 0) return Unsupported(errno);
      list.assign(static_cast<std::size_t>(size), '\0');
      got = ::flistxattr(fd, list.data(), list.size());
    }
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return Unsupported(errno);
    // The names lie end to end, each closed by a NUL. "user.a" and "user.b" fill 14 bytes: the
    // first ends at 6, the second starts at 7 and ends at 13, and 14 stops the loop. The bound is
    // got, as list may be longer.
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      const std::size_t end = list.find('\0', at);
      names.push_back(list.substr(at, end - at));
      at = end + 1;
    }
    return true;
  }
  return false;
}

MetadataCopy CopyMetadata(int from, const struct statx& old, int to, const struct statx& created) {
  std::vector<std::string> names;
  // fchown clears set-id bits and a copied ACL rewrites the group bits:
  // the mode comes last.
  const bool complete = GiveOwner(old, to, created) && ExtendedAttributeNames(from, names) &&
                        CopyAttributes(from, names, to) && RemoveOthers(names, to) &&
                        ::fchmod(to, old.stx_mode & 07777) == 0;
  return complete ? MetadataCopy::Complete : MetadataCopy::Impossible;
}

}  // namespace files
