/*
 * Measures and deletes directory trees by recursion, reaching each level by name from its parent's
 * open descriptor; a symbolic link is counted or removed itself, not its target.
 */
#include "undo/StateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "files/FileIo.h"

using namespace files;

namespace undo {

using files::ForEachEntry;
using files::kFolderNoLink;
using files::OpenAt;

std::uint64_t TreeSize(int at, const std::string& name) {
  struct stat st;
  if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  // A folder adds nothing for itself: files of 100 and 50 bytes in it give 150.
  if (!S_ISDIR(st.st_mode)) return static_cast<std::uint64_t>(st.st_size);
  const base::FileDescriptor folder = OpenAt(at, name, kFolderNoLink);
  std::uint64_t total = 0;
  if (folder) ForEachEntry(folder.get(), [&](const std::string& child) { total += TreeSize(folder.get(), child); });
  return total;
}

bool RemoveTree(int at, const std::string& name, const std::atomic<bool>* stop) {
  if (stop && stop->load(std::memory_order_relaxed)) return false;
  if (::unlinkat(at, name.c_str(), 0) == 0 || errno == ENOENT) return true;
  // Linux answers EISDIR when a folder is unlinked as a file; other errors end here.
  if (errno != EISDIR) return false;
  const base::FileDescriptor folder = OpenAt(at, name, kFolderNoLink);
  // Listed first, removed after: a listing is not changed while it is read.
  std::vector<std::string> children;
  if (folder) ForEachEntry(folder.get(), [&](const std::string& child) { children.push_back(child); });
  // Without a stop, a failed child does not spare its siblings; if it remains, the folder's own
  // removal fails and reports it.
  for (const std::string& child : children)
    if (!RemoveTree(folder.get(), child, stop) && stop && stop->load(std::memory_order_relaxed)) return false;
  return ::unlinkat(at, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

}  // namespace undo
