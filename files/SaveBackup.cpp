#include "files/SaveBackup.h"
#include "files/SaveMark.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <vector>

#include "base/Checksum.h"
#include "base/LittleEndian.h"
#include "files/FileIdentity.h"
#include "files/FileIo.h"
#include "files/Folder.h"
#include "files/SaveNames.h"

using namespace base;

namespace files {
namespace {

// The header begins with a magic, written last, so a copy without it was
// never complete and the file was never touched: "numoria backup", the
// version byte, "\n".
constexpr std::string_view kMagicStem = "numoria backup";
constexpr std::size_t kMagicSize = kMagicStem.size() + 2;
constexpr std::uint64_t kMaxHeader = std::uint64_t{64} << 20;
constexpr std::size_t kChunk = std::size_t{1} << 20;

enum class HeaderVersion : char {
  // Older builds: numbers in the writing machine's order, the name's size
  // among the numbers and its bytes after them. Still read: such a copy may
  // lie beside a user's file.
  MachineOrder = '1',
  // base/LittleEndian's encoding, the name length-prefixed.
  LittleEndian = '2',
};
constexpr HeaderVersion kWrittenVersion = HeaderVersion::LittleEndian;

std::string MagicOf(HeaderVersion version) {
  return std::string(kMagicStem) + static_cast<char>(version) + '\n';
}

std::optional<HeaderVersion> VersionIn(std::string_view magic) {
  if (!magic.starts_with(kMagicStem) || magic.size() != kMagicSize || magic.back() != '\n') return std::nullopt;
  switch (const auto version = static_cast<HeaderVersion>(magic[kMagicStem.size()])) {
    case HeaderVersion::MachineOrder:
    case HeaderVersion::LittleEndian: return version;
  }
  return std::nullopt;
}

struct BackupRecord {
  std::string name;
  std::uint64_t device = 0, inode = 0;
  std::uint64_t oldSize = 0, oldChecksum = 0;
  std::uint64_t newSize = 0, newChecksum = 0;
  std::vector<std::uint64_t> newBlocks;
};

// The header: magic (zeros until the copy is complete), the header's size,
// the fields, and a checksum of all after the magic.
std::string EncodeHeader(const BackupRecord& r) {
  LittleEndianWriter body;
  body.Bytes(r.name).U64(r.device).U64(r.inode).U64(r.oldSize).U64(r.oldChecksum).U64(r.newSize);
  body.U64(r.newChecksum).U64(r.newBlocks.size());
  for (const std::uint64_t block : r.newBlocks) body.U64(block);
  const std::uint64_t size = kMagicSize + sizeof(std::uint64_t) + body.Written().size() + sizeof(std::uint64_t);
  LittleEndianWriter header;
  header.Raw(std::string(kMagicSize, '\0')).U64(size).Raw(body.Written());
  const std::uint64_t checksum = ChecksumOf(std::string_view(header.Written()).substr(kMagicSize));
  return header.U64(checksum).Release();
}

// Reads a header of the given version.
class HeaderReader {
 public:
  HeaderReader(std::string_view bytes, HeaderVersion version) : in_(bytes), version_(version) {}
  std::uint64_t U64() {
    const std::uint64_t value = in_.U64();
    if (version_ == HeaderVersion::MachineOrder && std::endian::native == std::endian::big)
      return __builtin_bswap64(value);
    return value;
  }
  std::string Bytes() { return in_.Bytes(); }
  std::string_view Raw(std::uint64_t size) { return in_.Raw(size); }
  bool ok() const { return in_.ok(); }
  // Whether exactly `count` numbers are left.
  bool NumbersLeft(std::uint64_t count) const { return in_.Remaining() / sizeof(std::uint64_t) == count; }
  bool empty() const { return in_.empty(); }

