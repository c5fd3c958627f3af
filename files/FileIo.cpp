/*
 * Wraps the system calls for opening, locking, reading, writing and copying, so that callers see
 * whole results instead of partial ones. The read and write helpers loop until the request is met,
 * the file ends or a call fails, and leave the reason in errno. CreateLocked builds on OpenAt,
 * TryLock and StillNamed, in that order, and CopyBytes falls back on ReadFullyAt and WriteAllAt.
 */
#include "files/FileIo.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "files/FileIdentity.h"

using namespace base;

namespace files {

namespace {

// A write that took nothing and said nothing: the file system is full.
WriteOutcome ShortWrite(ssize_t written) {
  if (written == 0) errno = ENOSPC;
  return WriteOutcome::Short;
}

}  // namespace

FileDescriptor OpenAt(int folder, const std::string& name, int flags, mode_t mode) {
  return FileDescriptor(Retrying([&] { return ::openat(folder, name.c_str(), flags | O_CLOEXEC, mode); }));
}

FileDescriptor Duplicate(int fd) { return FileDescriptor(::fcntl(fd, F_DUPFD_CLOEXEC, 0)); }

bool MakeFolderAt(int folder, const std::string& name, mode_t mode) {
  return ::mkdirat(folder, name.c_str(), mode) == 0 || errno == EEXIST;
}

std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(), path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

bool TryLock(int fd) { return Retrying([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0; }

bool StillNamed(int folder, const std::string& name, int fd, struct statx* status) {
  const auto named = StatxAt(folder, name);
  const auto open = StatxOf(fd);
  // The name is looked up without following a link, so a symbolic link put in its place counts as
  // another file, even one that leads to fd.
  if (!named || !open || !SameFile(IdentityOf(*named), IdentityOf(*open))) return false;
  if (status) *status = *open;
  return true;
}

FileDescriptor CreateLocked(int folder, const std::string& name, int access, mode_t mode, struct statx* status) {
  FileDescriptor fd = OpenAt(folder, name, access | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
  if (!fd) return fd;
  // Between the create and the lock another instance may have taken the
  // empty file for a leftover and removed it.
  if (!TryLock(fd.get())) return FileDescriptor();
  if (!StillNamed(folder, name, fd.get(), status)) {
    // StillNamed can say no without a failed call, when the name now belongs to another file, so
    // errno is set here for the caller.
    errno = ENOENT;
    return FileDescriptor();
  }
  return fd;
}

WriteOutcome WriteAllAt(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = Retrying([&] { return ::pwrite(fd, bytes.data(), bytes.size(), offset); });
    if (n <= 0) return ShortWrite(n);
    // A write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
  return WriteOutcome::Complete;
}

WriteOutcome WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = Retrying([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (n <= 0) return ShortWrite(n);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return WriteOutcome::Complete;
}

ssize_t ReadFullyAt(int fd, char* data, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n =
        Retrying([&] { return ::pread(fd, data + done, size - done, offset + static_cast<off_t>(done)); });
    if (n < 0) return -1;
    // End of file is no error: the caller gets a count below size and must compare the two.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

std::optional<std::string> ReadAll(int fd, std::size_t expected) {
  std::string bytes;
  bytes.reserve(expected);
  // One read for the whole of what is expected, one more to see the end.
  const std::size_t first = expected > 0 ? expected + 1 : std::size_t{1} << 16;
  // The buffer is capped at 1 MiB. An expected 1000 gives 1001 bytes, none given gives 65536, and
  // 3,000,000 is read in several pieces. The loop ends only on a read of zero, so a wrong
  // expectation costs reads, not content.
  std::string chunk(std::min(first, std::size_t{1} << 20), '\0');
  for (;;) {
    const ssize_t n = Retrying([&] { return ::read(fd, chunk.data(), chunk.size()); });
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(chunk.data(), static_cast<std::size_t>(n));
  }
}

WriteOutcome CopyBytes(int from, off_t fromOffset, int to, off_t length) {
  // copy_file_range advances both offsets itself and leaves the descriptors' positions alone, so
  // the plain copy below resumes exactly where the kernel stopped.
  off_t in = fromOffset, out = 0;
  const off_t end = fromOffset + length;
  while (in < end) {
    const ssize_t n =
        Retrying([&] { return ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(end - in), 0); });
    if (n > 0) continue;
    // These errors say that the kernel cannot copy between this pair of files. Others, such as a
    // full disk, would hit the plain copy as well and end the work.
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) break;
    if (n == 0) errno = EIO;  // the source ended early
    return WriteOutcome::Short;
  }
  std::vector<char> chunk(1 << 20);
  while (in < end) {  // plain copy where the kernel would not
    // For 2,500,000 bytes the pieces are 1,048,576 twice and then 402,848; the limit keeps bytes
    // beyond the requested range out of the copy.
    const ssize_t n = ReadFullyAt(from, chunk.data(), std::min<std::size_t>(chunk.size(), end - in), in);
    if (n == 0) errno = EIO;
    if (n <= 0) return WriteOutcome::Short;
    if (WriteAllAt(to, {chunk.data(), static_cast<std::size_t>(n)}, out) == WriteOutcome::Short)
      return WriteOutcome::Short;
    in += n;
    out += n;
  }
  return WriteOutcome::Complete;
}

}  // namespace files
