// Loading: the whole regular file, checked against the entry that the
// enumeration listed, in one buffer.

#include "platform/FileStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/Failure.h"
#include "platform/SaveMark.h"
#include "platform/FileIo.h"
#include "platform/Folder.h"

namespace platform {

namespace {

// Reads into [data, data + size) until it is full or the file ends; the
// number of bytes read. A read error throws.
std::size_t ReadInto(int fd, char* data, std::size_t size, const std::string& displayPath) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(CannotOpenMessage(displayPath), "read");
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
  if (bytes.size() + first > capacity) throw Failure(MemoCapacityMessage(), Cause{"read", EFBIG});
  bytes.append(probe, first);
  if (first < sizeof probe) return;
  std::vector<char> chunk(64 * 1024);
  for (;;) {
    const std::size_t n = ReadInto(fd, chunk.data(), chunk.size(), displayPath);
    if (n == 0) return;
    if (bytes.size() + n > capacity) throw Failure(MemoCapacityMessage(), Cause{"read", EFBIG});
    bytes.append(chunk.data(), n);
    if (n < chunk.size()) return;
  }
}

// The buffer's room behind a file's bytes for the CR that the memo adds in
// front of each lone LF: text whose lines average four bytes or more gets
// its CR LF breaks where it was read, with no second copy of the file.
std::size_t RoomForLineBreaks(std::size_t size) { return size / 4; }

[[noreturn]] void OtherFile(const std::string& displayPath) {
  throw Failure(CannotOpenMessage(displayPath), Cause{"not the file that was listed", 0});
}

FileDescriptor OpenForLoad(const Folder& folder, const std::string& name, const std::string& displayPath,
                           const FileIdentity* expectedEntry) {
  int flags = O_RDONLY | O_NONBLOCK;
  if (expectedEntry) {
    // The name must still be the entry the enumeration saw before anything is opened.
    const auto entry = StatxAt(folder.Fd(), name);
    if (!entry) Fail(CannotOpenMessage(displayPath), "statx");
    if (!SameFile(IdentityOf(*entry), *expectedEntry)) OtherFile(displayPath);
    flags |= O_NOFOLLOW;
  }
  FileDescriptor fd = OpenAt(folder.Fd(), name, flags);
  if (!fd) Fail(CannotOpenMessage(displayPath), "openat");
  return fd;
}

}  // namespace

LoadedFile ReadWholeFile(const Folder& folder, const std::string& name, const std::string& displayPath,
                         std::size_t capacity, const FileIdentity* expectedEntry) {
  const FileDescriptor fd = OpenForLoad(folder, name, displayPath, expectedEntry);
  const auto st = StatxOf(fd.get());
  if (!st) Fail(CannotOpenMessage(displayPath), "statx");
  if (!S_ISREG(st->stx_mode)) throw Failure(CannotOpenMessage(displayPath), Cause{"not a regular file", 0});
  LoadedFile loaded{{}, IdentityOf(*st)};
  if (expectedEntry && !SameFile(loaded.identity, *expectedEntry)) OtherFile(displayPath);
  // Met through another of its names, a file whose save in place was cut
  // off has no copy beside this name: the file itself says so.
  if (st->stx_nlink > 1) RefuseMarkedFile(fd.get(), displayPath);
  const auto size = static_cast<std::size_t>(st->stx_size);
  if (size > capacity) throw Failure(MemoCapacityMessage(), Cause{"statx", EFBIG});
  loaded.bytes = MakeWholeFileBuffer(size, RoomForLineBreaks(size));
  const std::size_t got = ReadInto(fd.get(), loaded.bytes.data(), size, displayPath);
  if (got < size)
    loaded.bytes.resize(got);  // shrank since it was measured
  else
    ReadGrowth(fd.get(), loaded.bytes, capacity, displayPath);
  return loaded;
}

LoadedFile ReadWholeFile(const std::string& path, std::size_t capacity, const FileIdentity* expectedEntry) {
  const auto [folderPath, name] = SplitPath(path);
  const auto folder = Folder::Open(folderPath);
  if (!folder || name.empty()) Fail(CannotOpenMessage(path), "openat", folder ? EISDIR : errno);
  return ReadWholeFile(*folder, name, path, capacity, expectedEntry);
}

}  // namespace platform