 private:
  LittleEndianReader in_;
  HeaderVersion version_;
};

bool DecodeFields(std::string_view body, HeaderVersion version, BackupRecord& r) {
  HeaderReader in(body, version);
  std::uint64_t nameSize = 0;
  if (version == HeaderVersion::LittleEndian)
    r.name = in.Bytes();
  else
    nameSize = in.U64();
  r.device = in.U64();
  r.inode = in.U64();
  r.oldSize = in.U64();
  r.oldChecksum = in.U64();
  r.newSize = in.U64();
  r.newChecksum = in.U64();
  const std::uint64_t blockCount = in.U64();
  if (version == HeaderVersion::MachineOrder) r.name = in.Raw(nameSize);
  if (!in.ok() || blockCount != (r.newSize + kChecksumBlock - 1) / kChecksumBlock || !in.NumbersLeft(blockCount))
    return false;
  r.newBlocks.resize(blockCount);
  for (std::uint64_t& block : r.newBlocks) block = in.U64();
  return in.ok() && in.empty();
}

enum class HeaderState { Valid, NeverCompleted, Unreadable };

HeaderState ReadHeader(int fd, BackupRecord& record, std::uint64_t& headerSize) {
  char start[kMagicSize + sizeof(std::uint64_t)];
  const ssize_t got = ReadFullyAt(fd, start, sizeof start, 0);
  if (got < 0) return HeaderState::Unreadable;
  const std::size_t magicBytes = std::min<std::size_t>(static_cast<std::size_t>(got), kMagicSize);
  if (std::all_of(start, start + magicBytes, [](char c) { return c == '\0'; })) return HeaderState::NeverCompleted;
  if (static_cast<std::size_t>(got) < sizeof start) return HeaderState::Unreadable;
  const auto version = VersionIn(std::string_view(start, kMagicSize));
  if (!version) return HeaderState::Unreadable;
  headerSize = HeaderReader(std::string_view(start + kMagicSize, sizeof(std::uint64_t)), *version).U64();
  if (headerSize < sizeof start + sizeof(std::uint64_t) || headerSize > kMaxHeader) return HeaderState::Unreadable;
  std::string header(headerSize, '\0');
  if (ReadFullyAt(fd, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()))
    return HeaderState::Unreadable;
  const std::string_view checked = std::string_view(header).substr(kMagicSize, headerSize - kMagicSize - 8);
  const std::uint64_t stored = HeaderReader(std::string_view(header).substr(headerSize - 8), *version).U64();
  if (ChecksumOf(checked) != stored) return HeaderState::Unreadable;
  return DecodeFields(checked.substr(sizeof(std::uint64_t)), *version, record) ? HeaderState::Valid
                                                                                : HeaderState::Unreadable;
}

// Reads [from, from + length) of fd in chunks; onChunk(bytes, offset).
// False when the file ends early or a read fails.
template <class OnChunk>
bool ReadRange(int fd, off_t from, off_t length, OnChunk onChunk) {
  std::vector<char> chunk(kChunk);
  for (off_t done = 0; done < length;) {
    const std::size_t want = std::min<std::size_t>(chunk.size(), static_cast<std::size_t>(length - done));
    if (ReadFullyAt(fd, chunk.data(), want, from + done) != static_cast<ssize_t>(want)) return false;
    if (!onChunk(std::string_view(chunk.data(), want), done)) return false;
    done += static_cast<off_t>(want);
  }
  return true;
}

// Copies the old content into the copy after its header, with its checksum.
std::optional<std::uint64_t> CopyOldContent(int old, off_t size, int copy, off_t at) {
  Checksum sum;
  const bool copied = ReadRange(old, 0, size, [&](std::string_view bytes, off_t offset) {
    sum.Add(bytes);
    return WriteAllAt(copy, bytes, at + offset) == WriteOutcome::Complete;
  });
  if (!copied) return std::nullopt;
  return sum.Value();
}

// A failure of the copy: the cause names it, the message the file saved or none.
[[noreturn]] void BackupFailure(FailureKind kind, const std::string& message, const std::string& copyPath,
                                const char* call, int error = errno) {
  throw Failure(kind, message, Cause{call, error, copyPath});
}
[[noreturn]] void BackupWriteError(const std::string& copyPath, const char* call, int error = errno) {
  BackupFailure(FailureKind::WriteError, StreamWriteErrorMessage(), copyPath, call, error);
}

}  // namespace

SaveBackup::SaveBackup(int folder, std::string name, std::string displayPath, FileDescriptor held, off_t contentAt,
                       off_t oldSize)
    : folder_(folder), name_(std::move(name)), displayPath_(std::move(displayPath)), held_(std::move(held)),
      contentAt_(contentAt), oldSize_(oldSize) {}

SaveBackup::SaveBackup(SaveBackup&& other) noexcept
    : folder_(other.folder_), name_(std::move(other.name_)), displayPath_(std::move(other.displayPath_)),
      held_(std::move(other.held_)), contentAt_(other.contentAt_), oldSize_(other.oldSize_), keep_(other.keep_) {
  other.keep_ = true;
}

SaveBackup::~SaveBackup() {
  // Removed while still locked, so no other instance ever finds it unlocked.
  if (!keep_ && held_) ::unlinkat(folder_, name_.c_str(), 0);
}

bool SaveBackup::RestoreInto(int file) const {
  return CopyBytes(held_.get(), contentAt_, file, oldSize_) == WriteOutcome::Complete &&
         ::ftruncate(file, oldSize_) == 0;
}

SaveBackup SaveBackup::Create(const Folder& folder, const std::string& name, const std::string& displayPath, int old,
                              const struct statx& oldStatus, off_t newSize, const ContentChecksums& newSums) {
  const std::string backupName = BackupNameFor(name);
  const std::string backupPath = BesidePath(displayPath, backupName);
  FileDescriptor writer = CreateLocked(folder.Fd(), backupName, O_RDWR, 0600);
  if (!writer) BackupFailure(FailureKind::CannotCreate, CannotCreateMessage(displayPath), backupPath, "openat");
  FileDescriptor held = Duplicate(writer.get());  // keeps the lock once the writer is closed
  if (!held) {
    const int error = errno;
    ::unlinkat(folder.Fd(), backupName.c_str(), 0);
    Fail(FailureKind::CannotCreate, CannotCreateMessage(displayPath), "dup", error);
  }
  const auto size = static_cast<off_t>(oldStatus.stx_size);
  BackupRecord record{name, IdentityOf(oldStatus).device, oldStatus.stx_ino, static_cast<std::uint64_t>(size), 0,
                      static_cast<std::uint64_t>(newSize), newSums.whole, newSums.blocks};
  // The header's size does not depend on the old checksum, which is only
  // known once the content is copied.
  const off_t contentAt = static_cast<off_t>(EncodeHeader(record).size());
  SaveBackup backup(folder.Fd(), backupName, backupPath, std::move(held), contentAt, size);
  const auto oldSum = CopyOldContent(old, size, writer.get(), contentAt);
  if (!oldSum) BackupWriteError(backupPath, "write");
  record.oldChecksum = *oldSum;
  const std::string header = EncodeHeader(record);
  if (WriteAllAt(writer.get(), header, 0) == WriteOutcome::Short) BackupWriteError(backupPath, "pwrite");
  if (WriteAllAt(writer.get(), MagicOf(kWrittenVersion), 0) == WriteOutcome::Short) BackupWriteError(backupPath, "pwrite");
  if (!writer.CloseChecked()) BackupWriteError(backupPath, "close");
  return backup;
}

// ---- Recovery -----------------------------------------------------------------

namespace {

// Whether the file is what a save in place that was cut off leaves: new
// content in whole 4 KiB blocks (or up to its end), then the old rest. The
// save's write calls end on block boundaries and a kill stops a write only
// between pages, so a kill at any moment leaves no other file.
bool ProvablyInterrupted(int file, off_t fileSize, int copy, off_t contentAt, const BackupRecord& r) {
  const auto newSize = static_cast<off_t>(r.newSize);
  const auto oldSize = static_cast<off_t>(r.oldSize);
  // How far the file holds new blocks, block by block.
  off_t newUpTo = 0;
  ReadRange(file, 0, std::min(fileSize, newSize), [&](std::string_view bytes, off_t offset) {
    for (std::size_t at = 0; at < bytes.size(); at += kChecksumBlock) {
      const std::string_view block = bytes.substr(at, kChecksumBlock);
      const auto index = static_cast<std::size_t>((offset + static_cast<off_t>(at)) / kChecksumBlock);
      if (BlockChecksum(block) != r.newBlocks[index]) return false;
      newUpTo += static_cast<off_t>(block.size());
    }
    return true;
  });
  if (newUpTo == fileSize && (fileSize == newSize || fileSize >= oldSize)) return true;
  if (fileSize != oldSize) return false;
  // The rest must be the old content, byte for byte.
  std::vector<char> old(kChunk);
  return ReadRange(file, newUpTo, fileSize - newUpTo, [&](std::string_view bytes, off_t offset) {
    const off_t at = contentAt + newUpTo + offset;
    return ReadFullyAt(copy, old.data(), bytes.size(), at) == static_cast<ssize_t>(bytes.size()) &&
           std::memcmp(old.data(), bytes.data(), bytes.size()) == 0;
  });
}

// The copy's old content is whole and as its header says.
bool OldContentIntact(int copy, off_t contentAt, const BackupRecord& r) {
  const auto copyStatus = StatxOf(copy);
  if (!copyStatus || copyStatus->stx_size != contentAt + r.oldSize) return false;
  Checksum sum;
  const bool read = ReadRange(copy, contentAt, static_cast<off_t>(r.oldSize), [&](std::string_view bytes, off_t) {
    sum.Add(bytes);
    return true;
  });
  return read && sum.Value() == r.oldChecksum;
}

// Opens a leftover and locks it; an invalid descriptor when it is gone.
FileDescriptor OpenLeftover(int folder, const std::string& leftover, const std::string& displayPath,
                            const std::string& refusal) {
  FileDescriptor fd = OpenAt(folder, leftover, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (!fd) {
    if (errno == ENOENT) return fd;
    Fail(FailureKind::InterruptedSave, refusal, "openat");
  }
  if (!TryLock(fd.get())) {
    if (errno == EWOULDBLOCK) Fail(FailureKind::SavedElsewhere, SavedElsewhereMessage(displayPath), "flock");
    Fail(FailureKind::InterruptedSave, refusal, "flock");
  }
  // Removed by its own save between the open and the lock.
  if (!StillNamed(folder, leftover, fd.get())) return FileDescriptor();
  return fd;
}

void RemoveLeftover(int folder, const std::string& leftover, const std::string& refusal) {
  if (::unlinkat(folder, leftover.c_str(), 0) != 0 && errno != ENOENT) Fail(FailureKind::InterruptedSave, refusal, "unlinkat");
}

void RecoverNewFile(const Folder& folder, const std::string& name, const std::string& displayPath,
                    const LeftoverKeeper& keeper) {
  const std::string leftover = NewFileNameFor(name);
  const std::string refusal = InterruptedNewFileMessage(displayPath, BesidePath(displayPath, leftover));
  const FileDescriptor fd = OpenLeftover(folder.Fd(), leftover, displayPath, refusal);
  if (!fd || (keeper && keeper(folder.Fd(), leftover, fd.get(), name))) return;
  RemoveLeftover(folder.Fd(), leftover, refusal);
}

void Restore(const Folder& folder, const std::string& name, int copy, off_t contentAt, const BackupRecord& r,
             const std::string& refusal, const std::string& restoreFailure) {
  FileDescriptor file = OpenAt(folder.Fd(), name, O_RDWR | O_NOFOLLOW | O_NONBLOCK);
  if (!file) Fail(FailureKind::InterruptedSave, refusal, "openat");
  const auto status = StatxOf(file.get());
  if (!status) Fail(FailureKind::InterruptedSave, refusal, "statx");
  // The copy belongs to this very file, and the file is what the dead save left.
  if (!S_ISREG(status->stx_mode) || status->stx_ino != r.inode ||
      IdentityOf(*status).device != static_cast<dev_t>(r.device) ||
      !ProvablyInterrupted(file.get(), static_cast<off_t>(status->stx_size), copy, contentAt, r))
    throw Failure(FailureKind::InterruptedSave, refusal, Cause{"the copy does not prove what the file is", 0});
  if (CopyBytes(copy, contentAt, file.get(), static_cast<off_t>(r.oldSize)) == WriteOutcome::Short)
    Fail(FailureKind::InterruptedSave, restoreFailure, "copy_file_range");
  if (::ftruncate(file.get(), static_cast<off_t>(r.oldSize)) != 0) Fail(FailureKind::InterruptedSave, restoreFailure, "ftruncate");
  UnmarkSaveInPlace(file.get());
  if (!file.CloseChecked()) Fail(FailureKind::InterruptedSave, restoreFailure, "close");
}

void RecoverBackup(const Folder& folder, const std::string& name, const std::string& displayPath) {
  const std::string leftover = BackupNameFor(name);
  const std::string backupPath = BesidePath(displayPath, leftover);
  const std::string refusal = InterruptedSaveMessage(displayPath, backupPath);
  const FileDescriptor copy = OpenLeftover(folder.Fd(), leftover, displayPath, refusal);
  if (!copy) return;
  BackupRecord record;
  std::uint64_t contentAt = 0;
  switch (ReadHeader(copy.get(), record, contentAt)) {
    case HeaderState::NeverCompleted: return RemoveLeftover(folder.Fd(), leftover, refusal);
    case HeaderState::Unreadable: throw Failure(FailureKind::InterruptedSave, refusal, Cause{"the copy's header is not readable", 0});
    case HeaderState::Valid: break;
  }
  if (record.name != name || !OldContentIntact(copy.get(), static_cast<off_t>(contentAt), record))
    throw Failure(FailureKind::InterruptedSave, refusal, Cause{"the copy belongs to another file or is damaged", 0});
  Restore(folder, name, copy.get(), static_cast<off_t>(contentAt), record, refusal,
          CannotRestoreMessage(displayPath, backupPath));
  RemoveLeftover(folder.Fd(), leftover, refusal);
}

}  // namespace

void RecoverLeftovers(const Folder& folder, const std::string& name, const std::string& displayPath,
                      const LeftoverKeeper& keeper) {
  RecoverNewFile(folder, name, displayPath, keeper);
  RecoverBackup(folder, name, displayPath);
}

}  // namespace files
