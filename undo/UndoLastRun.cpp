// The undo of one run: each done entry in turn, then each one left
// pending, reached one folder at a time from the recorded root without
// following links, checked against what the run wrote, and given its old
// content back.

#include "undo/UndoLastRun.h"

#include "base/Checksum.h"
#include "base/Failure.h"
#include "base/FileDescriptor.h"
#include "files/FileIo.h"
#include "files/FileSave.h"
#include "files/FileStream.h"
#include "files/Folder.h"
#include "files/SaveBackup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

using namespace files;

using files::Folder;

namespace undo {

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

// Size and checksum of a regular file of about `expected` bytes, read in
// pieces.
std::optional<Content> Measure(int fd, off_t expected) {
  base::Checksum sum;
  Content content;
  // One read for the whole of a small file, and one more to see its end.
  constexpr off_t kLargestPiece = off_t{1} << 20;
  std::string chunk(static_cast<std::size_t>(std::clamp<off_t>(expected + 1, 4096, kLargestPiece)), '\0');
  for (;;) {
    const ssize_t n = files::Retrying([&] { return ::read(fd, chunk.data(), chunk.size()); });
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

// A file as the undo found it: what it holds, and which file in which
// state it was while it was read, for the restore to insist on.
struct Look {
  FileState state = FileState::Changed;
  files::FileIdentity identity;
};

// Whether the file is what the run wrote, or already what it was before.
// Times are not compared: only the content says whether anyone changed it.
Look LookAt(const Folder& folder, const RecordedFile& file) {
  const char* name = file.location.name.c_str();
  struct stat st;
  if (::fstatat(folder.Fd(), name, &st, AT_SYMLINK_NOFOLLOW) != 0) return {Missing(), {}};
  if (!S_ISREG(st.st_mode)) return {FileState::Changed, {}};
  if (st.st_size != file.newSize && st.st_size != file.oldSize) return {FileState::Changed, {}};
  const base::FileDescriptor fd = files::OpenAt(folder.Fd(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (!fd) return {Missing(), {}};
  const auto before = files::StatxOf(fd.get());
  if (!before) return {FileState::Unreadable, {}};
  if (!S_ISREG(before->stx_mode)) return {FileState::Changed, {}};
  const std::optional<Content> content = Measure(fd.get(), static_cast<off_t>(before->stx_size));
  if (!content) return {FileState::Unreadable, {}};
  const auto after = files::StatxOf(fd.get());
  const files::FileIdentity identity = files::IdentityOf(*before);
  // Written to while it was read: someone else is at it.
  if (!after || !(files::IdentityOf(*after) == identity)) return {FileState::Changed, {}};
  if (content->size == file.newSize && content->checksum == file.newChecksum) return {FileState::AsRunLeft, identity};
  // An undo cut short earlier may have restored it already.
  if (content->size == file.oldSize && content->checksum == file.oldChecksum) return {FileState::AsBefore, identity};
  return {FileState::Changed, {}};
}

// Takes the file that a restore by rename replaces into the run's record:
// removing it on the spot would wait for the disk to finish writing it,
// when the run wrote it moments ago. Where it cannot go there, the save
// removes it as usual.
class SetAside : public files::SaveWitness {
 public:
  SetAside(UndoRecord& record, const RecordedRun& run, std::uint64_t index)
      : record_(record), run_(run), index_(index) {}
  files::OldFileFate OldFileSwappedOut(int folderFd, const std::string& oldName) override {
    return record_.SetAside(run_, index_, folderFd, oldName) ? files::OldFileFate::MovedAway
                                                             : files::OldFileFate::LeftThere;
  }
  void BeforeInPlaceWrite(int, off_t) override {}
  void Saved(const files::FileIdentity&, off_t, std::uint64_t) override {}

 private:
  UndoRecord& record_;
  const RecordedRun& run_;
  std::uint64_t index_;
};

bool SameFolder(const FileLocation& a, const FileLocation& b) {
  if (a.root != b.root || a.rootDevice != b.rootDevice || a.rootInode != b.rootInode ||
      a.folders.size() != b.folders.size())
    return false;
  for (std::size_t i = 0; i < a.folders.size(); ++i)
    if (a.folders[i].name != b.folders[i].name || a.folders[i].device != b.folders[i].device ||
        a.folders[i].inode != b.folders[i].inode)
      return false;
  return true;
}

// The folders reached, one at a time: the files of one folder follow each
// other in the record, and are reached through the one handle, as the run
// reached them.
class Folders {
 public:
  const Folder* Reach(const FileLocation& where) {
    if (!last_ || !SameFolder(*last_, where)) {
      folder_ = ReachFolder(where);
      last_ = &where;
    }
    return folder_ ? &*folder_ : nullptr;
  }

 private:
  const FileLocation* last_ = nullptr;  // borrowed from the run being undone
  std::optional<Folder> folder_;
};

// The file's folder, with what a dead save left beside the file dealt
// with; the outcome instead when either fails.
const Folder* PrepareFolder(UndoRecord& record, Folders& folders, const FileLocation& where, const UndoHooks& hooks,
                            UndoFileOutcome& outcome) {
  const Folder* folder = folders.Reach(where);
  if (!folder) {
    outcome.result = UndoResult::FolderMovedOrReplaced;
    return nullptr;
  }
  if (!hooks.recover) return folder;
  try {
    // An old file that a dead save left under its new file's name belongs
    // in the record.
    hooks.recover(*folder, where.name, where.displayPath,
                  [&record](int folderFd, const std::string& leftover, int fd, const std::string& name) {
                    return record.TakeLeftOldFile(folderFd, leftover, fd, name);
                  });
  } catch (const base::Failure& failure) {
    outcome.result = UndoResult::RestoreFailed;
    outcome.message = failure.what();
    return nullptr;
  }
  return folder;
}

UndoFileOutcome UndoFile(UndoRecord& record, const RecordedRun& run, const RecordedFile& file,
                         const UndoHooks& hooks, Folders& folders) {
  const FileLocation& where = file.location;
  UndoFileOutcome outcome{where.displayPath, UndoResult::Restored, ""};
  const Folder* folder = PrepareFolder(record, folders, where, hooks, outcome);
  if (!folder) return outcome;
  const Look look = LookAt(*folder, file);
  switch (look.state) {
    case FileState::AsRunLeft: break;
    case FileState::AsBefore: return outcome;
    case FileState::Changed: outcome.result = UndoResult::ChangedSince; return outcome;
    case FileState::Gone: outcome.result = UndoResult::Gone; return outcome;
    case FileState::Unreadable:
      outcome.result = UndoResult::CannotRead;
      outcome.message = base::CannotOpenMessage(where.displayPath);
      return outcome;
  }
  const std::optional<std::string> old = record.OldContent(run, file);
  if (!old) {
    outcome.result = UndoResult::CannotRead;
    outcome.message = base::CannotOpenMessage(record.OldContentPath(run, file));
    return outcome;
  }
  try {
    SetAside witness(record, run, file.index);
    hooks.restore(*folder, where.name, where.displayPath, look.identity, *old, &witness);
  } catch (const base::Failure& failure) {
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
                                               const UndoHooks& hooks, Folders& folders) {
  UndoFileOutcome outcome{file.location.displayPath, UndoResult::Restored, ""};
  if (const Folder* folder = PrepareFolder(record, folders, file.location, hooks, outcome)) {
    switch (LookAt(*folder, file).state) {
      case FileState::AsRunLeft:
      case FileState::Unreadable: return UndoFile(record, run, file, hooks, folders);
      case FileState::AsBefore: return std::nullopt;
      case FileState::Changed:
      case FileState::Gone: break;
    }
  } else if (outcome.result == UndoResult::RestoreFailed) {
    return outcome;  // what the dead save left could not be dealt with
  }
  if (!record.OldContent(run, file)) return std::nullopt;
  return UndoFile(record, run, file, hooks, folders);
}

// An entry the log cannot vouch for is never written: named by its file
// when its pending record survived (and counted restored when the file
// already holds its old content), else by its old content in the record.
UndoFileOutcome ReportDamaged(UndoRecord& record, const RecordedRun& run, const DamagedEntry& entry,
                              const UndoHooks& hooks, Folders& folders) {
  if (!entry.begun) return {record.OldContentPath(run, entry.index), UndoResult::RecordDamaged, ""};
  RecordedFile file = *entry.begun;
  UndoFileOutcome outcome{file.location.displayPath, UndoResult::RecordDamaged, ""};
  // What the run wrote is not known: only the old content can match.
  file.newSize = -1;
  UndoFileOutcome reached = outcome;
  if (const Folder* folder = PrepareFolder(record, folders, entry.begun->location, hooks, reached);
      folder && LookAt(*folder, file).state == FileState::AsBefore)
    outcome.result = UndoResult::Restored;
  return outcome;
}

// Whether the run still holds something another undo could give back.
bool LeavesSomethingBehind(const UndoFileOutcome& file) {
  switch (file.result) {
    case UndoResult::Restored:
    case UndoResult::ChangedSince:
    case UndoResult::Gone:
    case UndoResult::FolderMovedOrReplaced: return false;
    case UndoResult::CannotRead:
    case UndoResult::RestoreFailed:
    case UndoResult::RecordDamaged: return true;
  }
  return true;
}

// The run's entries, done and damaged, in the order they were begun.
template <class Visit>
void ForEachEntryInOrder(const RecordedRun& run, Visit visit) {
  auto done = run.files.begin();
  auto damaged = run.damaged.begin();
  while (done != run.files.end() || damaged != run.damaged.end()) {
    if (damaged == run.damaged.end() || (done != run.files.end() && done->index < damaged->index))
      visit(&*done++, nullptr);
    else
      visit(nullptr, &*damaged++);
  }
}

// Where an entry is, as the undo shows it: the file, or where its old
// content is kept when its record does not say. Not inlined: g++ 12 then
// sees a copy out of an empty array where there is none (-Warray-bounds).
[[gnu::noinline]] std::string EntryPath(UndoRecord& record, const RecordedRun& run, const RecordedFile* done,
                      const DamagedEntry* damaged) {
  if (done) return done->location.displayPath;
  if (damaged->begun) return damaged->begun->location.displayPath;
  return record.OldContentPath(run, damaged->index);
}

}  // namespace

UndoOutcome UndoLastRun(UndoRecord& record, const UndoHooks& hooks) {
  UndoOutcome outcome;
  const std::optional<RecordedRun> run = record.NewestRun();
  if (!run) return outcome;
  outcome.foundRun = true;
  if (run->Damaged()) outcome.damagedLog = record.LogPath(*run);
  if (run->logUnreadable) {
    // Nothing in it can be trusted: no file is touched, and no older run is
    // undone in its place.
    outcome.logUnreadable = true;
    outcome.recordKept = true;
    for (const DamagedEntry& entry : run->damaged)
      outcome.files.push_back({record.OldContentPath(*run, entry.index), UndoResult::RecordDamaged, ""});
    return outcome;
  }
  Folders folders;
  ForEachEntryInOrder(*run, [&](const RecordedFile* done, const DamagedEntry* damaged) {
    const std::string path = EntryPath(record, *run, done, damaged);
    if (hooks.showPath) hooks.showPath(path);
    if (hooks.pumpEvents) hooks.pumpEvents();
    outcome.files.push_back(done ? UndoFile(record, *run, *done, hooks, folders)
                                 : ReportDamaged(record, *run, *damaged, hooks, folders));
  });
  for (const RecordedFile& file : run->pending) {
    if (hooks.showPath) hooks.showPath(file.location.displayPath);
    if (hooks.pumpEvents) hooks.pumpEvents();
    if (auto undone = UndoPendingFile(record, *run, file, hooks, folders)) outcome.files.push_back(std::move(*undone));
  }
  outcome.recordKept = std::any_of(outcome.files.begin(), outcome.files.end(), LeavesSomethingBehind);
  if (!outcome.recordKept) record.DropRun(*run);
  return outcome;
}

UndoOutcome UndoLastRun(const UndoHooks& hooks) {
  UndoRecord record;
  return UndoLastRun(record, hooks);
}

void RecoverBySaveRules(const files::Folder& folder, const std::string& name, const std::string& displayPath,
                        const files::LeftoverKeeper& keeper) {
  files::RecoverLeftovers(folder, name, displayPath, keeper);
}

// The identity is the one the undo took before reading the file, so the
// save is refused if the file changed at any time after the check.
void RestoreBySafeSave(const files::Folder& folder, const std::string& name, const std::string& displayPath,
                       const files::FileIdentity& checked, std::string_view oldContent, files::SaveWitness* witness,
                       const files::SaveSeams* seams) {
  // Written as recorded, CR LF and all: the code page plays no part.
  files::SaveFileSafely(folder, name, displayPath, oldContent, {}, checked, text::LineBreakStyle::CrLf,
                        text::CodePage::Utf8, witness, -1, seams);
}

}  // namespace undo
