// The undo command: puts back every file of the last recorded run that is
// still as that run left it, under the same guard as a run, and lists in
// the working buffer what was restored and what was left and why.

#include "base/Failure.h"
#include "files/FileIdentity.h"
#include "files/FileStream.h"
#include "files/Folder.h"
#include "run/Replacement.h"
#include "run/RunEnd.h"
#include "run/RunState.h"
#include "text/CodePage.h"
#include "text/NameText.h"
#include "text/TextBuffer.h"
#include "undo/UndoRun.h"

#include <cerrno>

using namespace platform;

namespace run {

namespace {

// Writes the old content back with a safe save, refused when the file
// changes between the undo's check and the save.
void RestoreOldContent(const Folder& folder, const std::string& name, const std::string& displayPath,
                       std::string_view oldContent) {
  const auto now = StatxAt(folder.Fd(), name);
  if (!now) throw Failure(CannotCreateMessage(displayPath), Cause{"statx", errno});
  SaveFileSafely(folder, name, displayPath, oldContent, {}, IdentityOf(*now), LineBreakStyle::CrLf);
}

const char* LeftReason(UndoResult result) {
  switch (result) {
    case UndoResult::Restored: break;
    case UndoResult::ChangedSince: return "戻せません　変更されています　";
    case UndoResult::Gone: return "戻せません　見つかりません　";
    case UndoResult::FolderMovedOrReplaced: return "戻せません　ﾌｫﾙﾀﾞが移動か置換されています　";
    case UndoResult::CannotRead: return "戻せません　読めません　";
    case UndoResult::RestoreFailed: return "戻せません　書き込めません　";
  }
  return "";
}

void WriteOutcome(TextBuffer& memo, const UndoOutcome& outcome) {
  memo.Clear();
  for (const auto& file : outcome.files)
    if (file.result == UndoResult::Restored) memo.AppendLine(Ansi("戻しました　") + FileNameAsText(file.displayPath));
  for (const auto& file : outcome.files)
    if (file.result != UndoResult::Restored) memo.AppendLine(Ansi(LeftReason(file.result)) + FileNameAsText(file.displayPath));
  memo.AppendLine("");
  memo.AppendLine(Ansi("戻したファイル数　＝ ") + std::to_string(outcome.RestoredCount()));
  memo.AppendLine(Ansi("戻せないファイル数＝ ") + std::to_string(outcome.LeftCount()));
}

}  // namespace

void Replacement::Undo() {
  if (Busy) return;
  const RunEnd end(host_);
  UndoHooks hooks;
  hooks.showPath = [this](const std::string& path) { host_.SetTarget(path); };
  hooks.pumpEvents = [this] { host_.ProcessMessages(); };
  hooks.restore = RestoreOldContent;
  const UndoOutcome outcome = UndoLastRun(hooks);
  if (!outcome.foundRun) {
    host_.SetTarget("元に戻す置換えはありません。");
    return;
  }
  host_.SetTarget("置換えを元に戻しました。");
  WriteOutcome(host_.WorkingBuffer(), outcome);
  host_.ShowWorkingBuffer();
}

bool Replacement::CanUndo() { return UndoRecord::HasUndoableRun(); }

}  // namespace run
