#pragma once
// The file stream's load: a whole file read, checked and made ready for
// the buffer. Its save is in files/FileSave.h.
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
#include <optional>
#include <string_view>

#include "base/FileDescriptor.h"
#include "base/UninitializedVector.h"
#include "files/EarlyRead.h"
#include "files/FileIdentity.h"
#include "files/PreparedText.h"
#include "files/WholeFileBuffer.h"
#include "text/LineBreaks.h"

namespace files {

class Folder;

// A file's whole bytes, as read.
struct FileBytes {
  std::string bytes;
  FileIdentity identity;  // of the opened file, as it was opened
  base::FileDescriptor file;    // that file, still open: a save locks and copies from it
};

// The whole content of the regular file `name` in folder.
// expectedEntry: the enumeration's entry; the file is then neither followed
// through a symbolic link nor opened at all when name is some other file
// now. Without it, a link is followed.
// Throws Failure: CannotOpenMessage (missing, not a regular file, other file,
// read error) or MemoCapacityMessage (larger than capacity; nothing read).
FileBytes ReadWholeFile(const Folder& folder, const std::string& name, const std::string& displayPath,
                        std::size_t capacity, const FileIdentity* expectedEntry);
// The same load and checks into a buffer the caller keeps from file to
// file, for files that are mostly only searched: no new memory is cleared
// or faulted in for each. The bytes stand in scratch until the next read
// into it; the file is closed again.
struct FileBytesView {
  std::string_view bytes;
  FileIdentity identity;  // of the opened file, as it was opened
};
using LoadScratch = base::UninitializedVector<char>;
FileBytesView ReadWholeFileInto(LoadScratch& scratch, const Folder& folder, const std::string& name,
                                const std::string& displayPath, std::size_t capacity,
                                const FileIdentity& expectedEntry);
// The same for a path text, split at its last "/" (the side documents).
FileBytes ReadWholeFile(const std::string& path, std::size_t capacity, const FileIdentity* expectedEntry = nullptr);

// A file's text made ready for the buffer.
struct PreparedFile {
  PreparedText text;
  FileIdentity identity;  // of the file as the load found it
  base::FileDescriptor file;    // that file, still open
};

// The same load with what the read-ahead found of the file: the same
// checks and failures, made on the file it opened. Its bytes stand for the
// content when StillAsRead says so and it was read the same way; otherwise
// the file is loaded anew. The text is made ready by `reading`.
PreparedFile ReadWholeFile(const Folder& folder, const std::string& name, const std::string& displayPath,
                           std::size_t capacity, const FileIdentity& expectedEntry, EarlyRead early,
                           text::TextReading reading);

// The checks of that load, made on the file the read-ahead opened, without
// its bytes: the file's identity where it still holds what was read ahead;
// none where it changed since or another file is under the name now, and
// a load must read it anew. Fails as the load fails.
std::optional<FileIdentity> StillAsReadAhead(const Folder& folder, const std::string& name,
                                             const std::string& displayPath, std::size_t capacity,
                                             const FileIdentity& expectedEntry, const EarlyRead& early);

}  // namespace files
