#pragma once
// Small file-system steps of the state folder, relative to folder handles
// and retried on EINTR.

#include <dirent.h>
#include <fcntl.h>
#include <sys/types.h>

#include "base/FileDescriptor.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace run {

inline constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;

template <class Call>
auto Retrying(Call call) {
  decltype(call()) result;
  do result = call();
  while (result < 0 && errno == EINTR);
  return result;
}

platform::FileDescriptor OpenAt(int at, const std::string& name, int flags, mode_t mode = 0);
bool MakeFolderAt(int at, const std::string& name);
// Whole-or-nothing write at the descriptor's position.
bool WriteAll(int fd, std::string_view bytes);
// The first `size` bytes of from into the empty file to; false when fewer
// arrive or a write fails.
bool CopyAll(int from, int to, off_t size);
// Everything from the descriptor's position to the end; `expected`, when
// the caller knows about how much that is, sizes the first read.
std::optional<std::string> ReadAll(int fd, std::size_t expected = 0);
// The bytes held below a folder entry (by file size, as the user counts).
std::uint64_t TreeSize(int at, const std::string& name);
// Removes the entry and all below it; true when it is gone. Stops early,
// leaving the rest, once `stop` (when given) turns true.
bool RemoveTree(int at, const std::string& name, const std::atomic<bool>* stop = nullptr);

// Calls visit(name) for each entry of the folder at fd but "." and "..".
template <class Visit>
bool ForEachEntry(int fd, Visit visit) {
  // A fresh open: a dup would share, and move, the caller's position.
  platform::FileDescriptor own = OpenAt(fd, ".", kFolderFlags);
  // Closed however the visit ends, an exception included.
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(own ? ::fdopendir(own.get()) : nullptr, &::closedir);
  if (!listing) return false;
  own.Release();
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") visit(std::string(name));
  }
  return true;
}

}  // namespace run
