// The undo's report: what it restored and what it left and why, written
// into the working buffer, and the caption above it.

#include "run/UndoReport.h"

#include "base/Texts.h"

#include <string>

#include "text/CodePage.h"
#include "text/NameText.h"
#include "text/TextBuffer.h"

using namespace text;
using namespace undo;

namespace run {

namespace {

// Each text ends in a full-width space, because WriteUndoOutcome puts the path straight after it.
std::string LeftReason(UndoResult result) {
  switch (result) {
    case UndoResult::Restored: break;
    case UndoResult::ChangedSince: return NUMORIA_TEXT("Run", "戻せません　変更されています　");
    case UndoResult::Gone: return NUMORIA_TEXT("Run", "戻せません　見つかりません　");
    case UndoResult::FolderMovedOrReplaced: return NUMORIA_TEXT("Run", "戻せません　ﾌｫﾙﾀﾞが移動か置換されています　");
    case UndoResult::CannotRead: return NUMORIA_TEXT("Run", "戻せません　読めません　");
    case UndoResult::RestoreFailed: return NUMORIA_TEXT("Run", "戻せません　書き込めません　");
    case UndoResult::RecordDamaged: return NUMORIA_TEXT("Run", "戻せません　記録が壊れています　");
  }
  // Reached for Restored, which has no reason to give; WriteUndoOutcome filters it out before
  // calling.
  return "";
}

}  // namespace

// Replaces what the buffer held. Two passes over the same list put the restored files first and
// the left ones after them, each group keeping the outcome's order; the counts follow a blank
// line.
void WriteUndoOutcome(TextBuffer& buffer, const UndoOutcome& outcome) {
  buffer.Clear();
  // One code page serves the fixed texts and the paths alike, so a line never mixes two encodings.
  const CodePage cp = buffer.HomeCodePage();
  if (!outcome.damagedLog.empty())
    buffer.AppendLine(Ansi(NUMORIA_TEXT("Run", "記録が壊れています　"), cp) + FileNameAsText(outcome.damagedLog, cp));
  for (const auto& file : outcome.files)
    if (file.result == UndoResult::Restored)
      buffer.AppendLine(Ansi(NUMORIA_TEXT("Run", "戻しました　"), cp) + FileNameAsText(file.displayPath, cp));
  for (const auto& file : outcome.files)
    if (file.result != UndoResult::Restored) buffer.AppendLine(Ansi(LeftReason(file.result), cp) + FileNameAsText(file.displayPath, cp));
  buffer.AppendLine("");
  buffer.AppendLine(Ansi(NUMORIA_TEXT("Run", "戻したファイル数　＝ "), cp) + std::to_string(outcome.RestoredCount()));
  buffer.AppendLine(Ansi(NUMORIA_TEXT("Run", "戻せないファイル数＝ "), cp) + std::to_string(outcome.LeftCount()));
  if (outcome.recordKept)
    buffer.AppendLine(Ansi(NUMORIA_TEXT("Run", "記録は残しました。もう一度元に戻すと続きを試みます。"), cp));
}

// The order of the tests matters: an unreadable log wins even when the record was also kept, and
// the success caption is left for an outcome with neither flag.
std::string UndoCaption(const UndoOutcome& outcome) {
  if (outcome.logUnreadable) return NUMORIA_TEXT("Run", "置換えの記録が壊れています。");
  if (outcome.recordKept) return NUMORIA_TEXT("Run", "置換えを一部元に戻せませんでした。");
  return NUMORIA_TEXT("Run", "置換えを元に戻しました。");
}

}  // namespace run
