// The undo record on disk: the state folder, the lock, one folder per run
// with its append-only log and the old contents.

#include "run/UndoRecord.h"

#include "platform/Checksum.h"
#include "platform/Failure.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <map>
#include <string_view>

using platform::CannotCreateMessage;
using platform::Failure;

namespace run {

namespace {

constexpr std::string_view kAppFolder = "numoria";
constexpr std::size_t kKeptRuns = 10;
constexpr std::uint64_t kKeptBytes = std::uint64_t{1} << 30;
constexpr std::string_view kLogMagic = "numundo1";
constexpr const char* kSizeName = "size";
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;

template <class Call>
auto Retrying(Call call) {
  decltype(call()) result;
  do result = call();
  while (result < 0 && errno == EINTR);
  return result;
}

platform::FileDescriptor OpenAt(int at, const std::string& name, int flags, mode_t mode = 0) {
  return platform::FileDescriptor(Retrying([&] { return ::openat(at, name.c_str(), flags, mode); }));
}

bool MakeFolderAt(int at, const std::string& name) {
  return ::mkdirat(at, name.c_str(), 0700) == 0 || errno == EEXIST;
}

// Whole-or-nothing write at the descriptor's position.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = Retrying([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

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

// The first `size` bytes of from into the empty file to; false when fewer
// arrive or a write fails.
bool CopyAll(int from, int to, off_t size) {
  off_t in = 0, out = 0;
  return CopyInKernel(from, in, to, out, size) && (in == size || CopyByHand(from, in, to, out, size));
}

std::optional<std::string> ReadAll(int fd) {
  std::string bytes;
  std::string chunk(std::size_t{1} << 16, '\0');
  for (;;) {
    const ssize_t n = Retrying([&] { return ::read(fd, chunk.data(), chunk.size()); });
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(chunk.data(), static_cast<std::size_t>(n));
  }
}

// ---- The state folder ----

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string Join(std::string base, std::string_view name) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/" + std::string(name);
}

// "/a/b" → "/a", "/a" → "/", "a" → ".", "/" and "." → "".
std::string Parent(const std::string& path) {
  const auto end = path.find_last_not_of('/');
  if (end == std::string::npos) return "";
  const auto slash = path.rfind('/', end);
  if (slash == std::string::npos) return path == "." ? "" : ".";
  const auto keep = path.find_last_not_of('/', slash);
  return keep == std::string::npos ? "/" : path.substr(0, keep + 1);
}

// Whether the folder at path, or the nearest existing one on the way to it,
// is the user's. What cannot be looked at counts as someone else's.
bool BelongsTo(std::string path, uid_t user) {
  while (!path.empty()) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return st.st_uid == user;
    if (errno != ENOENT && errno != ENOTDIR) return false;
    path = Parent(path);
  }
  return false;
}

// Creates the folders on the way to path (0700), then opens it and makes
// sure it is the user's own folder, closed to others.
platform::FileDescriptor OpenStateFolder(const std::string& path, uid_t user) {
  const auto fail = [&] { return Failure(CannotCreateMessage(path)); };
  if (!BelongsTo(path, user)) throw fail();
  for (auto slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    if (::mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) throw fail();
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) throw fail();
  platform::FileDescriptor fd = OpenAt(AT_FDCWD, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st;
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != user) throw fail();
  if ((st.st_mode & 07777) != 0700 && ::fchmod(fd.get(), 0700) != 0) throw fail();
  return fd;
}

std::string AccountHome(uid_t user) {
  passwd entry{};
  passwd* found = nullptr;
  std::string buffer(16384, '\0');
  if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir) return "";
  return found->pw_dir;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// ---- The log ----

enum class RecordKind : std::uint8_t { Pending = 1, Done = 2 };

