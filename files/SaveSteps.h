#pragma once
// Seams of the save and of the undo record, for the tests that stop a run
// at an exact moment (a forked child that ends itself there) or give it a
// file system that refuses the exchange of two names. The caller of a save
// hands them in; the program hands in none: one test of a null pointer
// per moment.

#include <functional>

namespace files {

enum class SaveStep {
  PendingEntryWritten,  // the record's entry for the file, before the save touches it
  NewFileWritten,       // the new file beside the old one, whole and closed
  Exchanged,            // new and old file swapped names
  OldFileKept,          // the witness has the old file (or its content)
  OldContentCopied,     // where the exchange is refused: old content in the record
  RenamedOver,          // where the exchange is refused: new file renamed over the old
  DoneEntryWritten,     // the record's entry says the save is done
};

struct SaveSeams {
  std::function<void(SaveStep)> reached;
  // Stands for renameat2(folder, a, folder, b, RENAME_EXCHANGE).
  std::function<int(int folder, const char* a, const char* b)> exchange;
};

inline void Reached(const SaveSeams* seams, SaveStep step) {
  if (seams && seams->reached) seams->reached(step);
}

// Swaps the two names in folder: 0, or -1 with errno set.
int ExchangeNames(const SaveSeams* seams, int folder, const char* a, const char* b);

}  // namespace files
