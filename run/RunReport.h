#pragma once
// The summary that ends a run and a listing: five counts, one per line,
// after an empty line, in the code page.

#include "run/RunCounters.h"

namespace text {
class TextBuffer;
}

namespace run {

void AppendSummary(text::TextBuffer& buffer, const RunCounters& counters);

}  // namespace run
