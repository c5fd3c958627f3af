/*
 * Makes a Folder from an opened descriptor by one route, Adopt, which takes device and inode from
 * the descriptor itself. Child and parent opens go through OpenChecked, which compares that pair
 * with the one the caller expects. A refusal is an empty optional, its reason in *error where one
 * was given.
 */
#include "files/Folder.h"

#include "files/FileIo.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

using namespace base;

namespace files {

namespace {

std::nullopt_t Refused(int* error, int why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

std::optional<Folder> Folder::Adopt(FileDescriptor fd, int* error) {
  // errno is still that of the caller's open: nothing that may set it can run in between.
  if (!fd) return Refused(error, errno);
  struct stat st;
  const int why = ::fstat(fd.get(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  if (why != 0) return Refused(error, why);
  return Folder(std::move(fd), st.st_dev, st.st_ino);
}

std::optional<Folder> Folder::Open(const std::string& path, int* error) {
  return Adopt(OpenAt(AT_FDCWD, path.empty() ? "." : path, kFolderByPath), error);
}

std::optional<Folder> Folder::OpenChecked(const std::string& name, int flags, dev_t device, ino_t inode,
                                          int* error) const {
  auto folder = Adopt(OpenAt(fd_.get(), name, flags), error);
  // Compared after the open, on the descriptor now held: a folder swapped in earlier shows here,
  // and a later rename leaves the descriptor on the same folder.
  if (folder && (folder->device_ != device || folder->inode_ != inode)) return Refused(error, kNotTheFolderListed);
  return folder;
}

std::optional<Folder> Folder::OpenChild(const std::string& name, dev_t device, ino_t inode, int* error) const {
  return OpenChecked(name, kFolderNoLink, device, inode, error);
}

std::optional<Folder> Folder::OpenParent(dev_t device, ino_t inode, int* error) const {
  return OpenChecked("..", kFolderByPath, device, inode, error);
}

std::optional<Folder> Folder::OpenBeneath(const std::string& relative) const {
  open_how how{};
  how.flags = kFolderByPath | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long fd = Retrying([&] { return ::syscall(SYS_openat2, fd_.get(), relative.c_str(), &how, sizeof how); });
  // A failed call's -1 ends in Adopt as nullopt, like a failed open.
  return Adopt(FileDescriptor(static_cast<int>(fd)), nullptr);
}

}  // namespace files
