#include "undo/StateFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace run {
namespace {

// Copies from `in` towards `size` in the kernel, as far as it will go;
// false when a write fails.
bool CopyInKernel(int from, off_t& in, int to, off_t& out, off_t size) {
  while (in < size) {
    const ssize_t n = Retrying([&] { return ::copy_file_range(from, &in, to, &out, size - in, 0); });
    if (n > 0) continue;
    // Not between these two files: the rest goes by hand.
    return n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP);
  }
  return true;
}

// The rest by pread and pwrite (copy_file_range moved no file position).
bool CopyByHand(int from, off_t in, int to, off_t out, off_t size) {
  std::string chunk(std::size_t{1} << 20, '\0');
  while (in < size) {
    const auto want = static_cast<std::size_t>(std::min<off_t>(size - in, chunk.size()));
    const ssize_t n = Retrying([&] { return ::pread(from, chunk.data(), want, in); });
    if (n <= 0) return false;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = Retrying([&] { return ::pwrite(to, chunk.data() + done, n - done, out); });
      if (w <= 0) return false;
      done += w;
      out += w;
    }
    in += n;
  }
  return true;
}

}  // namespace

platform::FileDescriptor OpenAt(int at, const std::string& name, int flags, mode_t mode) {
  return platform::FileDescriptor(Retrying([&] { return ::openat(at, name.c_str(), flags, mode); }));
}

bool MakeFolderAt(int at, const std::string& name) {
  return ::mkdirat(at, name.c_str(), 0700) == 0 || errno == EEXIST;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = Retrying([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool CopyAll(int from, int to, off_t size) {
  off_t in = 0, out = 0;
  return CopyInKernel(from, in, to, out, size) && (in == size || CopyByHand(from, in, to, out, size));
}

std::optional<std::string> ReadAll(int fd, std::size_t expected) {
  std::string bytes;
  bytes.reserve(expected);
  // One read for the whole of what is expected, one more to see the end.
  const std::size_t first = expected > 0 ? expected + 1 : std::size_t{1} << 16;
  std::string chunk(std::min(first, std::size_t{1} << 20), '\0');
  for (;;) {
    const ssize_t n = Retrying([&] { return ::read(fd, chunk.data(), chunk.size()); });
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(chunk.data(), static_cast<std::size_t>(n));
  }
}

std::uint64_t TreeSize(int at, const std::string& name) {
  struct stat st;
  if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  if (!S_ISDIR(st.st_mode)) return static_cast<std::uint64_t>(st.st_size);
  const platform::FileDescriptor folder = OpenAt(at, name, kFolderFlags);
  std::uint64_t total = 0;
  if (folder) ForEachEntry(folder.get(), [&](const std::string& child) { total += TreeSize(folder.get(), child); });
  return total;
}

bool RemoveTree(int at, const std::string& name, const std::atomic<bool>* stop) {
  if (stop && stop->load(std::memory_order_relaxed)) return false;
  if (::unlinkat(at, name.c_str(), 0) == 0 || errno == ENOENT) return true;
  if (errno != EISDIR) return false;
  const platform::FileDescriptor folder = OpenAt(at, name, kFolderFlags);
  // Listed first, removed after: a listing is not changed while it is read.
  std::vector<std::string> children;
  if (folder) ForEachEntry(folder.get(), [&](const std::string& child) { children.push_back(child); });
  for (const std::string& child : children)
    if (!RemoveTree(folder.get(), child, stop) && stop && stop->load(std::memory_order_relaxed)) return false;
  return ::unlinkat(at, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

// Keeps the newest runs within the limits; the newest one whatever its size.

}  // namespace run
