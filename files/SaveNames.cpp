/*
 * Derives the names of a save's leftovers from the file's name alone, so a later run arrives at
 * the same ones without stored state. Both kinds share one routine and differ only in the suffix,
 * by which they are also recognised.
 */
#include "files/SaveNames.h"

#include <cstdio>

#include "base/Checksum.h"
#include "base/Utf8.h"

using namespace base;

namespace files {
namespace {

constexpr std::string_view kBackupSuffix = ".numoria-backup";
constexpr std::string_view kNewFileSuffix = ".numoria-new";
constexpr std::size_t kNameMax = 255;
constexpr std::size_t kHashText = 1 + 16;  // "~" and 16 hex digits

// A cut must not split a UTF-8 character.
std::size_t CharacterStartAtOrBefore(std::string_view name, std::size_t at) {
  while (at > 0 && IsUtf8Continuation(name[at])) --at;
  return at;
}

std::string NameWithSuffix(std::string_view name, std::string_view suffix) {
  std::string out = ".";
  if (1 + name.size() + suffix.size() <= kNameMax) {
    out += name;
  } else {
    // With the 15-byte backup suffix, names up to 239 bytes stay whole; a longer one keeps at most
    // 255 - 1 - 17 - 15 = 222.
    const std::size_t room = kNameMax - 1 - kHashText - suffix.size();
    char hash[kHashText + 1];
    std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(ChecksumOf(name)));
    // The name is longer than room here, so the byte tested at the cut exists.
    out += name.substr(0, CharacterStartAtOrBefore(name, room));
    out += hash;
  }
  out += suffix;
  return out;
}

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

std::string BackupNameFor(std::string_view name) { return NameWithSuffix(name, kBackupSuffix); }
std::string NewFileNameFor(std::string_view name) { return NameWithSuffix(name, kNewFileSuffix); }

bool IsSaveLeftoverName(std::string_view name) {
  return !name.empty() && name.front() == '.' && (EndsWith(name, kBackupSuffix) || EndsWith(name, kNewFileSuffix));
}

std::string BesidePath(std::string_view displayPath, std::string_view name) {
  const auto slash = displayPath.rfind('/');
  // Keeps the slash: "a/b.txt" gives "a/", and a path without one gives an empty folder.
  const std::size_t folderEnd = slash == std::string_view::npos ? 0 : slash + 1;
  return std::string(displayPath.substr(0, folderEnd)) + std::string(name);
}

}  // namespace files