class Encoder {
 public:
  Encoder& Number(std::uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<char>(value >> (8 * i)));
    return *this;
  }
  Encoder& Text(const std::string& text) {
    Number(text.size());
    bytes_ += text;
    return *this;
  }
  // The record framed: length, checksum, then the payload.
  std::string Framed() const {
    Encoder frame;
    frame.Number(bytes_.size()).Number(platform::ChecksumOf(bytes_));
    return frame.bytes_ + bytes_;
  }

 private:
  std::string bytes_;
};

// Reads numbers and texts; past the end of the bytes it yields zeros and
// empty texts, and ok() turns false.
class Decoder {
 public:
  explicit Decoder(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t Number() {
    const std::string_view raw = Take(8);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) value |= std::uint64_t{static_cast<unsigned char>(raw[i])} << (8 * i);
    return value;
  }
  std::string Text() { return std::string(Take(Number())); }
  std::string_view Take(std::uint64_t size) {
    if (size > bytes_.size()) {
      ok_ = false;
      bytes_ = {};
      return {};
    }
    const std::string_view taken = bytes_.substr(0, size);
    bytes_.remove_prefix(size);
    return taken;
  }
  bool ok() const { return ok_; }
  bool empty() const { return bytes_.empty(); }

 private:
  std::string_view bytes_;
  bool ok_ = true;
};

std::string PendingRecord(std::uint64_t index, const FileLocation& where, off_t oldSize, std::uint64_t oldSum) {
  Encoder e;
  e.Number(static_cast<std::uint64_t>(RecordKind::Pending)).Number(index);
  e.Text(where.root).Number(where.rootDevice).Number(where.rootInode).Number(where.folders.size());
  for (const FolderStep& step : where.folders) e.Text(step.name).Number(step.device).Number(step.inode);
  e.Text(where.name).Text(where.displayPath).Number(oldSize).Number(oldSum);
  return e.Framed();
}

std::string DoneRecord(std::uint64_t index, off_t newSize, std::uint64_t newSum) {
  Encoder e;
  e.Number(static_cast<std::uint64_t>(RecordKind::Done)).Number(index).Number(newSize).Number(newSum);
  return e.Framed();
}

RecordedFile DecodePending(Decoder& d) {
  RecordedFile file;
  file.index = d.Number();
  FileLocation& where = file.location;
  where.root = d.Text();
  where.rootDevice = d.Number();
  where.rootInode = d.Number();
  for (std::uint64_t n = d.Number(); n > 0 && d.ok(); --n) {
    FolderStep step;
    step.name = d.Text();
    step.device = d.Number();
    step.inode = d.Number();
    where.folders.push_back(std::move(step));
  }
  where.name = d.Text();
  where.displayPath = d.Text();
  file.oldSize = static_cast<off_t>(d.Number());
  file.oldChecksum = d.Number();
  return file;
}

// The done entries of a log, in the order they were begun. Reading stops at
// the first record that is torn or not whole.
std::vector<RecordedFile> DoneFiles(std::string_view log) {
  if (!log.starts_with(kLogMagic)) return {};
  Decoder frames(log.substr(kLogMagic.size()));
  std::vector<RecordedFile> begun;
  std::map<std::uint64_t, std::size_t> positions;  // index → place in begun
  std::vector<bool> done;
  while (!frames.empty()) {
    const std::uint64_t size = frames.Number();
    const std::uint64_t sum = frames.Number();
    const std::string_view payload = frames.Take(size);
    if (!frames.ok() || platform::ChecksumOf(payload) != sum) break;
    Decoder d(payload);
    const auto kind = static_cast<RecordKind>(d.Number());
    if (kind == RecordKind::Pending) {
      RecordedFile file = DecodePending(d);
      if (!d.ok() || positions.count(file.index)) break;
      positions[file.index] = begun.size();
      begun.push_back(std::move(file));
      done.push_back(false);
    } else if (kind == RecordKind::Done) {
      const auto at = positions.find(d.Number());
      const auto newSize = static_cast<off_t>(d.Number());
      const std::uint64_t newSum = d.Number();
      if (!d.ok() || at == positions.end()) break;
      begun[at->second].newSize = newSize;
      begun[at->second].newChecksum = newSum;
      done[at->second] = true;
    } else {
      break;
    }
  }
  std::vector<RecordedFile> files;
  for (std::size_t i = 0; i < begun.size(); ++i)
    if (done[i]) files.push_back(std::move(begun[i]));
  return files;
}

