#include "platform/FileStream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "platform/Failure.h"

namespace platform {

bool operator==(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.mtime.tv_sec == b.mtime.tv_sec && a.mtime.tv_nsec == b.mtime.tv_nsec;
}

FileIdentity IdentityOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode;
}

std::string MakeWholeFileBuffer(std::size_t size) {
  constexpr std::uintptr_t kHugePage = 2u << 20;
  std::string buffer;
  buffer.reserve(size);
  const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data());
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // advice only
  buffer.resize(size);
  return buffer;
}

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

FileDescriptor OpenRetrying(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::open(path.c_str(), flags, mode);
  while (fd < 0 && errno == EINTR);
  return FileDescriptor(fd);
}

std::optional<struct stat> StatOf(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return st;
}

std::optional<struct stat> LstatOf(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

// ---- Loading ----------------------------------------------------------------

// Reads into [data, data + size) until it is full or the file ends; the
// number of bytes read. A read error throws.
std::size_t ReadInto(int fd, char* data, std::size_t size, const std::string& path) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Failure(CannotOpenMessage(path));
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// What the file gained after it was measured: read on, within capacity.
void ReadGrowth(int fd, std::string& bytes, std::size_t capacity, const std::string& path) {
  std::vector<char> chunk(64 * 1024);
  for (;;) {
    const std::size_t n = ReadInto(fd, chunk.data(), chunk.size(), path);
    if (n == 0) return;
    if (bytes.size() + n > capacity) throw Failure(MemoCapacityMessage());
    bytes.append(chunk.data(), n);
    if (n < chunk.size()) return;
  }
}

FileDescriptor OpenForLoad(const std::string& path, const FileIdentity* expectedEntry) {
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  if (expectedEntry) {
    // The path must name the entry the enumeration saw before anything is opened.
    const auto entry = LstatOf(path);
    if (!entry || !SameFile(IdentityOf(*entry), *expectedEntry)) throw Failure(CannotOpenMessage(path));
    flags |= O_NOFOLLOW;
  }
  FileDescriptor fd = OpenRetrying(path, flags);
  if (!fd) throw Failure(CannotOpenMessage(path));
  return fd;
}

}  // namespace

LoadedFile ReadWholeFile(const std::string& path, std::size_t capacity,
                         const FileIdentity* expectedEntry) {
  const FileDescriptor fd = OpenForLoad(path, expectedEntry);
  const auto st = StatOf(fd.get());
  if (!st || !S_ISREG(st->st_mode)) throw Failure(CannotOpenMessage(path));
  LoadedFile loaded{{}, IdentityOf(*st)};
  if (expectedEntry && !SameFile(loaded.identity, *expectedEntry)) throw Failure(CannotOpenMessage(path));
  const auto size = static_cast<std::size_t>(st->st_size);
  if (size > capacity) throw Failure(MemoCapacityMessage());
  loaded.bytes = MakeWholeFileBuffer(size);
  const std::size_t got = ReadInto(fd.get(), loaded.bytes.data(), size, path);
  if (got < size)
    loaded.bytes.resize(got);  // shrank since it was measured
  else
    ReadGrowth(fd.get(), loaded.bytes, capacity, path);
  return loaded;
}

