// Loading: the whole regular file, checked against the entry that the
// enumeration listed, in one buffer.

#include "files/FileStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "base/Failure.h"
#include "files/FileIo.h"
#include "files/Folder.h"
#include "files/SaveMark.h"
#include "text/CodePage.h"

using namespace base;
using namespace text;

namespace files {

namespace {

// The message names no file: the cause names the one refused.
[[noreturn]] void OverCapacity(const std::string& displayPath, const char* call) {
  throw Failure(FailureKind::OverCapacity, MemoCapacityMessage(), Cause{call, EFBIG, displayPath});
}

// Reads into [data, data + size) until it is full or the file ends; the
// number of bytes read. A read error throws.
std::size_t ReadInto(int fd, char* data, std::size_t size, const std::string& displayPath) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = Retrying([&] { return ::read(fd, data + done, size - done); });
    if (n < 0) Fail(FailureKind::CannotOpen, CannotOpenMessage(displayPath), "read");
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// What the file gained after it was measured: read on, within capacity.
void ReadGrowth(int fd, std::string& bytes, std::size_t capacity, const std::string& displayPath) {
  // Almost every file has not grown: that read finds the end, and costs no
  // buffer to be cleared.
  char probe[512];
  const std::size_t first = ReadInto(fd, probe, sizeof probe, displayPath);
  if (first == 0) return;
  if (bytes.size() + first > capacity) OverCapacity(displayPath, "read");
  bytes.append(probe, first);
  if (first < sizeof probe) return;
  std::vector<char> chunk(64 * 1024);
  for (;;) {
    const std::size_t n = ReadInto(fd, chunk.data(), chunk.size(), displayPath);
    if (n == 0) return;
    if (bytes.size() + n > capacity) OverCapacity(displayPath, "read");
    bytes.append(chunk.data(), n);
    if (n < chunk.size()) return;
  }
}

[[noreturn]] void OtherFile(const std::string& displayPath) {
  throw Failure(FailureKind::CannotOpen, CannotOpenMessage(displayPath), Cause{"not the file that was listed", 0});
}

// The name must still be the entry the enumeration saw before anything is opened.
void CheckNamedEntry(const Folder& folder, const std::string& name, const std::string& displayPath,
                     const FileIdentity& expectedEntry) {
  const auto entry = StatxAt(folder.Fd(), name);
  if (!entry) Fail(FailureKind::CannotOpen, CannotOpenMessage(displayPath), "statx");
  if (!SameFile(IdentityOf(*entry), expectedEntry)) OtherFile(displayPath);
}

FileDescriptor OpenForLoad(const Folder& folder, const std::string& name, const std::string& displayPath,
                           const FileIdentity* expectedEntry) {
  int flags = O_RDONLY | O_NONBLOCK;
  if (expectedEntry) {
    CheckNamedEntry(folder, name, displayPath, *expectedEntry);
    flags |= O_NOFOLLOW;
  }
  FileDescriptor fd = OpenAt(folder.Fd(), name, flags);
  if (!fd) Fail(FailureKind::CannotOpen, CannotOpenMessage(displayPath), "openat");
  return fd;
}

// The open file's state, once it proves to be a regular file, the entry
// listed and within capacity.
FileIdentity CheckOpened(int fd, const std::string& displayPath, std::size_t capacity,
                         const FileIdentity* expectedEntry, std::optional<struct statx> st = std::nullopt) {
  if (!st) st = StatxOf(fd);
  if (!st) Fail(FailureKind::CannotOpen, CannotOpenMessage(displayPath), "statx");
  if (!S_ISREG(st->stx_mode)) throw Failure(FailureKind::CannotOpen, CannotOpenMessage(displayPath), Cause{"not a regular file", 0});
  const FileIdentity identity = IdentityOf(*st);
  if (expectedEntry && !SameFile(identity, *expectedEntry)) OtherFile(displayPath);
  // Met through another of its names, a file whose save in place was cut
  // off has no copy beside this name: the file itself says so.
  if (st->stx_nlink > 1) RefuseMarkedFile(fd, displayPath);
  if (static_cast<std::uint64_t>(st->stx_size) > capacity) OverCapacity(displayPath, "statx");
  return identity;
}

// The content of the open file, read from where it stands, measured at size.
std::string ReadOpened(int fd, std::size_t size, std::size_t capacity, const std::string& displayPath) {
  std::string bytes = MakeWholeFileBuffer(size, RoomForLineBreaks(size));
  const std::size_t got = ReadInto(fd, bytes.data(), size, displayPath);
  if (got < size)
    bytes.resize(got);  // shrank since it was measured
  else
    ReadGrowth(fd, bytes, capacity, displayPath);
  return bytes;
}

}  // namespace

FileBytes ReadWholeFile(const Folder& folder, const std::string& name, const std::string& displayPath,
                        std::size_t capacity, const FileIdentity* expectedEntry) {
  FileDescriptor fd = OpenForLoad(folder, name, displayPath, expectedEntry);
  FileBytes loaded{{}, CheckOpened(fd.get(), displayPath, capacity, expectedEntry), FileDescriptor()};
  loaded.bytes = ReadOpened(fd.get(), static_cast<std::size_t>(loaded.identity.size), capacity, displayPath);
  loaded.file = std::move(fd);
  return loaded;
}

FileBytesView ReadWholeFileInto(LoadScratch& scratch, const Folder& folder, const std::string& name,
                                const std::string& displayPath, std::size_t capacity,
                                const FileIdentity& expectedEntry) {
  FileDescriptor fd = OpenForLoad(folder, name, displayPath, &expectedEntry);
  const FileIdentity identity = CheckOpened(fd.get(), displayPath, capacity, &expectedEntry);
  const auto size = static_cast<std::size_t>(identity.size);
  base::GrowDiscarding(scratch, size);
  const std::size_t got = ReadInto(fd.get(), scratch.data(), size, displayPath);
  if (got < size) return {{scratch.data(), got}, identity};  // shrank since it was measured
  char probe[512];
  const std::size_t more = ReadInto(fd.get(), probe, sizeof probe, displayPath);
  if (more == 0) return {{scratch.data(), size}, identity};
  // Grown since it was measured: read on as a load does.
  if (size + more > capacity) OverCapacity(displayPath, "read");
  std::string bytes(scratch.data(), size);
  bytes.append(probe, more);
  if (more == sizeof probe) ReadGrowth(fd.get(), bytes, capacity, displayPath);
  scratch.assign(bytes.begin(), bytes.end());
  return {{scratch.data(), scratch.size()}, identity};
}

PreparedFile ReadWholeFile(const Folder& folder, const std::string& name, const std::string& displayPath,
                           std::size_t capacity, const FileIdentity& expectedEntry, EarlyRead early,
                           TextReading reading) {
  if (early.reading == reading && !early.passedOver) {
    if (const auto now = StillAsReadAhead(folder, name, displayPath, capacity, expectedEntry, early))
      return {std::move(early.text), *now, std::move(early.fd)};
  }
  // Another file under the name now, or changed since it was read ahead:
  // loaded anew, as if nothing had been read.
  FileBytes file = ReadWholeFile(folder, name, displayPath, capacity, &expectedEntry);
  return {PrepareText(std::move(file.bytes), reading), file.identity, std::move(file.file)};
}

namespace {

// The same checks for a file that the read-ahead only searched and closed
// again: the name still holds the file it read, unchanged since. A file
// with other names is looked at by a load, which opens it.
std::optional<FileIdentity> StillNamedAsRead(const Folder& folder, const std::string& name,
                                             const std::string& displayPath, std::size_t capacity,
                                             const FileIdentity& expectedEntry, const EarlyRead& early) {
  const auto st = StatxAt(folder.Fd(), name);
  if (!st) Fail(FailureKind::CannotOpen, CannotOpenMessage(displayPath), "statx");
  if (!SameFile(IdentityOf(*st), expectedEntry)) OtherFile(displayPath);
  if (!S_ISREG(st->stx_mode) || st->stx_nlink > 1) return std::nullopt;
  const FileIdentity now = CheckOpened(-1, displayPath, capacity, &expectedEntry, st);
  if (!StillAsRead(early.opened, early.readStart, now)) return std::nullopt;
  return now;
}

}  // namespace

std::optional<FileIdentity> StillAsReadAhead(const Folder& folder, const std::string& name,
                                             const std::string& displayPath, std::size_t capacity,
                                             const FileIdentity& expectedEntry, const EarlyRead& early) {
  if (!early.fd) return StillNamedAsRead(folder, name, displayPath, capacity, expectedEntry, early);
  const auto st = StatxOf(early.fd.get());
  if (!st || !SameFile(IdentityOf(*st), expectedEntry)) return std::nullopt;
  // The checks of a load, with the file that the read-ahead opened: the
  // name still holds the entry listed, and that is the file open.
  CheckNamedEntry(folder, name, displayPath, expectedEntry);
  const FileIdentity now = CheckOpened(early.fd.get(), displayPath, capacity, &expectedEntry, st);
  if (!StillAsRead(early.opened, early.readStart, now)) return std::nullopt;
  return now;
}

FileBytes ReadWholeFile(const std::string& path, std::size_t capacity, const FileIdentity* expectedEntry) {
  const auto [folderPath, name] = SplitPath(path);
  const auto folder = Folder::Open(folderPath);
  if (!folder || name.empty()) Fail(FailureKind::CannotOpen, CannotOpenMessage(path), "openat", folder ? EISDIR : errno);
  return ReadWholeFile(*folder, name, path, capacity, expectedEntry);
}

}  // namespace files
