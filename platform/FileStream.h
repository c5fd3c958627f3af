#pragma once
// The file stream: loading a whole file into the buffer and saving the
// buffer back without ever leaving a file cut short or a temporary behind.
//
// Paths are UTF-8 bytes, used exactly as given.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace platform {

// Which file a path named, and in what state, when it was looked at.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec mtime{};
};

bool operator==(const FileIdentity& a, const FileIdentity& b);
FileIdentity IdentityOf(const struct stat& st);
// Same device and inode: the same file, whatever its state.
bool SameFile(const FileIdentity& a, const FileIdentity& b);

// A string of size zero bytes for a whole file's text. Large ones are offered
// to the kernel for huge pages: on some machines faulting in a fresh
// 100 MiB buffer page by page costs more than reading the file.
std::string MakeWholeFileBuffer(std::size_t size);

struct LoadedFile {
  std::string bytes;
  FileIdentity identity;  // of the opened file, as it was opened
};

// The whole content of the regular file at path.
// expectedEntry: the enumeration's lstat of the entry path should name; the
// file is then neither followed through a symbolic link nor opened at all
// when path names some other file. Without it, links are followed.
// Throws Failure: CannotOpenMessage (missing, not a regular file, other file,
// read error) or MemoCapacityMessage (larger than capacity; nothing read).
LoadedFile ReadWholeFile(const std::string& path, std::size_t capacity,
                         const FileIdentity* expectedEntry = nullptr);

// Whether a save would be allowed to write the regular file at path: it
// has a write bit and the process may write it.
bool MayBeWritten(const std::string& path);

// Makes front + back the whole content of the file at path, or leaves the
// file exactly as it was. loaded: the identity the file had when loaded; the
// save is refused when the file on disk has changed since.
// Throws Failure: CannotCreateMessage (read-only, not writable, not a regular
// file, changed since loaded, temporary not creatable) or
// StreamWriteErrorMessage (a write came up short).
// Returns the identity of the file now at path.
// The process must ignore SIGXFSZ, so that a file-size limit shows as a
// short write instead of ending the program.
FileIdentity SaveFileSafely(const std::string& path, std::string_view front, std::string_view back,
                            const FileIdentity* loaded);

}  // namespace platform