namespace {

// ---- Saving -----------------------------------------------------------------

enum class WriteOutcome { Complete, Short };

// Writes all of bytes at offset; Short when the file system takes less
// (full disk, file-size limit, quota, I/O error).
WriteOutcome WriteAllAt(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return WriteOutcome::Short;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
  return WriteOutcome::Complete;
}

// The buffer's text comes in two pieces.
struct Content {
  std::string_view front;
  std::string_view back;
  off_t Size() const { return static_cast<off_t>(front.size() + back.size()); }
};

// Both pieces in one system call where the file system takes them whole.
WriteOutcome WriteContent(int fd, const Content& content) {
  iovec pieces[] = {{const_cast<char*>(content.front.data()), content.front.size()},
                    {const_cast<char*>(content.back.data()), content.back.size()}};
  ssize_t n;
  do {
    n = ::pwritev(fd, pieces, 2, 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return WriteOutcome::Short;
  // Whatever is left (a partial write) goes the long way.
  const auto written = static_cast<std::size_t>(n);
  if (written < content.front.size()) {
    if (WriteAllAt(fd, content.front.substr(written), static_cast<off_t>(written)) == WriteOutcome::Short)
      return WriteOutcome::Short;
    return WriteAllAt(fd, content.back, static_cast<off_t>(content.front.size()));
  }
  const std::size_t backDone = written - content.front.size();
  return WriteAllAt(fd, content.back.substr(backDone), static_cast<off_t>(written));
}

// Copies the first length bytes of from to the start of to, in the kernel
// where it can. Short when fewer arrive.
WriteOutcome CopyBytes(int from, int to, off_t length) {
  off_t in = 0, out = 0;
  while (in < length) {
    const ssize_t n = ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(length - in), 0);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) break;
    return WriteOutcome::Short;
  }
  std::vector<char> chunk(1 << 20);
  while (in < length) {  // plain copy where the kernel would not
    const ssize_t n = ::pread(from, chunk.data(), std::min<std::size_t>(chunk.size(), length - in), in);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return WriteOutcome::Short;
    if (WriteAllAt(to, {chunk.data(), static_cast<std::size_t>(n)}, out) == WriteOutcome::Short)
      return WriteOutcome::Short;
    in += n;
    out += n;
  }
  return WriteOutcome::Complete;
}

// A temporary file beside the target, removed when it goes out of scope
// unless it has been renamed into place.
class TempFile {
 public:
  static std::optional<TempFile> CreateBeside(const std::string& target, int access, mode_t mode);
  TempFile(TempFile&& other) noexcept
      : fd_(std::move(other.fd_)), path_(std::exchange(other.path_, std::string())) {}
  TempFile& operator=(TempFile&&) = delete;
  ~TempFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }
  // The file stays: renamed into place, or the last copy of something.
  void Keep() { path_.clear(); }

 private:
  TempFile(FileDescriptor fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}
  FileDescriptor fd_;
  std::string path_;
};

std::string RandomSuffix() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 noise{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kLetters[pick(noise)];
  return suffix;
}

// ".<name>.numoria-XXXXXX" in the target's folder, the name cut so the whole
// stays within the file system's limit on a name.
std::string TempPathBeside(const std::string& target) {
  const auto slash = target.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string name = target.substr(nameStart, 200);
  return target.substr(0, nameStart) + "." + name + ".numoria-" + RandomSuffix();
}

