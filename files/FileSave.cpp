#include "files/FileSave.h"

// Saving: a new file renamed over the old one where that keeps all of the
// old file's metadata, else a write in place behind a copy of the old
// content. Every call is relative to the file's folder.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "base/Failure.h"
#include "files/FileIo.h"
#include "files/FileMetadata.h"
#include "files/FileStream.h"
#include "files/Folder.h"
#include "files/SaveBackup.h"
#include "files/SaveMark.h"
#include "files/SaveNames.h"
#include "files/SaveSteps.h"
#include "files/SavedContent.h"
#include "files/WriteRights.h"
#include "text/CodePage.h"

using namespace base;
using namespace text;

namespace files {
namespace {

struct Target {
  const Folder& folder;
  const std::string& name;
  const std::string& displayPath;
  const SaveSeams* seams = nullptr;
  int Fd() const { return folder.Fd(); }
};

[[noreturn]] void Refuse(const Target& target, const char* reason) {
  throw Failure(FailureKind::CannotCreate, CannotCreateMessage(target.displayPath), Cause{reason, 0});
}
[[noreturn]] void CannotCreate(const Target& target, const char* call, int error = errno) {
  Fail(FailureKind::CannotCreate, CannotCreateMessage(target.displayPath), call, error);
}

// The file as it is before the save; nullopt when there is none yet.
// Refuses what may not be written: not a regular file, no write bit at all
// (even for root), no right to write it, or changed since it was loaded.
std::optional<struct statx> CheckWritable(const Target& target, const FileIdentity* loaded) {
  const auto st = StatxAt(target.Fd(), target.name);
  if (!st) {
    if (errno == ENOENT && !loaded) return std::nullopt;
    CannotCreate(target, "statx");
  }
  if (!S_ISREG(st->stx_mode)) Refuse(target, "not a regular file");
  if (HasNoWriteBit(st->stx_mode)) Refuse(target, "read-only: no write bit");
  if (::faccessat(target.Fd(), target.name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
    CannotCreate(target, "faccessat");
  if (loaded && !(IdentityOf(*st) == *loaded)) Refuse(target, "changed since it was loaded");
  return st;
}

void CheckUnchanged(const Target& target, const struct statx& now, const struct statx& checked) {
  if (!(IdentityOf(now) == IdentityOf(checked))) Refuse(target, "changed since it was loaded");
}

// Opens the file for the save, insisting on the file checked.
FileDescriptor OpenChecked(const Target& target, int access, const struct statx& old) {
  FileDescriptor fd = OpenAt(target.Fd(), target.name, access | O_NOFOLLOW | O_NONBLOCK);
  if (!fd) CannotCreate(target, "openat");
  const auto st = StatxOf(fd.get());
  if (!st) CannotCreate(target, "statx");
  CheckUnchanged(target, *st, old);
  return fd;
}

// The new file of a save by rename, locked under its fixed name, removed
// (still locked) unless it has been renamed into place.
class NewFile {
 public:
  NewFile(const Target& target, mode_t mode) : folder_(target.Fd()), name_(NewFileNameFor(target.name)) {
    writer_ = CreateLocked(folder_, name_, O_RDWR, mode, &created_);
    if (!writer_) CannotCreate(target, "openat");
    held_ = Duplicate(writer_.get());
    if (!held_) {
      const int error = errno;
      Remove();
      CannotCreate(target, "dup", error);
    }
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    if (!placed_) Remove();
  }
  int Fd() const { return held_.get(); }
  const std::string& Name() const { return name_; }
  // Its statx as created: its owner and group, which only a chown changes.
  const struct statx& Created() const { return created_; }
  // close reports what the file system could not write.
  bool CloseWriter() { return writer_.CloseChecked(); }
  void Placed() { placed_ = true; }

 private:
  void Remove() { ::unlinkat(folder_, name_.c_str(), 0); }

  int folder_;
  std::string name_;
  FileDescriptor writer_;
  FileDescriptor held_;  // the same open file: keeps the lock past the writer's close
  struct statx created_ {};
  bool placed_ = false;
};

// The message names no file: the cause names the one being saved.
[[noreturn]] void WriteError(const Target& target, const char* call, int error = errno) {
  throw Failure(FailureKind::WriteError, StreamWriteErrorMessage(), Cause{call, error, target.displayPath});
}

// Where the file system does not swap names at all (NFS, SMB, most FUSE
// file systems), as opposed to a fault.
bool ExchangeUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

FileIdentity WrittenIdentity(const Target& target, const NewFile& fresh) {
  const auto written = StatxOf(fresh.Fd());  // after the rename, which sets its change time
  if (!written) CannotCreate(target, "statx");
  return IdentityOf(*written);
}

// While the failure that stopped a save by exchange is being handled: the
// old file, back under the new file's name, is swapped back in and that
// failure goes on. When even that fails the old file stays where it is and
// the failure names it; the next run's recovery hands it to the record.
[[noreturn]] void SwapBack(const Target& target, NewFile& fresh, SaveWitness& witness) {
  if (ExchangeNames(target.seams, target.Fd(), fresh.Name().c_str(), target.name.c_str()) == 0) {
    witness.TakenBack();
    throw;
  }
  const int error = errno;
  fresh.Placed();
  Fail(FailureKind::WriteError, WriteErrorKeptInMessage(target.displayPath, BesidePath(target.displayPath, fresh.Name())), "renameat2", error);
}

// The new file and the old one have swapped names: the witness takes the
// old file, and the new one stays only once the witness has recorded it.
FileIdentity KeepExchanged(const Target& target, NewFile& fresh, const SavedContent& content, SaveWitness& witness) {
  const int folder = target.Fd();
  OldFileFate fate = OldFileFate::LeftThere;
  try {
    fate = witness.OldFileSwappedOut(folder, fresh.Name());
  } catch (...) {
    SwapBack(target, fresh, witness);
  }
  Reached(target.seams, SaveStep::OldFileKept);
  FileIdentity identity;
  try {
    identity = WrittenIdentity(target, fresh);
    witness.Saved(identity, identity.size, content.Checksums().whole);
  } catch (...) {
    if (fate == OldFileFate::LeftThere || witness.ReturnOldFile(folder, fresh.Name()))
      SwapBack(target, fresh, witness);
    fresh.Placed();  // the old file stays with the witness
    throw;
  }
  // What the witness left of the old file goes; its lock keeps other
  // instances off it until then.
  if (fate == OldFileFate::LeftThere) ::unlinkat(folder, fresh.Name().c_str(), 0);
  fresh.Placed();
  return identity;
}

// Renames a copy of the old content, read from the old file still open,
// over the file again. False when it cannot.
bool RenameOldContentBack(const Target& target, int oldFd, const struct statx& old) {
  try {
    NewFile back(target, 0600);
    if (CopyBytes(oldFd, 0, back.Fd(), static_cast<off_t>(old.stx_size)) == WriteOutcome::Short) return false;
    if (!back.CloseWriter() || CopyMetadata(oldFd, old, back.Fd(), back.Created()) == MetadataCopy::Impossible)
      return false;
    if (::renameat(target.Fd(), back.Name().c_str(), target.Fd(), target.name.c_str()) != 0) return false;
    back.Placed();
    return true;
  } catch (const Failure&) {
    return false;
  }
}

// Where names cannot be swapped: the witness copies the old content first,
// then the new file is renamed over the old one.
FileIdentity RenameOverRecorded(const Target& target, NewFile& fresh, int oldFd, const struct statx& old,
                                const SavedContent& content, SaveWitness& witness) {
  witness.BeforeInPlaceWrite(oldFd, static_cast<off_t>(old.stx_size));
  Reached(target.seams, SaveStep::OldContentCopied);
  const auto now = StatxAt(target.Fd(), target.name);  // changed while it was copied?
  if (!now) CannotCreate(target, "statx");
  CheckUnchanged(target, *now, old);
  if (::renameat(target.Fd(), fresh.Name().c_str(), target.Fd(), target.name.c_str()) != 0)
    CannotCreate(target, "renameat");
  fresh.Placed();
  Reached(target.seams, SaveStep::RenamedOver);
  try {
    const FileIdentity identity = WrittenIdentity(target, fresh);
    witness.Saved(identity, identity.size, content.Checksums().whole);
    return identity;
  } catch (...) {
    // Failing that, the witness holds the old content.
    if (RenameOldContentBack(target, oldFd, old)) witness.TakenBack();
    throw;
  }
}

// Puts the new file in place of the old one, telling the witness.
FileIdentity PutInPlaceRecorded(const Target& target, NewFile& fresh, int oldFd, const struct statx& old,
                                const SavedContent& content, SaveWitness& witness) {
  // A file system that guards a rename over an old file by starting the
  // new file's writeback (ext4's auto_da_alloc) does not do so for an
  // exchange: start it here, so that the swap is as safe against a power
  // loss as the plain rename. It does not wait for the disk.
  ::sync_file_range(fresh.Fd(), 0, 0, SYNC_FILE_RANGE_WRITE);
  if (ExchangeNames(target.seams, target.Fd(), fresh.Name().c_str(), target.name.c_str()) == 0) {
    Reached(target.seams, SaveStep::Exchanged);
    return KeepExchanged(target, fresh, content, witness);
  }
  if (!ExchangeUnsupported(errno)) CannotCreate(target, "renameat2");
  return RenameOverRecorded(target, fresh, oldFd, old, content, witness);
}

// Renames the new file over the old one, or into place where there is none.
FileIdentity PutInPlace(const Target& target, NewFile& fresh, const std::optional<struct statx>& old) {
  const int folder = target.Fd();
  const char* from = fresh.Name().c_str();
  if (!old) {
    if (::renameat2(folder, from, folder, target.name.c_str(), RENAME_NOREPLACE) != 0) CannotCreate(target, "renameat2");
  } else if (::renameat(folder, from, folder, target.name.c_str()) != 0) {
    CannotCreate(target, "renameat");
  }
  fresh.Placed();
  return WrittenIdentity(target, fresh);
}

// nullopt when the new file cannot carry all of the old one's metadata.
// loadedFile: the old file as loaded and still open, or -1.
std::optional<FileIdentity> SaveByRename(const Target& target, const SavedContent& content,
                                         const std::optional<struct statx>& old, SaveWitness* witness,
                                         int loadedFile) {
  NewFile fresh(target, old ? 0600 : 0666);
  if (content.WriteTo(fresh.Fd()) == WriteOutcome::Short) WriteError(target, "write");
  if (!fresh.CloseWriter()) WriteError(target, "close");
  Reached(target.seams, SaveStep::NewFileWritten);
  FileDescriptor reopened;
  int oldFile = loadedFile;
  if (old) {
    // The file loaded is the file checked: the name held it, unchanged, as
    // the check began.
    if (oldFile < 0) {
      reopened = OpenChecked(target, O_RDONLY, *old);
      oldFile = reopened.get();
    }
    // Locked, so that once it bears the new file's name no other instance removes it.
    (void)TryLock(oldFile);
    // After the write: writing clears set-id bits and file capabilities.
    if (CopyMetadata(oldFile, *old, fresh.Fd(), fresh.Created()) == MetadataCopy::Impossible) return std::nullopt;
    const auto now = StatxAt(target.Fd(), target.name);  // changed while we wrote?
    if (!now) CannotCreate(target, "statx");
    CheckUnchanged(target, *now, *old);
  }
  if (old && witness) return PutInPlaceRecorded(target, fresh, oldFile, *old, content, *witness);
  const FileIdentity identity = PutInPlace(target, fresh, old);
  if (witness) witness->Saved(identity, identity.size, content.Checksums().whole);
  return identity;
}

// Lets go, as the save ends, of the lock held through the load's
// descriptor, which outlives the save.
class LoadLockRelease {
 public:
  explicit LoadLockRelease(int loadedFile) : fd_(loadedFile) {}
  ~LoadLockRelease() {
    if (fd_ >= 0) ::flock(fd_, LOCK_UN);
  }
  LoadLockRelease(const LoadLockRelease&) = delete;
  LoadLockRelease& operator=(const LoadLockRelease&) = delete;

 private:
  int fd_;
};

// Writes over the old file itself, keeping its inode, links, owner and
// attributes. A copy of the old content beside it restores the file if the
// write fails, and the next run if the program dies meanwhile.
// loadedFile: the file as loaded and still open, or -1.
FileIdentity SaveInPlace(const Target& target, const SavedContent& content, const struct statx& old,
                         SaveWitness* witness, int loadedFile) {
  FileDescriptor file = OpenChecked(target, O_RDWR, old);
  // A lock belongs to an open file, and the load's may hold it already (the
  // save by rename took it): this new one's would be refused by it. The
  // save locks through the load's, and lets go as it ends.
  const int lockFd = loadedFile >= 0 ? loadedFile : file.get();
  const LoadLockRelease release(loadedFile);
  // Before the mark: a mark that outlived a failed dup would name a copy
  // that is gone.
  FileDescriptor restorer = Duplicate(file.get());  // outlives the checked close
  if (!restorer) CannotCreate(target, "dup");
  const off_t newSize = content.Size();
  const ContentChecksums sums = content.Checksums();
  SaveBackup backup =
      SaveBackup::Create(target.folder, target.name, target.displayPath, file.get(), old, newSize, sums);
  if (witness) witness->BeforeInPlaceWrite(file.get(), static_cast<off_t>(old.stx_size));
  // Another name of the file has no copy beside it: the file itself says
  // where its copy is while it is being written.
  MarkSaveInPlace(file.get(), lockFd, target.displayPath, backup.DisplayPath());
  const char* failed = nullptr;
  if (content.WriteTo(file.get()) == WriteOutcome::Short) failed = "write";
  else if (::ftruncate(file.get(), newSize) != 0) failed = "ftruncate";
  else if (UnmarkSaveInPlace(file.get()); !file.CloseChecked()) failed = "close";
  if (failed) {
    const int error = errno;
    if (!backup.RestoreInto(restorer.get())) {
      backup.Keep();
      Fail(FailureKind::WriteError, WriteErrorKeptInMessage(target.displayPath, backup.DisplayPath()), failed, error);
    }
    UnmarkSaveInPlace(restorer.get());
    WriteError(target, failed, error);
  }
  const auto written = StatxOf(restorer.get());
  if (!written) CannotCreate(target, "statx");
  const FileIdentity identity = IdentityOf(*written);
  if (!witness) return identity;
  try {
    witness->Saved(identity, newSize, sums.whole);
  } catch (...) {
    // The record could not say the save is done: the old content goes back
    // from the copy, which stays and is named where even that fails.
    if (!backup.RestoreInto(restorer.get())) {
      backup.Keep();
      Fail(FailureKind::WriteError, WriteErrorKeptInMessage(target.displayPath, backup.DisplayPath()), "restore", errno);
    }
    witness->TakenBack();
    throw;
  }
  return identity;
}

FileIdentity Save(const Target& target, const SavedContent& content, const FileIdentity* loaded,
                  SaveWitness* witness, int loadedFile = -1) {
  const auto old = CheckWritable(target, loaded);
  if (witness) witness->WillSave(content.Size(), content.Checksums().whole);
  // A rename would cut the other hard links off from the new content.
  if (old && old->stx_nlink > 1) return SaveInPlace(target, content, *old, witness, loadedFile);
  if (auto saved = SaveByRename(target, content, old, witness, loadedFile)) return *saved;
  return SaveInPlace(target, content, *old, witness, loadedFile);
}

}  // namespace

bool MayBeWritten(const Folder& folder, const std::string& name) {
  try {
    return CheckWritable(Target{folder, name, name, nullptr}, nullptr).has_value();
  } catch (const Failure&) {
    return false;
  }
}

FileIdentity SaveFileSafely(const Folder& folder, const std::string& name, const std::string& displayPath,
                            std::string_view front, std::string_view back, const FileIdentity& loaded,
                            LineBreakStyle style, CodePage cp, SaveWitness* witness, int loadedFile,
                            const SaveSeams* seams) {
  const SavedContent content(front, back, style, cp);
  return Save(Target{folder, name, displayPath, seams}, content, &loaded, witness, loadedFile);
}

FileIdentity SaveFileSafely(const std::string& path, std::string_view front, std::string_view back,
                            const FileIdentity* loaded) {
  const auto [folderPath, name] = SplitPath(path);
  const auto folder = Folder::Open(folderPath);
  if (!folder || name.empty()) Fail(FailureKind::CannotCreate, CannotCreateMessage(path), "openat", folder ? EISDIR : errno);
  // Written with CR LF as they are: the code page plays no part.
  const SavedContent content(front, back, LineBreakStyle::CrLf, CodePage::Utf8);
  return Save(Target{*folder, name, path, nullptr}, content, loaded, nullptr);
}

}  // namespace files
