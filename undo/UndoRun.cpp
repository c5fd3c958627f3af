// The undo of one run: each done entry in turn, then each one left
// pending, reached one folder at a time from the recorded root without
// following links, checked against what the run wrote, and given its old
// content back.

#include "undo/UndoRun.h"

#include "base/Checksum.h"
#include "base/Failure.h"
#include "files/Folder.h"
#include "files/SaveBackup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

using platform::Folder;

namespace run {

std::size_t UndoOutcome::Count(UndoResult result) const {
  return static_cast<std::size_t>(
      std::count_if(files.begin(), files.end(), [&](const UndoFileOutcome& file) { return file.result == result; }));
}

namespace {

// The file's folder, found as the run found it: nullopt when any folder on
// the way is no longer the one the run saw.
std::optional<Folder> ReachFolder(const FileLocation& where) {
  std::optional<Folder> folder = Folder::Open(where.root);
  if (!folder || folder->Device() != where.rootDevice || folder->Inode() != where.rootInode) return std::nullopt;
  for (const FolderStep& step : where.folders) {
    folder = folder->OpenChild(step.name, step.device, step.inode);
    if (!folder) return std::nullopt;
  }
  return folder;
}

enum class FileState { AsRunLeft, AsBefore, Changed, Gone, Unreadable };

struct Content {
  off_t size = 0;
  std::uint64_t checksum = 0;
};

// Size and checksum of a regular file, read in pieces.
std::optional<Content> Measure(int fd) {
  platform::Checksum sum;
  Content content;
  std::string chunk(std::size_t{1} << 20, '\0');
  for (;;) {
    ssize_t n;
    do n = ::read(fd, chunk.data(), chunk.size());
    while (n < 0 && errno == EINTR);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    sum.Add({chunk.data(), static_cast<std::size_t>(n)});
    content.size += n;
  }
  content.checksum = sum.Value();
  return content;
}

// After a failed lookup or open.
FileState Missing() { return errno == ENOENT ? FileState::Gone : FileState::Unreadable; }

// Whether the file is what the run wrote, or already what it was before.
// Times are not compared: only the content says whether anyone changed it.
FileState LookAt(const Folder& folder, const RecordedFile& file) {
  const char* name = file.location.name.c_str();
  struct stat st;
  if (::fstatat(folder.Fd(), name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Missing();
  if (!S_ISREG(st.st_mode)) return FileState::Changed;
  if (st.st_size != file.newSize && st.st_size != file.oldSize) return FileState::Changed;
  const int fd = ::openat(folder.Fd(), name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return Missing();
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const std::optional<Content> content = regular ? Measure(fd) : std::nullopt;
  ::close(fd);
  if (!regular) return FileState::Changed;
  if (!content) return FileState::Unreadable;
  if (content->size == file.newSize && content->checksum == file.newChecksum) return FileState::AsRunLeft;
  // An undo cut short earlier may have restored it already.
  if (content->size == file.oldSize && content->checksum == file.oldChecksum) return FileState::AsBefore;
  return FileState::Changed;
}

UndoFileOutcome UndoFile(const UndoRecord& record, const RecordedRun& run, const RecordedFile& file,
                         const RestoreFile& restore) {
  const FileLocation& where = file.location;
  UndoFileOutcome outcome{where.displayPath, UndoResult::Restored, ""};
  const std::optional<Folder> folder = ReachFolder(where);
  if (!folder) {
    outcome.result = UndoResult::FolderMovedOrReplaced;
    return outcome;
  }
  switch (LookAt(*folder, file)) {
    case FileState::AsRunLeft: break;
    case FileState::AsBefore: return outcome;
    case FileState::Changed: outcome.result = UndoResult::ChangedSince; return outcome;
    case FileState::Gone: outcome.result = UndoResult::Gone; return outcome;
    case FileState::Unreadable:
      outcome.result = UndoResult::CannotRead;
      outcome.message = platform::CannotOpenMessage(where.displayPath);
      return outcome;
  }
  const std::optional<std::string> old = record.OldContent(run, file);
  if (!old) {
    outcome.result = UndoResult::CannotRead;
    outcome.message = platform::CannotOpenMessage(record.OldContentPath(run, file));
    return outcome;
  }
  try {
    restore(*folder, where.name, where.displayPath, *old);
  } catch (const platform::Failure& failure) {
    outcome.result = UndoResult::RestoreFailed;
    outcome.message = failure.what();
  }
  return outcome;
}

// An entry the run began and never marked done: its save may have died, or
// failed, after putting the new file in place. What that save left beside
// the file is recovered first (an old file left under the new file's name
// goes into the record). Then, as a done entry, unless the file is as it
// was before or the record holds nothing of it: then the save never
// changed it, and nothing is said.
std::optional<UndoFileOutcome> UndoPendingFile(UndoRecord& record, const RecordedRun& run, const RecordedFile& file,
                                               const RestoreFile& restore) {
  const FileLocation& where = file.location;
  if (const std::optional<Folder> folder = ReachFolder(where)) {
    try {
      platform::RecoverLeftovers(*folder, where.name, where.displayPath,
                                 [&record](int folderFd, const std::string& leftover, int fd, const std::string& name) {
                                   return record.TakeLeftOldFile(folderFd, leftover, fd, name);
                                 });
    } catch (const platform::Failure& failure) {
      return UndoFileOutcome{where.displayPath, UndoResult::CannotRead, failure.what()};
    }
    switch (LookAt(*folder, file)) {
      case FileState::AsRunLeft:
      case FileState::Unreadable: return UndoFile(record, run, file, restore);
      case FileState::AsBefore: return std::nullopt;
      case FileState::Changed:
      case FileState::Gone: break;
    }
  }
  if (!record.OldContent(run, file)) return std::nullopt;
  return UndoFile(record, run, file, restore);
}

}  // namespace

UndoOutcome UndoLastRun(UndoRecord& record, const UndoHooks& hooks) {
  UndoOutcome outcome;
  const std::optional<RecordedRun> run = record.NewestRun();
  if (!run) return outcome;
  outcome.foundRun = true;
  for (const RecordedFile& file : run->files) {
    if (hooks.showPath) hooks.showPath(file.location.displayPath);
    if (hooks.pumpEvents) hooks.pumpEvents();
    outcome.files.push_back(UndoFile(record, *run, file, hooks.restore));
  }
  for (const RecordedFile& file : run->pending) {
    if (hooks.showPath) hooks.showPath(file.location.displayPath);
    if (hooks.pumpEvents) hooks.pumpEvents();
    if (auto undone = UndoPendingFile(record, *run, file, hooks.restore)) outcome.files.push_back(std::move(*undone));
  }
  record.DropRun(*run);
  return outcome;
}

UndoOutcome UndoLastRun(const UndoHooks& hooks) {
  UndoRecord record;
  return UndoLastRun(record, hooks);
}

}  // namespace run
