#pragma once
// The undo's report: what it restored and what it left and why, written
// into the working buffer, and the caption above it.

#include "undo/UndoLastRun.h"

namespace text {
class TextBuffer;
}

namespace run {

void WriteUndoOutcome(text::TextBuffer& buffer, const undo::UndoOutcome& outcome);
std::string UndoCaption(const undo::UndoOutcome& outcome);

}  // namespace run
