#pragma once
// The undo: takes the most recent run back, file by file, wherever the
// file is still exactly as that run left it; everything else is left as it
// is and reported. The record of the run goes only once nothing in it is
// left to give back: every file restored, or changed since by someone else.
// Otherwise it stays, and the next undo goes on with the same run.

#include "files/FileIdentity.h"
#include "files/FileSave.h"
#include "files/SaveBackup.h"
#include "undo/UndoRecord.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace undo {

enum class UndoResult {
  Restored,               // holds its old content again
  ChangedSince,           // not as the run left it: someone changed it since
  Gone,                   // no longer in its folder
  FolderMovedOrReplaced,  // a folder on the way is not the one the run saw
  CannotRead,             // the file, or the record's copy, cannot be read
  RestoreFailed,          // the save of the old content failed
  RecordDamaged,          // the record's entry for it cannot be read
};

struct UndoFileOutcome {
  // The file; for an entry whose file is not known, its old content in the
  // record.
  std::string displayPath;
  UndoResult result = UndoResult::Restored;
  std::string message;  // the failure's message, for CannotRead and RestoreFailed
};

struct UndoOutcome {
  bool foundRun = false;               // false: there was nothing to undo
  std::string damagedLog;              // the run's log when it is damaged
  bool logUnreadable = false;          // so damaged that nothing was undone
  bool recordKept = false;             // the run stays for another undo
  std::vector<UndoFileOutcome> files;  // in the order the run recorded them
  std::size_t Count(UndoResult result) const;
  std::size_t RestoredCount() const { return Count(UndoResult::Restored); }
  std::size_t LeftCount() const { return files.size() - RestoredCount(); }
};

// Writes a file's old content back with a safe save, in the folder reached,
// refused when the file is no longer `checked` (as the undo found it). The
// witness takes the file that the save replaces into the run's record, so
// that it is removed with the record, by the sweeper, instead of during
// the undo. Throws base::Failure when it cannot.
using RestoreFile =
    std::function<void(const files::Folder& folder, const std::string& name, const std::string& displayPath,
                       const files::FileIdentity& checked, std::string_view oldContent,
                       files::SaveWitness* witness)>;
// Deals with what a save that died left beside the file (an undo's own
// among them) before the file is looked at; an old file left there goes to
// the keeper. Throws base::Failure when it cannot.
using RecoverFile = std::function<void(const files::Folder& folder, const std::string& name,
                                       const std::string& displayPath, const files::LeftoverKeeper& keeper)>;

struct UndoHooks {
  std::function<void(const std::string& displayPath)> showPath;  // before each file
  std::function<void()> pumpEvents;                              // after showPath
  RecoverFile recover;                                           // may be empty
  RestoreFile restore;
};

// The file stream's own: RecoverLeftovers, and a safe save refused when
// the file changed after the check.
void RecoverBySaveRules(const files::Folder& folder, const std::string& name, const std::string& displayPath,
                        const files::LeftoverKeeper& keeper);
// seams: the tests' hooks in the save, none in the program.
void RestoreBySafeSave(const files::Folder& folder, const std::string& name, const std::string& displayPath,
                       const files::FileIdentity& checked, std::string_view oldContent,
                       files::SaveWitness* witness = nullptr, const files::SaveSeams* seams = nullptr);

// Undoes the newest recorded run, then removes its record unless it must
// stay. A run whose log cannot be read is not undone at all, and no older
// run is undone in its place. Opens and locks the record in the state
// folder: Failure (CannotCreateMessage naming the folder) when it cannot be
// used, before any file is written, or when the record cannot be removed at
// the end (an undo again then finds the files it gave back already
// restored, and counts them so).
UndoOutcome UndoLastRun(const UndoHooks& hooks);
// The same with a record already open.
UndoOutcome UndoLastRun(UndoRecord& record, const UndoHooks& hooks);

}  // namespace undo
