#pragma once
// Facts about the running process.

#include <string>

namespace widgets {

// The running executable's full path as the system reports it (never
// argv[0]), UTF-8 bytes.
std::string ExecutablePath();
// Makes ExecutablePath() report path instead (empty: the real one again),
// for tests of the documents that lie beside the executable.
void SetExecutablePath(std::string path);

}  // namespace widgets
