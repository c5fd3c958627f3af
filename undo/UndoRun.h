#pragma once
// The undo: takes the most recent run back, file by file, wherever the
// file is still exactly as that run left it; everything else is left as it
// is and reported.

#include "undo/UndoRecord.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Folder;
}

namespace run {

enum class UndoResult {
  Restored,               // holds its old content again
  ChangedSince,           // not as the run left it: someone changed it since
  Gone,                   // no longer in its folder
  FolderMovedOrReplaced,  // a folder on the way is not the one the run saw
  CannotRead,             // the file, or the record's copy, cannot be read
  RestoreFailed,          // the save of the old content failed
};

struct UndoFileOutcome {
  std::string displayPath;
  UndoResult result = UndoResult::Restored;
  std::string message;  // the failure's message, for CannotRead and RestoreFailed
};

struct UndoOutcome {
  bool foundRun = false;               // false: there was nothing to undo
  std::vector<UndoFileOutcome> files;  // in the order the run recorded them
  std::size_t Count(UndoResult result) const;
  std::size_t RestoredCount() const { return Count(UndoResult::Restored); }
  std::size_t LeftCount() const { return files.size() - RestoredCount(); }
};

// Writes a file's old content back with a safe save, in the folder reached.
// Throws platform::Failure when it cannot.
using RestoreFile = std::function<void(const platform::Folder& folder, const std::string& name,
                                       const std::string& displayPath, std::string_view oldContent)>;

struct UndoHooks {
  std::function<void(const std::string& displayPath)> showPath;  // before each file
  std::function<void()> pumpEvents;                              // after showPath
  RestoreFile restore;
};

// Undoes the newest recorded run, then removes its record. Opens and locks
// the record in the state folder: Failure (CannotCreateMessage naming the
// folder) when it cannot be used, before any file is written, or when the
// record cannot be removed at the end (an undo again then finds the files
// it gave back already restored, and counts them so).
UndoOutcome UndoLastRun(const UndoHooks& hooks);
// The same with a record already open.
UndoOutcome UndoLastRun(UndoRecord& record, const UndoHooks& hooks);

}  // namespace run