std::optional<TempFile> TempFile::CreateBeside(const std::string& target, int access, mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = TempPathBeside(target);
    FileDescriptor fd = OpenRetrying(path, O_CREAT | O_EXCL | O_CLOEXEC | access, mode);
    if (fd) return TempFile(std::move(fd), std::move(path));
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

[[noreturn]] void CannotCreate(const std::string& path) { throw Failure(CannotCreateMessage(path)); }
[[noreturn]] void WriteError() { throw Failure(StreamWriteErrorMessage()); }

// The file as it is before the save; nullopt when there is none yet.
// Refuses what may not be written: not a regular file, no write bit at all
// (even for root), no right to write it, or changed since it was loaded.
std::optional<struct stat> CheckWritable(const std::string& path, const FileIdentity* loaded) {
  const auto st = LstatOf(path);
  if (!st) {
    if (errno == ENOENT && !loaded) return std::nullopt;
    CannotCreate(path);
  }
  if (!S_ISREG(st->st_mode)) CannotCreate(path);
  if ((st->st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) CannotCreate(path);
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) CannotCreate(path);
  if (loaded && !(IdentityOf(*st) == *loaded)) CannotCreate(path);
  return st;
}

// Still the file that was checked, in the same state.
bool Unchanged(const struct stat& now, const struct stat& checked) {
  return IdentityOf(now) == IdentityOf(checked);
}

enum class Ownership { Given, CannotGive };

Ownership GiveOwner(int fd, const struct stat& old) {
  const auto st = StatOf(fd);
  if (st && st->st_uid == old.st_uid && st->st_gid == old.st_gid) return Ownership::Given;
  return ::fchown(fd, old.st_uid, old.st_gid) == 0 ? Ownership::Given : Ownership::CannotGive;
}

// The new content goes to a new file that replaces the old one by rename.
// nullopt when the old file's owner cannot be given to the new one.
std::optional<FileIdentity> SaveByRename(const std::string& path, const Content& content,
                                         const std::optional<struct stat>& old) {
  auto temp = TempFile::CreateBeside(path, O_WRONLY, old ? 0600 : 0666);
  if (!temp) CannotCreate(path);
  if (old && GiveOwner(temp->fd(), *old) == Ownership::CannotGive) return std::nullopt;
  if (WriteContent(temp->fd(), content) == WriteOutcome::Short) WriteError();
  // After fchown, which may clear set-id bits.
  if (old && ::fchmod(temp->fd(), old->st_mode & 07777) != 0) CannotCreate(path);
  if (old) {
    const auto now = LstatOf(path);  // changed while we wrote?
    if (!now || !Unchanged(*now, *old)) CannotCreate(path);
  }
  const auto written = StatOf(temp->fd());
  if (!written) CannotCreate(path);
  const unsigned flags = old ? 0 : RENAME_NOREPLACE;
  if (::renameat2(AT_FDCWD, temp->path().c_str(), AT_FDCWD, path.c_str(), flags) != 0) CannotCreate(path);
  temp->Keep();
  return IdentityOf(*written);
}

// Opens the file at path for the in-place save, insisting on the file checked.
FileDescriptor OpenChecked(const std::string& path, int access, const struct stat& old) {
  FileDescriptor fd = OpenRetrying(path, access | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (!fd) CannotCreate(path);
  const auto st = StatOf(fd.get());
  if (!st || !Unchanged(*st, old)) CannotCreate(path);
  return fd;
}

// Puts the backup's bytes back. False when even that fails.
bool Restore(int file, int backup, off_t oldSize) {
  return CopyBytes(backup, file, oldSize) == WriteOutcome::Complete && ::ftruncate(file, oldSize) == 0;
}

// Writes over the old file itself, keeping its inode, links and owner.
// A copy of the old content beside it restores the file if the write fails.
FileIdentity SaveInPlace(const std::string& path, const Content& content, const struct stat& old) {
  auto backup = TempFile::CreateBeside(path, O_RDWR, 0600);
  if (!backup) CannotCreate(path);
  {
    const FileDescriptor original = OpenChecked(path, O_RDONLY, old);
    if (CopyBytes(original.get(), backup->fd(), old.st_size) == WriteOutcome::Short) WriteError();
  }
  const FileDescriptor file = OpenChecked(path, O_WRONLY, old);
  if (WriteContent(file.get(), content) == WriteOutcome::Short || ::ftruncate(file.get(), content.Size()) != 0) {
    // Should even that fail, the backup is the only copy of the old content left.
    if (!Restore(file.get(), backup->fd(), old.st_size)) backup->Keep();
    WriteError();
  }
  const auto written = StatOf(file.get());
  if (!written) CannotCreate(path);
  return IdentityOf(*written);
}

}  // namespace

bool MayBeWritten(const std::string& path) {
  try {
    return CheckWritable(path, nullptr).has_value();
  } catch (const Failure&) {
    return false;
  }
}

FileIdentity SaveFileSafely(const std::string& path, std::string_view front, std::string_view back,
                            const FileIdentity* loaded) {
  const Content content{front, back};
  const auto old = CheckWritable(path, loaded);
  // A rename would cut the other hard links off from the new content.
  if (old && old->st_nlink > 1) return SaveInPlace(path, content, *old);
  if (auto saved = SaveByRename(path, content, old)) return *saved;
  return SaveInPlace(path, content, *old);
}

}  // namespace platform
