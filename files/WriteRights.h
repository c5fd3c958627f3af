#pragma once
// Who may write a file: the one rule for "read-only" on this platform.

#include <sys/types.h>

#include <string>

namespace files {

class Folder;

// Read-only: the mode has no write bit at all. Refused even for root, as
// the read-only attribute it stands for is.
inline bool HasNoWriteBit(mode_t mode) { return (mode & 0222) == 0; }

// Whether a save would be allowed to write the regular file `name` in
// folder: it has a write bit and the process may write it.
bool MayBeWritten(const Folder& folder, const std::string& name);

}  // namespace files
