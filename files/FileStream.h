#pragma once
// The file stream: loading a whole file into the buffer and saving the
// buffer back without ever leaving a file cut short or a temporary behind.
//
// Files are named relative to an open folder; displayPath is the path text
// the caller built, used only in messages. Names and paths are UTF-8 bytes,
// used exactly as given.
//
// A load passes through these, each a different thing:
//   FileBytes     a file's whole bytes, as read, and its identity as opened;
//   PreparedText  bytes made ready for the buffer (CR LF breaks), with what
//                 that found: their line breaks, size and checksum;
//   PreparedFile  a file's PreparedText and its identity, as a load checked it;
//   EarlyRead     a file the read-ahead read and prepared: only a hint, until
//                 the load has checked the file still holds those bytes;
//   FileAsLoaded  (BufferFile.h) what a load into the buffer found out about
//                 the file, kept for its save: no text, the buffer holds that.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/FileDescriptor.h"
#include "files/EarlyRead.h"
#include "files/FileIdentity.h"
#include "files/PreparedText.h"
#include "files/WholeFileBuffer.h"
#include "text/LineBreaks.h"

namespace platform {

class Folder;

// A file's whole bytes, as read.
struct FileBytes {
  std::string bytes;
  FileIdentity identity;  // of the opened file, as it was opened
  FileDescriptor file;    // that file, still open: a save locks and copies from it
};

// The whole content of the regular file `name` in folder.
// expectedEntry: the enumeration's entry; the file is then neither followed
// through a symbolic link nor opened at all when name is some other file
// now. Without it, a link is followed.
// Throws Failure: CannotOpenMessage (missing, not a regular file, other file,
// read error) or MemoCapacityMessage (larger than capacity; nothing read).
FileBytes ReadWholeFile(const Folder& folder, const std::string& name, const std::string& displayPath,
                        std::size_t capacity, const FileIdentity* expectedEntry);
// The same for a path text, split at its last "/" (the side documents).
FileBytes ReadWholeFile(const std::string& path, std::size_t capacity, const FileIdentity* expectedEntry = nullptr);

// A file's text made ready for the buffer.
struct PreparedFile {
  PreparedText text;
  FileIdentity identity;  // of the file as the load found it
  FileDescriptor file;    // that file, still open
};

// The same load with what the read-ahead found of the file: the same
// checks and failures, made on the file it opened. Its bytes stand for the
// content when StillAsRead says so and it was read the same way; otherwise
// the file is loaded anew. The text is made ready by `reading`.
PreparedFile ReadWholeFile(const Folder& folder, const std::string& name, const std::string& displayPath,
                           std::size_t capacity, const FileIdentity& expectedEntry, EarlyRead early,
                           TextReading reading = SystemReading());

// What a witness did with the old file swapped out of a save's way.
enum class OldFileFate { MovedAway, LeftThere };

// Told what a save does, for an undo record. The descriptors and names it
// receives are the save's: use them within the call only.
class SaveWitness {
 public:
  virtual ~SaveWitness() = default;
  // Before the save touches anything: what it will write, its size and
  // ChecksumOf it. A Failure thrown here stops the save with the file
  // unchanged.
  virtual void WillSave(off_t /*newSize*/, std::uint64_t /*newChecksum*/) {}
  // Save by rename: the new file has been swapped in; `oldName` in the
  // folder `folderFd` now holds the old file. The witness may move it away
  // (renameat into its record); what it leaves there the save removes once
  // Saved has returned. A Failure thrown here, with the old file still at
  // oldName, swaps it back: the file stays unchanged.
  virtual OldFileFate OldFileSwappedOut(int folderFd, const std::string& oldName) = 0;
  // Save in place, before anything is written, and a save by rename where
  // the file system refuses to swap names, before the rename: `oldFd` reads
  // the old content (use pread), `oldSize` bytes. A Failure thrown here
  // stops the save with the file unchanged.
  virtual void BeforeInPlaceWrite(int oldFd, off_t oldSize) = 0;
  // After a successful save: the file now, its size and ChecksumOf its
  // content. A Failure thrown here takes a save by rename back (the old
  // file swapped back in, or its content renamed back) before it comes out
  // of the save; a save in place comes out saved.
  virtual void Saved(const FileIdentity& identity, off_t size, std::uint64_t checksum) = 0;
  // Saved failed after the witness moved the old file away: put it back at
  // `oldName` in `folderFd` for the save to swap back in. False (the old
  // file staying with the witness) when it cannot.
  virtual bool ReturnOldFile(int /*folderFd*/, const std::string& /*oldName*/) { return false; }
  // Saved failed and the save has been taken back: the file is as it was.
  virtual void TakenBack() {}
};

// Makes front + back, written in style, the whole content of `name` in
// folder, or leaves the file exactly as it was. loaded: the identity the
// file had when loaded; the save is refused when it has changed since.
// By rename where that keeps everything (owner, mode, every extended
// attribute), else in place behind a copy of the old content.
// Throws Failure: CannotCreateMessage (read-only, not writable, not a
// regular file, changed since loaded, nothing creatable beside it),
// StreamWriteErrorMessage (a write or close failed; file unchanged) or
// WriteErrorKeptInMessage (the old content could not be put back after a
// failed write in place: it is in the copy named).
// loadedFile: the file as the load opened it, when still open; the save
// then takes the old file from it instead of opening the name again.
// Returns the identity of the file now there.
// The process must ignore SIGXFSZ, so that a file-size limit shows as a
// short write instead of ending the program.
FileIdentity SaveFileSafely(const Folder& folder, const std::string& name, const std::string& displayPath,
                            std::string_view front, std::string_view back, const FileIdentity& loaded,
                            LineBreakStyle style, SaveWitness* witness = nullptr,
                            CodePage cp = SystemCodePage(), int loadedFile = -1);
// The same for a path text, split at its last "/"; without loaded, the
// file may be new and is not checked for changes.
FileIdentity SaveFileSafely(const std::string& path, std::string_view front, std::string_view back,
                            const FileIdentity* loaded, LineBreakStyle style = LineBreakStyle::CrLf);

}  // namespace platform
