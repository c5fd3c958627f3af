#pragma once
// The file stream's save: the buffer's text made a file's whole content
// without ever leaving the file cut short, mixed, missing or a temporary
// behind, and a witness told what the save does, for an undo record.
//
// Files are named relative to an open folder; displayPath is the path text
// the caller built, used only in messages. Names and paths are UTF-8 bytes,
// used exactly as given.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "files/FileIdentity.h"
#include "text/CodePage.h"
#include "text/LineBreaks.h"

namespace files {

class Folder;
struct SaveSeams;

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

// Makes front + back, written in style (its line breaks found by the
// double-byte rule of cp), the whole content of `name` in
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
// seams: the tests' hooks at each step, none in the program.
// The process must ignore SIGXFSZ, so that a file-size limit shows as a
// short write instead of ending the program.
FileIdentity SaveFileSafely(const Folder& folder, const std::string& name, const std::string& displayPath,
                            std::string_view front, std::string_view back, const FileIdentity& loaded,
                            text::LineBreakStyle style, text::CodePage cp, SaveWitness* witness = nullptr,
                            int loadedFile = -1, const SaveSeams* seams = nullptr);
// The same for a path text, split at its last "/", written as it is (its
// CR LF kept, so no code page is involved); without loaded, the file may be
// new and is not checked for changes.
FileIdentity SaveFileSafely(const std::string& path, std::string_view front, std::string_view back,
                            const FileIdentity* loaded);

}  // namespace files
