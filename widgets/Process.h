#pragma once
// Facts about the running process.

#include <string>

namespace platform {

// The running executable's full path as the system reports it (never
// argv[0]), UTF-8 bytes.
std::string ExecutablePath();
// Makes ExecutablePath() report path instead (empty: the real one again),
// for tests of the documents that lie beside the executable.
void SetExecutablePath(std::string path);

// Raises the open-files limit to the hard limit: the walk holds one open
// folder per level of depth.
void RaiseOpenFilesLimit();

}  // namespace platform
