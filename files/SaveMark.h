#pragma once
// A file written in place carries, for as long as the write lasts, where
// the copy of its old content lies. A run that meets the file through
// another hard link, whose name has no copy beside it, then still finds
// the interrupted save instead of taking the half-written file for text.

#include <string>

namespace files {

// Marks the open file (best effort: a file system without user
// attributes keeps no mark) and locks it for the length of the save,
// through lockFd: fd itself, or another open file of it that may hold the
// lock already. Throws Failure (SavedElsewhereMessage) when another
// process holds it.
void MarkSaveInPlace(int fd, int lockFd, const std::string& displayPath, const std::string& backupDisplayPath);
// Takes the mark away once the file is whole again.
void UnmarkSaveInPlace(int fd);
// Refuses a file that carries a mark: naming its copy when the save that
// marked it died, or as saved elsewhere while that save goes on.
void RefuseMarkedFile(int fd, const std::string& displayPath);

}  // namespace files
