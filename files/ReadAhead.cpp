#include "files/ReadAhead.h"

#include "base/QuietThread.h"
#include "base/UninitializedVector.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "files/FileIo.h"
#include "files/Folder.h"
#include "files/SaveNames.h"
#include "files/WholeFileBuffer.h"
#include "files/WildcardList.h"

using namespace base;
using namespace text;

namespace files {

namespace {

struct Job {
  FileDescriptor listing;  // a handle of its own on the folder: its reading position is the thread's
  WildcardList wildcards;
  TextReading reading;
  std::uint64_t generation;
  std::shared_ptr<const RawNeedles> needles;
};

struct Ready {
  std::size_t index;  // in the thread's listing
  EarlyRead early;
};

using Scratch = base::UninitializedVector<char>;

// Local file systems that stamp a change with this machine's clock, to the
// nanosecond or to the second (and overlays of them).
bool KeepsChangeTimes(int fd) {
  struct statfs fs;
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<std::uint32_t>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

// The folder's listing, read whole before any of its files: the files the
// run may load, in the listing's order, and the names that a save leaves
// beside a file.
struct FolderListing {
  std::vector<std::string> candidates;
  std::unordered_set<std::string> leftovers;
  timespec start{};                    // the coarse clock before `before`
  std::optional<FileIdentity> before;  // the folder before it was listed
  bool complete = false;               // listed to its end
};

FolderListing ListFolder(DIR* dir, const WildcardList& wildcards) {
  FolderListing listing;
  listing.start = CoarseNow();
  if (const auto st = StatxOf(::dirfd(dir))) listing.before = IdentityOf(*st);
  for (;;) {
    errno = 0;
    const dirent* d = ::readdir(dir);
    if (!d) {
      listing.complete = errno == 0 && listing.before.has_value();
      return listing;
    }
    if (IsSaveLeftoverName(d->d_name)) {
      listing.leftovers.insert(d->d_name);
    } else if ((d->d_type == DT_REG || d->d_type == DT_UNKNOWN) && wildcards.Selects(d->d_name)) {
      listing.candidates.push_back(d->d_name);
    }
  }
}

// Whether `name` is in folder, or may be: anything but "no such entry".
bool MayBeThere(int folder, const std::string& name) {
  struct stat st {};
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// Whether a save's new file or copy stands beside `name` now: told by the
// listing while the folder is unchanged since before it was listed (no
// entry has come or gone), else looked for. trusted: false once a reader
// has found the folder changed.
bool SaveLeftBeside(const FolderListing* listing, bool& trusted, int folder, const std::string& name) {
  if (listing && listing->complete && trusted) {
    const auto now = StatxOf(folder);
    if (now && StillAsRead(*listing->before, listing->start, IdentityOf(*now)))
      return listing->leftovers.contains(NewFileNameFor(name)) || listing->leftovers.contains(BackupNameFor(name));
    trusted = false;  // changed: looked for from here on
  }
  return MayBeThere(folder, NewFileNameFor(name)) || MayBeThere(folder, BackupNameFor(name));
}

// Opens and reads `name` as a load would, or nothing.
// scratch: the thread's buffer, reused from file to file.
std::optional<EarlyRead> ReadEarly(int folder, const std::string& name, TextReading reading,
                                   const std::shared_ptr<const RawNeedles>& needles, Scratch& scratch,
                                   const FolderListing* listing, bool& trusted) {
  // Only a regular file is ever opened.
  const auto entry = StatxAt(folder, name);
  if (!entry || !S_ISREG(entry->stx_mode) || entry->stx_size > ReadAhead::kMaxFileSize) return std::nullopt;
  EarlyRead early;
  early.readStart = CoarseNow();
  early.fd = OpenAt(folder, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
  if (!early.fd) return std::nullopt;
  const auto st = StatxOf(early.fd.get());
  if (!st || !S_ISREG(st->stx_mode) || st->stx_size > ReadAhead::kMaxFileSize) return std::nullopt;
  early.opened = IdentityOf(*st);
  // Changed too lately to tell from a change still to come: the load reads it.
  if (!StillAsRead(early.opened, early.readStart, early.opened)) return std::nullopt;
  const auto size = static_cast<std::size_t>(st->stx_size);
  // Most files are only searched: read where no new memory is zeroed
  // first, and copied out only when made ready.
  base::GrowDiscarding(scratch, size);
  if (ReadFullyAt(early.fd.get(), scratch.data(), size, 0) != static_cast<ssize_t>(size)) return std::nullopt;
  const std::string_view bytes(scratch.data(), size);
  early.reading = reading;
  if (needles && !needles->MayHold(bytes)) {
    early.passedOver = needles;
    // Closed here: the run checks such a file by its name (StillAsReadAhead).
    early.fd.Reset();
  } else {
    std::string text;
    text.reserve(size + RoomForLineBreaks(size));
    text.assign(bytes);
    early.text = PrepareText(std::move(text), reading);
  }
  // Looked for after the read: what a save that died before it left is seen.
  early.saveLeftBeside = SaveLeftBeside(listing, trusted, folder, name);
  return early;
}

}  // namespace

struct ReadAhead::Shared {
  std::mutex mutex;
  std::condition_variable wake;  // the thread's: a job, room, a file passed, the end
  std::condition_variable idle;
  std::condition_variable offered;  // the run's: the file the thread was reading is done
  bool stopping = false;
  bool working = false;
  bool waitingForRoom = false;
  std::uint64_t generation = 0;  // counts folders begun and ended
  std::uint64_t forgotten = 0;   // counts ForgetWhatWasRead calls
  std::optional<Job> job;        // not yet taken up by the thread

  // The folder begun last, and how far the thread and the run have come in it.
  bool open = false;
  dev_t device = 0;
  ino_t inode = 0;
  TextReading reading;
  std::shared_ptr<const RawNeedles> needles;
  // The thread's listing of the folder, once it has listed it all.
  std::shared_ptr<const FolderListing> listing;
  bool runTrusts = true;  // the listing, where the run reads for the thread
  std::unordered_map<std::string, std::size_t> listed;
  std::size_t passed = 0;              // the run has passed every file listed before this index
  std::size_t nextToRead = 0;          // every file before it is taken by the thread or the run
  std::optional<std::string> awaited;  // a name the run came to before the thread listed it
  // The file the thread is reading now: the run reads the next one
  // meanwhile, or waits for it, rather than read it a second time.
  std::optional<std::size_t> threadReads;
  std::deque<Ready> ready;  // in the listing's order
  std::size_t readyBytes = 0;
  Scratch runScratch;       // the run's buffer, where it reads for the thread

  bool Full() const { return ready.size() >= kMaxFiles || readyBytes >= kMaxBytes; }
  // A wake-up costs the run a system call: a full thread is woken only
  // once the run has taken half of what it holds, to read on in one go.
  bool HalfEmpty() const { return ready.size() <= kMaxFiles / 2 && readyBytes <= kMaxBytes / 2; }
  bool Ended(std::uint64_t of) const { return stopping || generation != of; }

  // Ends the folder; what it held goes to `dropped`, to be closed unlocked.
  void EndLocked(std::deque<Ready>& dropped) {
    ++generation;
    open = false;
    job.reset();
    needles.reset();
    listing.reset();
    runTrusts = true;
    listed.clear();
    passed = 0;
    nextToRead = 0;
    awaited.reset();
    threadReads.reset();
    dropped.swap(ready);
    readyBytes = 0;
  }

  // The thread has listed the folder: the run may come to any of its files.
  bool Publish(std::uint64_t of, std::shared_ptr<const FolderListing> all) {
    std::lock_guard lock(mutex);
    if (Ended(of)) return false;
    listing = std::move(all);
    const std::vector<std::string>& names = listing->candidates;
    for (std::size_t i = 0; i < names.size(); ++i) listed.emplace(names[i], i);
    if (awaited) {
      const auto at = listed.find(*awaited);
      if (at != listed.end()) passed = std::max(passed, at->second + 1);
      awaited.reset();
    }
    return true;
  }

  // The thread waiting for room counts as working from the moment it is
  // woken, not from the moment it runs: WaitUntilIdle must not return in
  // between, while room has been made and nothing read into it yet.
  void WokenForRoom() {
    waitingForRoom = false;
    working = true;
  }

  // The next file for the thread to read, once it has room; none at the
  // listing's end. Its read is offered with `readSince`.
  std::optional<std::size_t> TakeForThread(std::uint64_t of, std::uint64_t& readSince) {
    std::unique_lock lock(mutex);
    const auto mayGoOn = [&] { return Ended(of) || !Full(); };
    if (!mayGoOn()) {
      working = false;
      waitingForRoom = true;
      idle.notify_all();
      wake.wait(lock, mayGoOn);
      WokenForRoom();
    }
    if (Ended(of)) return std::nullopt;
    const std::size_t index = std::max(nextToRead, passed);
    if (!listing || index >= listing->candidates.size()) return std::nullopt;
    nextToRead = index + 1;
    threadReads = index;
    readSince = forgotten;
    return index;
  }

  // Keeps what was read of the file at index, where the run is still to
  // come to it, in the listing's order.
  void KeepLocked(std::size_t index, std::optional<EarlyRead>& early, std::uint64_t readSince) {
    if (!early || index < passed || readSince != forgotten) return;
    readyBytes += early->text.text.size();
    const auto at = std::find_if(ready.begin(), ready.end(), [&](const Ready& r) { return r.index > index; });
    ready.insert(at, {index, std::move(*early)});
  }

  // The thread's read of the file at index; false once the folder has ended.
  bool Offer(std::uint64_t of, std::size_t index, std::optional<EarlyRead>& early, std::uint64_t readSince) {
    std::lock_guard lock(mutex);
    DoneReading();
    if (Ended(of)) return false;
    KeepLocked(index, early, readSince);
    return true;
  }

  // The read under way is over, whatever came of it.
  void DoneReading() {
    if (!threadReads) return;
    threadReads.reset();
    offered.notify_all();
  }

  // While the thread reads the file at index, the run reads the next file
  // that no one has taken, or waits where there is none.
  void WhileTheThreadReads(std::unique_lock<std::mutex>& lock, const Folder& folder, std::size_t index);
};

namespace {

// Lists the whole folder, then reads the files the run may load, in turn,
// until the run ends the folder or the listing ends.
void ReadFolder(ReadAhead::Shared& s, Job job, Scratch& scratch) {
  if (!KeepsChangeTimes(job.listing.get())) return;
  DIR* dir = ::fdopendir(job.listing.get());
  if (!dir) return;
  job.listing.Release();
  const std::unique_ptr<DIR, int (*)(DIR*)> owned(dir, &::closedir);
  const auto listing = std::make_shared<const FolderListing>(ListFolder(dir, job.wildcards));
  if (!s.Publish(job.generation, listing)) return;
  bool trusted = true;
  for (;;) {
    std::uint64_t readSince = 0;
    const std::optional<std::size_t> index = s.TakeForThread(job.generation, readSince);
    if (!index) return;
    std::optional<EarlyRead> early = ReadEarly(::dirfd(dir), listing->candidates[*index], job.reading, job.needles,
                                               scratch, listing.get(), trusted);
    if (!s.Offer(job.generation, *index, early, readSince)) return;
  }
}

}  // namespace

void ReadAhead::Shared::WhileTheThreadReads(std::unique_lock<std::mutex>& lock, const Folder& folder,
                                            std::size_t index) {
  while (threadReads == index) {
    if (Full() || !listing || nextToRead >= listing->candidates.size()) {
      offered.wait(lock);
      continue;
    }
    const std::size_t next = nextToRead++;
    const std::shared_ptr<const FolderListing> all = listing;
    const std::uint64_t readSince = forgotten;
    const std::shared_ptr<const RawNeedles> wanted = needles;
    bool trusted = runTrusts;
    lock.unlock();
    std::optional<EarlyRead> early;
    try {
      early = ReadEarly(folder.Fd(), all->candidates[next], reading, wanted, runScratch, all.get(), trusted);
    } catch (...) {  // out of memory: loaded when the run comes to it
    }
    lock.lock();
    runTrusts = trusted;
    KeepLocked(next, early, readSince);
  }
}

bool ReadAhead::Covers(const Folder& folder) { return KeepsChangeTimes(folder.Fd()); }

ReadAhead::ReadAhead() : shared_(std::make_unique<Shared>()), thread_(StartQuietThread([this] { Work(); })) {}

ReadAhead::~ReadAhead() {
  std::deque<Ready> dropped;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    shared_->EndLocked(dropped);
  }
  shared_->wake.notify_all();
  thread_.join();
}

void ReadAhead::Work() {
  Shared& s = *shared_;
  Scratch scratch;
  std::unique_lock lock(s.mutex);
  for (;;) {
    s.working = false;
    s.idle.notify_all();
    s.wake.wait(lock, [&] { return s.stopping || s.job; });
    if (s.stopping) return;
    Job job = std::move(*s.job);
    s.job.reset();
    s.working = true;
    lock.unlock();
    try {
      ReadFolder(s, std::move(job), scratch);
    } catch (...) {  // out of memory: the run loads the rest itself
    }
    lock.lock();
    s.DoneReading();
  }
}

void ReadAhead::BeginFolder(const Folder& folder, const std::string& wildcard, TextReading reading,
                            std::shared_ptr<const RawNeedles> needles) {
  BeginFolder(folder, WildcardList::Single(wildcard), reading, std::move(needles));
}

void ReadAhead::BeginFolder(const Folder& folder, const WildcardList& wildcards, TextReading reading,
                            std::shared_ptr<const RawNeedles> needles) {
  FileDescriptor listing = OpenAt(folder.Fd(), ".", kFolderByPath);
  std::deque<Ready> dropped;
  {
    std::lock_guard lock(shared_->mutex);
    Shared& s = *shared_;
    s.EndLocked(dropped);
    if (!listing) return;
    s.open = true;
    s.device = folder.Device();
    s.inode = folder.Inode();
    s.reading = reading;
    s.needles = needles;
    s.job = Job{std::move(listing), wildcards, reading, s.generation, std::move(needles)};
  }
  shared_->wake.notify_all();
}

void ReadAhead::EndFolder() {
  std::deque<Ready> dropped;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->EndLocked(dropped);
  }
  shared_->wake.notify_all();
}

std::optional<EarlyRead> ReadAhead::Collect(const Folder& folder, const std::string& name) {
  std::optional<EarlyRead> found;
  std::deque<Ready> dropped;
  bool wakeThread = false;
  {
    std::unique_lock lock(shared_->mutex);
    Shared& s = *shared_;
    if (!s.open || folder.Device() != s.device || folder.Inode() != s.inode) return std::nullopt;
    const auto at = s.listed.find(name);
    std::optional<std::size_t> index;
    if (at == s.listed.end()) {
      // Not listed yet: the thread is still listing the folder.
      s.awaited = name;
    } else {
      index = at->second;
      s.WhileTheThreadReads(lock, folder, *index);
      s.passed = std::max(s.passed, *index + 1);
    }
    while (!s.ready.empty() && s.ready.front().index < s.passed) {
      Ready& front = s.ready.front();
      s.readyBytes -= front.early.text.text.size();
      if (front.index == index)
        found = std::move(front.early);
      else
        dropped.push_back(std::move(front));
      s.ready.pop_front();
    }
    wakeThread = s.waitingForRoom && s.HalfEmpty();
    if (wakeThread) s.WokenForRoom();
  }
  if (wakeThread) shared_->wake.notify_one();
  return found;
}

void ReadAhead::ForgetWhatWasRead() {
  std::deque<Ready> dropped;
  bool wakeThread = false;
  {
    std::lock_guard lock(shared_->mutex);
    Shared& s = *shared_;
    ++s.forgotten;
    dropped.swap(s.ready);
    s.readyBytes = 0;
    wakeThread = s.waitingForRoom;
    if (wakeThread) s.WokenForRoom();
  }
  if (wakeThread) shared_->wake.notify_one();
}

void ReadAhead::WaitUntilIdle() {
  std::unique_lock lock(shared_->mutex);
  shared_->idle.wait(lock, [this] { return !shared_->job && !shared_->working; });
}

}  // namespace files
