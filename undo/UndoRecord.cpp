// The undo record on disk: the lock, one folder per run with its log and
// the old contents, and the limits on what is kept.

#include "undo/UndoRecord.h"

#include "base/Checksum.h"
#include "base/Failure.h"
#include "files/FileIo.h"
#include "files/SaveSteps.h"
#include "undo/RecordSweeper.h"
#include "undo/StateFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <tuple>

using namespace base;
using namespace files;

using base::CannotCreateMessage;
using base::Failure;
using base::FailureKind;
using files::ForEachEntry;
using files::kFolderNoLink;
using files::MakeFolderAt;
using files::OpenAt;
using files::ReadAll;
using files::Retrying;
using files::WriteAll;
using files::WriteOutcome;

namespace undo {

namespace {

constexpr std::size_t kKeptRuns = 10;
constexpr std::uint64_t kKeptBytes = std::uint64_t{1} << 30;
constexpr const char* kSizeName = "size";

// ---- Runs ----

std::string RunName(std::uint64_t sequence) { return std::to_string(sequence); }

std::optional<std::uint64_t> SequenceOf(std::string_view name) {
  std::uint64_t value = 0;
  if (name.empty() || name.front() == '0') return std::nullopt;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
  if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
  return value;
}


// The recorded runs, oldest first.
std::vector<std::uint64_t> Sequences(int runsFd) {
  std::vector<std::uint64_t> sequences;
  ForEachEntry(runsFd, [&](const std::string& name) {
    if (const auto sequence = SequenceOf(name)) sequences.push_back(*sequence);
  });
  std::sort(sequences.begin(), sequences.end());
  return sequences;
}


// A size file's number; nullopt when it is damaged (not only digits, or
// too large).
std::optional<std::uint64_t> SizeIn(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The size a run wrote down when it ended; else what its files hold.
std::uint64_t RunSize(int runsFd, const std::string& name) {
  // Non-blocking: a FIFO in its place is not waited on.
  const base::FileDescriptor size =
      OpenAt(runsFd, name + "/" + kSizeName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (const auto text = size ? ReadAll(size.get()) : std::nullopt)
    if (const auto written = SizeIn(*text)) return *written;
  return TreeSize(runsFd, name);
}

// The limits, in one place: how many of the `count` runs before the newest
// (sizeOf(0) the next newest) fit beside a newest run of `newestBytes`.
// Each size is asked for only while the runs before it still fit.
template <class SizeOf>
std::size_t EarlierRunsThatFit(std::uint64_t newestBytes, std::size_t count, SizeOf sizeOf) {
  std::size_t fitting = 0;
  std::uint64_t bytes = newestBytes;
  while (fitting < count && fitting + 1 < kKeptRuns) {
    const std::uint64_t size = sizeOf(fitting);
    if (bytes + size > kKeptBytes) break;
    ++fitting;
    bytes += size;
  }
  return fitting;
}

// The entries a save began and never marked done, where the log says what
// that save was to write.
std::vector<RecordedFile> PendingWithNewContent(const LogContents& contents) {
  std::vector<RecordedFile> pending;
  for (const RecordedFile& file : contents.pending)
    if (file.newContentKnown) pending.push_back(file);
  return pending;
}

// Whether the entry's file lies in the folder of that device and inode.
bool InFolder(const FileLocation& where, dev_t device, ino_t inode) {
  if (where.folders.empty()) return where.rootDevice == device && where.rootInode == inode;
  return where.folders.back().device == device && where.folders.back().inode == inode;
}

// ChecksumOf the first `size` bytes of fd; nullopt when they cannot be read.
std::optional<std::uint64_t> ChecksumOfFile(int fd, off_t size) {
  base::Checksum sum;
  std::string chunk(std::size_t{1} << 20, '\0');
  for (off_t at = 0; at < size;) {
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(size - at, static_cast<off_t>(chunk.size())));
    const ssize_t n = Retrying([&] { return ::pread(fd, chunk.data(), want, at); });
    if (n <= 0) return std::nullopt;
    sum.Add({chunk.data(), static_cast<std::size_t>(n)});
    at += n;
  }
  return sum.Value();
}

// Whether the slot already holds the entry's old content, whole.
bool SlotHolds(int runsFd, const std::string& slot, const RecordedFile& entry) {
  const base::FileDescriptor fd = OpenAt(runsFd, slot, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  struct stat st;
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != entry.oldSize) return false;
  return ChecksumOfFile(fd.get(), st.st_size) == entry.oldChecksum;
}

}  // namespace

// ---- Slot ----

std::string UndoSlot::DisplayPath() const {
  return Join(stateFolder_, "runs/" + RunName(sequence_) + "/" + OldContentName(OldLayout::Grouped, index_));
}

void UndoSlot::Fail(const char* call, int error) const {
  throw Failure(FailureKind::CannotCreate, CannotCreateMessage(stateFolder_), base::Cause{call, error, DisplayPath()});
}

bool UndoSlot::KeepOldFile(int fromFolderFd, const std::string& name) {
  if (::renameat(fromFolderFd, name.c_str(), folderFd_, name_.c_str()) != 0) {
    if (errno == EXDEV) return false;
    Fail("renameat");
  }
  holds_ = true;
  moved_ = true;
  return true;
}

bool UndoSlot::ReturnOldFile(int toFolderFd, const std::string& name) {
  if (!moved_ || ::renameat(folderFd_, name_.c_str(), toFolderFd, name.c_str()) != 0) return false;
  holds_ = false;
  moved_ = false;
  return true;
}

void UndoSlot::CopyOldContent(int oldFd, off_t size) {
  base::FileDescriptor copy = OpenAt(folderFd_, name_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (!copy) Fail("openat");
  const char* failed = files::CopyBytes(oldFd, 0, copy.get(), size) == WriteOutcome::Short ? "copy_file_range" : nullptr;
  int error = errno;
  // Errors reported by close count as failed writes.
  if (::close(copy.Release()) != 0 && !failed) {
    failed = "close";
    error = errno;
  }
  if (failed) {
    ::unlinkat(folderFd_, name_.c_str(), 0);
    Fail(failed, error);
  }
  holds_ = true;
}

// ---- Record ----

UndoRecord::UndoRecord(const files::SaveSeams* seams) : UndoRecord(StateFolder(), seams) {}

UndoRecord::UndoRecord(const std::string& stateFolder, const files::SaveSeams* seams)
    : folder_(stateFolder), seams_(seams) {
  folderFd_ = OpenStateFolder(folder_, ::geteuid());
  lockFd_ = OpenAt(folderFd_.get(), "lock", O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
  if (!lockFd_) Fail("openat");
  if (!files::TryLock(lockFd_.get())) {
    // Not this folder's fault: another run or undo is under way.
    if (errno == EWOULDBLOCK)
      throw Failure(FailureKind::RecordInUse, base::RecordInUseMessage(),
                    base::Cause{"flock", EWOULDBLOCK, Join(folder_, "lock")});
    Fail("flock");
  }
  if (!MakeFolderAt(folderFd_.get(), "runs")) Fail("mkdirat");
  runsFd_ = OpenAt(folderFd_.get(), "runs", kFolderNoLink);
  if (!runsFd_) Fail("openat");
  // Without a trash, dropped runs are removed on the spot.
  if (MakeFolderAt(folderFd_.get(), "trash")) trashFd_ = OpenAt(folderFd_.get(), "trash", kFolderNoLink);
  // What an earlier program left there.
  if (trashFd_) RecordSweeper::Instance().Sweep(trashFd_.get());
}

UndoRecord::~UndoRecord() {
  try {
    EndRun();
  } catch (...) {
  }
}

void UndoRecord::Fail(const char* call, int error) const {
  throw Failure(FailureKind::CannotCreate, CannotCreateMessage(folder_), base::Cause{call, error});
}

void UndoRecord::BeginRun() {
  if (runFd_) return;
  const std::vector<std::uint64_t> sequences = Sequences(runsFd_.get());
  const std::uint64_t sequence = sequences.empty() ? 1 : sequences.back() + 1;
  const std::string name = RunName(sequence);
  if (::mkdirat(runsFd_.get(), name.c_str(), 0700) != 0) Fail("mkdirat");
  try {
    base::FileDescriptor run = OpenAt(runsFd_.get(), name, kFolderNoLink);
    if (!run) Fail("openat");
    if (!MakeFolderAt(run.get(), "old")) Fail("mkdirat");
    oldFd_ = OpenAt(run.get(), "old", kFolderNoLink);
    if (!oldFd_) Fail("openat");
    logFd_ = OpenAt(run.get(), "entries", O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW, 0600);
    if (!logFd_) Fail("openat");
    runFd_ = std::move(run);
    sequence_ = sequence;
    logSize_ = 0;
    nextIndex_ = 0;
    anyDone_ = false;
    keepRun_ = false;
    storedBytes_ = 0;
    earlierRuns_.reset();
    Append(LogHeader());
  } catch (...) {
    runFd_ = base::FileDescriptor();
    oldFd_ = base::FileDescriptor();
    logFd_ = base::FileDescriptor();
    RemoveTree(runsFd_.get(), name);
    throw;
  }
}

// A record goes in whole or not at all: a short write is cut off again, so
// the records after it stay readable.
void UndoRecord::Append(const std::string& record) {
  if (WriteAll(logFd_.get(), record) == WriteOutcome::Short) {
    const int error = errno;
    if (::ftruncate(logFd_.get(), logSize_) != 0) {
      // The reader stops at the torn record; later ones would be lost, so
      // this run records nothing more.
      logFd_ = base::FileDescriptor();
    }
    Fail("write", error);
  }
  logSize_ += static_cast<off_t>(record.size());
}

// The old contents' group folder for entry `index`, made when the entry is
// the group's first.
int UndoRecord::GroupFolderFor(std::uint64_t index) {
  if (!groupFd_ || index % kOldGroupSize == 0) {
    const std::string group = OldGroupName(index);
    groupFd_ = base::FileDescriptor();
    if (!MakeFolderAt(oldFd_.get(), group)) Fail("mkdirat");
    groupFd_ = OpenAt(oldFd_.get(), group, kFolderNoLink);
    if (!groupFd_) Fail("openat");
  }
  return groupFd_.get();
}

UndoSlot UndoRecord::BeginFile(const FileLocation& location, off_t oldSize, std::uint64_t oldChecksum,
                               off_t newSize, std::uint64_t newChecksum) {
  BeginRun();
  if (!logFd_) Fail("the log was cut off by a failed write", 0);
  const std::uint64_t index = nextIndex_;
  const int group = GroupFolderFor(index);
  Append(PendingRecord(index, location, oldSize, oldChecksum, newSize, newChecksum));
  files::Reached(seams_, files::SaveStep::PendingEntryWritten);
  ++nextIndex_;
  return UndoSlot(group, OldEntryName(index), index, sequence_, folder_, oldSize);
}

void UndoRecord::Commit(const UndoSlot& slot, off_t newSize, std::uint64_t newChecksum) {
  if (!slot.Holds() || !logFd_ || slot.sequence_ != sequence_) return;
  Append(DoneRecord(slot.index_, newSize, newChecksum));
  files::Reached(seams_, files::SaveStep::DoneEntryWritten);
  anyDone_ = true;
  storedBytes_ += static_cast<std::uint64_t>(slot.oldSize_);
  KeepWithinLimits();
}

// The run now recording is kept whole whatever its size; the runs before it
// are kept, newest first, while they fit within the limits beside it, and
// the rest go as soon as they no longer fit. As the run only grows, this
// drops, during the run, exactly what dropping at its end would.
void UndoRecord::KeepWithinLimits() {
  if (!earlierRuns_) {
    earlierRuns_.emplace();
    const std::vector<std::uint64_t> sequences = Sequences(runsFd_.get());
    for (auto it = sequences.rbegin(); it != sequences.rend(); ++it)
      if (*it != sequence_) earlierRuns_->push_back({*it, RunSize(runsFd_.get(), RunName(*it))});
  }
  const std::size_t fitting = EarlierRunsThatFit(storedBytes_, earlierRuns_->size(),
                                                 [&](std::size_t i) { return (*earlierRuns_)[i].size; });
  while (earlierRuns_->size() > fitting) {
    Discard(earlierRuns_->back().sequence);
    earlierRuns_->pop_back();
  }
}

void UndoRecord::EndRun() {
  if (!runFd_) return;
  // The closing record, then the run's size, so that pruning need not look
  // at every file it kept. The size says the run ended, so it is written
  // only behind a closing record.
  if (anyDone_ && AppendEnd()) {
    const base::FileDescriptor size = OpenAt(runFd_.get(), kSizeName, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    if (size) WriteAll(size.get(), std::to_string(storedBytes_));
  }
  runFd_ = base::FileDescriptor();
  oldFd_ = base::FileDescriptor();
  groupFd_ = base::FileDescriptor();
  logFd_ = base::FileDescriptor();
  earlierRuns_.reset();
  if (!anyDone_ && !keepRun_) Discard(sequence_);
  Prune();
}

bool UndoRecord::AppendEnd() {
  if (!logFd_) return false;
  try {
    Append(EndRecord(nextIndex_));
    return true;
  } catch (const Failure&) {
    return false;
  }
}

// Keeps the newest runs within the limits; the newest one whatever its size.
// Housekeeping only: what cannot be removed now is tried again next time.
void UndoRecord::Prune() {
  const std::vector<std::uint64_t> sequences = Sequences(runsFd_.get());
  if (sequences.empty()) return;
  const std::size_t earlier = sequences.size() - 1;
  // Newest first: earlier run i is sequences[earlier - 1 - i].
  const auto sequenceOf = [&](std::size_t i) { return sequences[earlier - 1 - i]; };
  const std::size_t fitting =
      EarlierRunsThatFit(RunSize(runsFd_.get(), RunName(sequences.back())), earlier,
                         [&](std::size_t i) { return RunSize(runsFd_.get(), RunName(sequenceOf(i))); });
  for (std::size_t i = fitting; i < earlier; ++i) Discard(sequenceOf(i));
}

namespace {

std::optional<std::uint64_t> NumberOf(std::string_view name) {
  if (name == "0") return 0;
  return SequenceOf(name);
}

// The entries that have an old content in the run's folder, in either
// layout, and the layout its folders show.
std::pair<std::vector<std::uint64_t>, OldLayout> OldContentsIn(int runFd) {
  std::vector<std::uint64_t> indices;
  OldLayout layout = OldLayout::Grouped;
  const base::FileDescriptor old = OpenAt(runFd, "old", kFolderNoLink);
  if (!old) return {indices, layout};
  ForEachEntry(old.get(), [&](const std::string& name) {
    const auto number = NumberOf(name);
    struct stat st;
    if (!number || ::fstatat(old.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (S_ISREG(st.st_mode)) {
      indices.push_back(*number);
      layout = OldLayout::Flat;
      return;
    }
    const base::FileDescriptor group = S_ISDIR(st.st_mode) ? OpenAt(old.get(), name, kFolderNoLink) : base::FileDescriptor();
    if (!group) return;
    ForEachEntry(group.get(), [&](const std::string& entry) {
      if (const auto at = NumberOf(entry); at && *at < kOldGroupSize) indices.push_back(*number * kOldGroupSize + *at);
    });
  });
  std::sort(indices.begin(), indices.end());
  return {indices, layout};
}

enum class LogRead { Read, Missing, Failed };

std::pair<LogRead, std::string> ReadLogFile(int runFd) {
  const base::FileDescriptor log = OpenAt(runFd, "entries", O_RDONLY | O_NOFOLLOW);
  if (!log) return {errno == ENOENT ? LogRead::Missing : LogRead::Failed, ""};
  std::optional<std::string> bytes = ReadAll(log.get());
  if (!bytes) return {LogRead::Failed, ""};
  return {LogRead::Read, std::move(*bytes)};
}

}  // namespace

std::optional<RecordedRun> UndoRecord::NewestRun() {
  std::vector<std::uint64_t> sequences = Sequences(runsFd_.get());
  for (auto it = sequences.rbegin(); it != sequences.rend(); ++it) {
    if (runFd_ && *it == sequence_) continue;  // the run this object records
    if (auto run = ReadRun(*it)) return run;
    Discard(*it);  // cut off before any file was saved
  }
  return std::nullopt;
}

// The run as its folder holds it; nullopt when it holds nothing to undo.
std::optional<RecordedRun> UndoRecord::ReadRun(std::uint64_t sequence) {
  RecordedRun run{sequence, OldLayout::Grouped, {}, {}, {}, false};
  const base::FileDescriptor runFd = OpenAt(runsFd_.get(), RunName(sequence), kFolderNoLink);
  if (!runFd) return std::nullopt;  // not a run's folder
  RunTraces traces;
  OldLayout shown;
  std::tie(traces.oldContents, shown) = OldContentsIn(runFd.get());
  traces.sizeWritten = ::faccessat(runFd.get(), kSizeName, F_OK, AT_SYMLINK_NOFOLLOW) == 0;
  const auto [read, bytes] = ReadLogFile(runFd.get());
  const bool unbegun = read == LogRead::Missing || (read == LogRead::Read && IsUnbegunLog(bytes));
  if (unbegun && traces.oldContents.empty()) return std::nullopt;
  const std::optional<LogContents> contents = read == LogRead::Read ? ReadLog(bytes, traces) : std::nullopt;
  if (!contents) {
    run.logUnreadable = true;
    run.layout = shown;
    for (const std::uint64_t index : traces.oldContents) run.damaged.push_back({index, std::nullopt});
    return run;
  }
  run.layout = contents->layout;
  run.files = contents->done;
  run.pending = PendingWithNewContent(*contents);
  run.damaged = contents->damaged;
  if (run.files.empty() && run.pending.empty() && run.damaged.empty()) return std::nullopt;
  return run;
}

std::string UndoRecord::OldContentPath(const RecordedRun& run, const RecordedFile& file) const {
  return OldContentPath(run, file.index);
}

std::string UndoRecord::OldContentPath(const RecordedRun& run, std::uint64_t index) const {
  return Join(folder_, "runs/" + RunName(run.sequence) + "/" + OldContentName(run.layout, index));
}

std::string UndoRecord::LogPath(const RecordedRun& run) const {
  return Join(folder_, "runs/" + RunName(run.sequence) + "/entries");
}

std::optional<std::string> UndoRecord::OldContent(const RecordedRun& run, const RecordedFile& file) const {
  const std::string relative = RunName(run.sequence) + "/" + OldContentName(run.layout, file.index);
  const base::FileDescriptor fd = OpenAt(runsFd_.get(), relative, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  struct stat st;
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != file.oldSize) return std::nullopt;
  std::optional<std::string> bytes = ReadAll(fd.get(), static_cast<std::size_t>(file.oldSize));
  if (!bytes || static_cast<off_t>(bytes->size()) != file.oldSize) return std::nullopt;
  if (base::ChecksumOf(*bytes) != file.oldChecksum) return std::nullopt;
  return bytes;
}

bool UndoRecord::SetAside(const RecordedRun& run, std::uint64_t index, int folderFd, const std::string& name) {
  const std::uint64_t group = index / kOldGroupSize;
  if (!undoneGroupFd_ || undoneSequence_ != run.sequence || undoneGroup_ != group) {
    undoneGroupFd_ = base::FileDescriptor();
    const std::string undone = RunName(run.sequence) + "/undone";
    if (!MakeFolderAt(runsFd_.get(), undone) || !MakeFolderAt(runsFd_.get(), undone + "/" + OldGroupName(index)))
      return false;
    undoneGroupFd_ = OpenAt(runsFd_.get(), undone + "/" + OldGroupName(index), kFolderNoLink);
    if (!undoneGroupFd_) return false;
    undoneSequence_ = run.sequence;
    undoneGroup_ = group;
  }
  return ::renameat(folderFd, name.c_str(), undoneGroupFd_.get(), OldEntryName(index).c_str()) == 0;
}

void UndoRecord::DropRun(const RecordedRun& run) {
  undoneGroupFd_ = base::FileDescriptor();
  if (!Discard(run.sequence)) Fail("unlinkat");
}

// Takes a run out of the record at once: moved into the trash, which the
// sweeper empties on its own thread; removed here when it cannot be moved.
bool UndoRecord::Discard(std::uint64_t sequence) {
  const std::string name = RunName(sequence);
  if (trashFd_) {
    // A name of the trash's own: an earlier run of that number may still be there.
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string trashName = name + "." + std::to_string(::getpid()) + "." + std::to_string(trashCount_++);
      if (::renameat2(runsFd_.get(), name.c_str(), trashFd_.get(), trashName.c_str(), RENAME_NOREPLACE) == 0) {
        RecordSweeper::Instance().Sweep(trashFd_.get());
        return true;
      }
      if (errno == ENOENT) return true;
      if (errno != EEXIST) break;
    }
  }
  return RemoveTree(runsFd_.get(), name);
}

bool UndoRecord::TakeLeftOldFile(int folderFd, const std::string& leftover, int fd, const std::string& name) {
  struct stat folder, file;
  if (::fstat(folderFd, &folder) != 0 || ::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) return false;
  std::optional<std::uint64_t> checksum;  // read once some entry may match
  const std::vector<std::uint64_t> sequences = Sequences(runsFd_.get());
  for (auto it = sequences.rbegin(); it != sequences.rend(); ++it) {
    const std::string run = RunName(*it);
    const base::FileDescriptor log = OpenAt(runsFd_.get(), run + "/entries", O_RDONLY | O_NOFOLLOW);
    const auto bytes = log ? ReadAll(log.get()) : std::nullopt;
    const auto contents = bytes ? ReadLog(*bytes) : std::nullopt;
    if (!contents) continue;
    for (const RecordedFile& entry : PendingWithNewContent(*contents)) {
      if (entry.location.name != name || entry.oldSize != file.st_size ||
          !InFolder(entry.location, folder.st_dev, folder.st_ino))
        continue;
      if (!checksum) checksum = ChecksumOfFile(fd, file.st_size);
      if (!checksum) Fail("read");  // cannot tell: not removed either
      if (*checksum != entry.oldChecksum) continue;
      const std::string slot = run + "/" + OldContentName(contents->layout, entry.index);
      if (SlotHolds(runsFd_.get(), slot, entry)) continue;
      // A copy cut off by the kill, or none.
      if (::unlinkat(runsFd_.get(), slot.c_str(), 0) != 0 && errno != ENOENT) Fail("unlinkat");
      if (::renameat(folderFd, leftover.c_str(), runsFd_.get(), slot.c_str()) == 0) return true;
      if (errno != EXDEV) Fail("renameat");
      // The record lies on another file system: copied, then removed.
      base::FileDescriptor copy =
          OpenAt(runsFd_.get(), slot, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
      if (!copy) Fail("openat");
      const bool copied = files::CopyBytes(fd, 0, copy.get(), file.st_size) == WriteOutcome::Complete;
      int error = errno;
      const bool closed = ::close(copy.Release()) == 0;
      if (copied && !closed) error = errno;
      if (!(closed && copied)) {
        ::unlinkat(runsFd_.get(), slot.c_str(), 0);
        Fail(copied ? "close" : "copy_file_range", error);
      }
      ::unlinkat(folderFd, leftover.c_str(), 0);
      return true;
    }
  }
  return false;
}

bool UndoRecord::HasUndoableRun(const std::string& stateFolder) {
  const base::FileDescriptor folder = OpenExistingStateFolder(stateFolder, ::geteuid());
  if (!folder) return false;
  const base::FileDescriptor runs = OpenAt(folder.get(), "runs", kFolderNoLink);
  return runs && !Sequences(runs.get()).empty();
}

bool UndoRecord::HasUndoableRun() {
  try {
    return HasUndoableRun(ResolveStateFolder(StateSources::Current()));
  } catch (...) {
    return false;
  }
}

}  // namespace undo