// ---- Runs ----

std::string RunName(std::uint64_t sequence) { return std::to_string(sequence); }

std::optional<std::uint64_t> SequenceOf(std::string_view name) {
  std::uint64_t value = 0;
  if (name.empty() || name.front() == '0') return std::nullopt;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
  if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
  return value;
}

// Calls visit(name) for each entry of the folder at fd but "." and "..".
template <class Visit>
bool ForEachEntry(int fd, Visit visit) {
  // A fresh open: a dup would share, and move, the caller's position.
  platform::FileDescriptor own = OpenAt(fd, ".", kFolderFlags);
  DIR* listing = own ? ::fdopendir(own.get()) : nullptr;
  if (!listing) return false;
  own.Release();
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") visit(std::string(name));
  }
  ::closedir(listing);
  return true;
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

// The bytes held below a folder entry (by file size, as the user counts).
std::uint64_t TreeSize(int at, const std::string& name);

// The size a run wrote down when it ended; else what its files hold.
std::uint64_t RunSize(int runsFd, const std::string& name) {
  const platform::FileDescriptor size = OpenAt(runsFd, name + "/" + kSizeName, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (const auto text = size ? ReadAll(size.get()) : std::nullopt) {
    if (!text->empty() && text->find_first_not_of("0123456789") == std::string::npos) return std::stoull(*text);
  }
  return TreeSize(runsFd, name);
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

bool RemoveTree(int at, const std::string& name) {
  if (::unlinkat(at, name.c_str(), 0) == 0 || errno == ENOENT) return true;
  if (errno != EISDIR) return false;
  const platform::FileDescriptor folder = OpenAt(at, name, kFolderFlags);
  // Listed first, removed after: a listing is not changed while it is read.
  std::vector<std::string> children;
  if (folder) ForEachEntry(folder.get(), [&](const std::string& child) { children.push_back(child); });
  for (const std::string& child : children) RemoveTree(folder.get(), child);
  return ::unlinkat(at, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

// Keeps the newest runs within the limits; the newest one whatever its size.
// Housekeeping only: what cannot be removed now is tried again next time.
void Prune(int runsFd) {
  const std::vector<std::uint64_t> sequences = Sequences(runsFd);
  std::size_t kept = 0;
  std::uint64_t keptBytes = 0;
  bool dropping = false;
  for (auto it = sequences.rbegin(); it != sequences.rend(); ++it) {
    const std::string name = RunName(*it);
    if (!dropping) {
      const std::uint64_t size = RunSize(runsFd, name);
      dropping = kept > 0 && (kept == kKeptRuns || keptBytes + size > kKeptBytes);
      if (!dropping) {
        ++kept;
        keptBytes += size;
        continue;
      }
    }
    RemoveTree(runsFd, name);
  }
}

}  // namespace

// ---- State folder ----

StateSources StateSources::Current() {
  StateSources sources;
  sources.xdgStateHome = Environment("XDG_STATE_HOME");
  sources.home = Environment("HOME");
  sources.user = ::geteuid();
  return sources;
}

std::string ResolveStateFolder(const StateSources& sources) {
  std::string wanted;
  if (IsAbsolute(sources.xdgStateHome))
    wanted = Join(sources.xdgStateHome, kAppFolder);
  else if (IsAbsolute(sources.home))
    wanted = Join(Join(sources.home, ".local/state"), kAppFolder);
  if (!wanted.empty() && BelongsTo(wanted, sources.user)) return wanted;
  // sudo may have kept another user's HOME: never write into their folders.
  const std::string accountHome = sources.accountHome ? *sources.accountHome : AccountHome(sources.user);
  if (IsAbsolute(accountHome)) {
    const std::string own = Join(Join(accountHome, ".local/state"), kAppFolder);
    if (BelongsTo(own, sources.user)) return own;
    throw Failure(CannotCreateMessage(own));
  }
  throw Failure(CannotCreateMessage(wanted.empty() ? "~/.local/state/numoria" : wanted));
}

std::string StateFolder(const StateSources& sources) {
  std::string folder = ResolveStateFolder(sources);
  OpenStateFolder(folder, sources.user);
  return folder;
}

// ---- Slot ----

bool UndoSlot::KeepOldFile(int fromFolderFd, const std::string& name) {
  if (::renameat(fromFolderFd, name.c_str(), folderFd_, name_.c_str()) != 0) {
    if (errno == EXDEV) return false;
    throw Failure(CannotCreateMessage(stateFolder_));
  }
  holds_ = true;
  return true;
}

void UndoSlot::CopyOldContent(int oldFd, off_t size) {
  platform::FileDescriptor copy = OpenAt(folderFd_, name_, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (!copy) throw Failure(CannotCreateMessage(stateFolder_));
  const bool copied = CopyAll(oldFd, copy.get(), size);
  // Errors reported by close count as failed writes.
  if (!(::close(copy.Release()) == 0 && copied)) {
    ::unlinkat(folderFd_, name_.c_str(), 0);
    throw Failure(CannotCreateMessage(stateFolder_));
  }
  holds_ = true;
}

// ---- Record ----

UndoRecord::UndoRecord() : UndoRecord(StateFolder()) {}

UndoRecord::UndoRecord(const std::string& stateFolder) : folder_(stateFolder) {
  folderFd_ = OpenStateFolder(folder_, ::geteuid());
  lockFd_ = OpenAt(folderFd_.get(), "lock", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // Another instance holding the lock is a folder this one cannot use now.
  if (!lockFd_ || Retrying([&] { return ::flock(lockFd_.get(), LOCK_EX | LOCK_NB); }) != 0) Fail();
  if (!MakeFolderAt(folderFd_.get(), "runs")) Fail();
  runsFd_ = OpenAt(folderFd_.get(), "runs", kFolderFlags);
  if (!runsFd_) Fail();
}

UndoRecord::~UndoRecord() {
  try {
    EndRun();
  } catch (...) {
  }
}

void UndoRecord::Fail() const { throw Failure(CannotCreateMessage(folder_)); }

void UndoRecord::BeginRun() {
  if (runFd_) return;
  const std::vector<std::uint64_t> sequences = Sequences(runsFd_.get());
  const std::uint64_t sequence = sequences.empty() ? 1 : sequences.back() + 1;
  const std::string name = RunName(sequence);
  if (::mkdirat(runsFd_.get(), name.c_str(), 0700) != 0) Fail();
  try {
    platform::FileDescriptor run = OpenAt(runsFd_.get(), name, kFolderFlags);
    if (!run || !MakeFolderAt(run.get(), "old")) Fail();
    oldFd_ = OpenAt(run.get(), "old", kFolderFlags);
    logFd_ = OpenAt(run.get(), "entries", O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (!oldFd_ || !logFd_) Fail();
    runFd_ = std::move(run);
    sequence_ = sequence;
    logSize_ = 0;
    nextIndex_ = 0;
    anyDone_ = false;
    Append(std::string(kLogMagic));
  } catch (...) {
    runFd_ = platform::FileDescriptor();
    oldFd_ = platform::FileDescriptor();
    logFd_ = platform::FileDescriptor();
    RemoveTree(runsFd_.get(), name);
    throw;
  }
}

// A record goes in whole or not at all: a short write is cut off again, so
// the records after it stay readable.
void UndoRecord::Append(const std::string& record) {
  if (!WriteAll(logFd_.get(), record)) {
    if (::ftruncate(logFd_.get(), logSize_) != 0) {
      // The reader stops at the torn record; later ones would be lost, so
      // this run records nothing more.
      logFd_ = platform::FileDescriptor();
    }
    Fail();
  }
  logSize_ += static_cast<off_t>(record.size());
}

UndoSlot UndoRecord::BeginFile(const FileLocation& location, off_t oldSize, std::uint64_t oldChecksum) {
  BeginRun();
  if (!logFd_) Fail();
  const std::uint64_t index = nextIndex_++;
  Append(PendingRecord(index, location, oldSize, oldChecksum));
  return UndoSlot(oldFd_.get(), std::to_string(index), index, folder_, oldSize);
}

void UndoRecord::Commit(const UndoSlot& slot, off_t newSize, std::uint64_t newChecksum) {
  if (!slot.Holds() || !logFd_ || slot.folderFd_ != oldFd_.get()) return;
  Append(DoneRecord(slot.index_, newSize, newChecksum));
  anyDone_ = true;
  storedBytes_ += static_cast<std::uint64_t>(slot.oldSize_);
}

void UndoRecord::EndRun() {
  if (!runFd_) return;
  // The run's size, so that pruning need not look at every file it kept.
  if (anyDone_) {
    const platform::FileDescriptor size(::openat(runFd_.get(), kSizeName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (size) WriteAll(size.get(), std::to_string(storedBytes_));
  }
  runFd_ = platform::FileDescriptor();
  oldFd_ = platform::FileDescriptor();
  logFd_ = platform::FileDescriptor();
  if (!anyDone_) RemoveTree(runsFd_.get(), RunName(sequence_));
  Prune(runsFd_.get());
}

std::optional<RecordedRun> UndoRecord::NewestRun() {
  std::vector<std::uint64_t> sequences = Sequences(runsFd_.get());
  for (auto it = sequences.rbegin(); it != sequences.rend(); ++it) {
    if (runFd_ && *it == sequence_) continue;  // the run this object records
    RecordedRun run{*it, {}};
    const platform::FileDescriptor log = OpenAt(runsFd_.get(), RunName(*it) + "/entries", O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (const auto bytes = log ? ReadAll(log.get()) : std::nullopt) run.files = DoneFiles(*bytes);
    if (!run.files.empty()) return run;
    RemoveRun(*it);  // nothing in it was ever finished
  }
  return std::nullopt;
}

std::string UndoRecord::OldContentPath(const RecordedRun& run, const RecordedFile& file) const {
  return Join(folder_, "runs/" + RunName(run.sequence) + "/old/" + std::to_string(file.index));
}

std::optional<std::string> UndoRecord::OldContent(const RecordedRun& run, const RecordedFile& file) const {
  const std::string relative = RunName(run.sequence) + "/old/" + std::to_string(file.index);
  const platform::FileDescriptor fd = OpenAt(runsFd_.get(), relative, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  struct stat st;
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != file.oldSize) return std::nullopt;
  std::optional<std::string> bytes = ReadAll(fd.get());
  if (!bytes || static_cast<off_t>(bytes->size()) != file.oldSize) return std::nullopt;
  if (platform::ChecksumOf(*bytes) != file.oldChecksum) return std::nullopt;
  return bytes;
}

void UndoRecord::DropRun(const RecordedRun& run) {
  if (!RemoveTree(runsFd_.get(), RunName(run.sequence))) Fail();
}

void UndoRecord::RemoveRun(std::uint64_t sequence) { RemoveTree(runsFd_.get(), RunName(sequence)); }

bool UndoRecord::HasUndoableRun(const std::string& stateFolder) {
  const platform::FileDescriptor runs = OpenAt(AT_FDCWD, Join(stateFolder, "runs"), kFolderFlags);
  return runs && !Sequences(runs.get()).empty();
}

bool UndoRecord::HasUndoableRun() {
  try {
    return HasUndoableRun(ResolveStateFolder(StateSources::Current()));
  } catch (...) {
    return false;
  }
}

}  // namespace run
