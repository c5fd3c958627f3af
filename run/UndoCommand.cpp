// The undo command: puts back every file of the last recorded run that is
// still as that run left it, under the same guard as a run, and lists in
// the working buffer what was restored and what was left and why.

#include "run/Replacement.h"

#include "base/Failure.h"
#include "files/FileIdentity.h"
#include "files/FileSave.h"
#include "files/FileStream.h"
#include "files/Folder.h"
#include "files/SaveBackup.h"
#include "run/RunEnd.h"
#include "text/CodePage.h"
#include "text/NameText.h"
#include "text/TextBuffer.h"
#include "undo/UndoLastRun.h"

using namespace text;
using namespace files;
using namespace undo;

namespace run {

namespace {

// The text goes straight in front of the path, so each reason ends in its own wide space. The
// switch has no default, which lets a compiler warn when a new result has no case here.
const char* LeftReason(UndoResult result) {
  switch (result) {
    case UndoResult::Restored: break;
    case UndoResult::ChangedSince: return "戻せません　変更されています　";
    case UndoResult::Gone: return "戻せません　見つかりません　";
    case UndoResult::FolderMovedOrReplaced: return "戻せません　ﾌｫﾙﾀﾞが移動か置換されています　";
    case UndoResult::CannotRead: return "戻せません　読めません　";
    case UndoResult::RestoreFailed: return "戻せません　書き込めません　";
    case UndoResult::RecordDamaged: return "戻せません　記録が壊れています　";
  }
  return "";
}

// Replaces whatever the buffer held, so the list describes this undo alone.
void WriteOutcome(TextBuffer& memo, const UndoOutcome& outcome) {
  memo.Clear();
  if (!outcome.damagedLog.empty()) memo.AppendLine(Ansi("記録が壊れています　") + FileNameAsText(outcome.damagedLog));
  // Two passes group the lines while keeping the outcome's order within each group: with A left, B
  // restored and C left, the list reads B, A, C.
  for (const auto& file : outcome.files)
    if (file.result == UndoResult::Restored) memo.AppendLine(Ansi("戻しました　") + FileNameAsText(file.displayPath));
  for (const auto& file : outcome.files)
    if (file.result != UndoResult::Restored) memo.AppendLine(Ansi(LeftReason(file.result)) + FileNameAsText(file.displayPath));
  memo.AppendLine("");
  memo.AppendLine(Ansi("戻したファイル数　＝ ") + std::to_string(outcome.RestoredCount()));
  memo.AppendLine(Ansi("戻せないファイル数＝ ") + std::to_string(outcome.LeftCount()));
  if (outcome.recordKept) memo.AppendLine(Ansi("記録は残しました。もう一度元に戻すと続きを試みます。"));
}

// The order of the tests matters: an unreadable log is reported even when the record was also
// kept.
const char* Caption(const UndoOutcome& outcome) {
  if (outcome.logUnreadable) return "置換えの記録が壊れています。";
  if (outcome.recordKept) return "置換えを一部元に戻せませんでした。";
  return "置換えを元に戻しました。";
}

}  // namespace

void Replacement::Undo() {
  if (host_.Busy()) return;
  // Constructed only after the busy check, so a refused call never runs its destructor; the early
  // return below does.
  const RunEnd end(host_);
  UndoHooks hooks;
  hooks.showPath = [this](const std::string& path) { host_.SetTarget(path); };
  hooks.pumpEvents = [this] { host_.ProcessMessages(); };
  hooks.recover = undo::RecoverBySaveRules;
  hooks.restore = undo::RestoreBySafeSave;
  const UndoOutcome outcome = UndoLastRun(hooks);
  // Returns before WriteOutcome, so the working buffer keeps its text.
  if (!outcome.foundRun) {
    host_.SetTarget("元に戻す置換えはありません。");
    return;
  }
  // Takes the place of the last path showPath put there.
  host_.SetTarget(Caption(outcome));
  WriteOutcome(host_.WorkingBuffer(), outcome);
  host_.ShowWorkingBuffer();
}

bool Replacement::CanUndo() { return UndoRecord::HasUndoableRun(); }

}  // namespace run
