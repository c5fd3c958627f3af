#pragma once
// The confirmation on the terminal: the occurrence shown as a line of
// text with the occurrence marked, a prompt, and one key read without
// Enter from the terminal on standard input.

#include "base/Texts.h"
#include "run/RunHost.h"
#include "text/CodePage.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace base {
class StopSignals;
}  // namespace base

namespace term {

class UserTerminal;

// How the occurrence stands out: reverse video on a terminal that may show
// colours, "[[" and "]]" elsewhere (NO_COLOR set, TERM=dumb, or not a
// terminal).
enum class Marking { ReverseVideo, Brackets };
Marking MarkingFor(int outputFd);

// "<line number>: <the line>", the occurrence [selStart, selStart +
// selLength) marked, then a line break. text is the working buffer's
// (CR LF line breaks); the line is the one the occurrence begins on, up to
// the line break behind its end, in the text's code page cp. So that a
// file cannot steer the terminal, C0 controls other than tab are shown in
// caret notation, the C1 controls and those of bidirectional text as
// "\uXXXX", and bytes that are no character of cp as "\xXX".
std::string OccurrenceLine(std::string_view text, std::size_t selStart, std::size_t selLength, Marking marking,
                           text::CodePage cp);

// The four keys of the four buttons.
inline constexpr const char* kPromptText = NUMORIA_MARK("Terminal", "置換(y) 次へ(n) 全部(a) 中断(q)? ");

struct Answer {
  run::Decision decision;
  bool interrupted;  // a stop signal ended the wait, or the terminal went away
};

// Writes the prompt to the user's terminal and reads keys from standard
// input (in raw mode, its settings put back before returning) until one of
// y, n, a, q, or a stop signal.
Answer AskForDecision(const base::StopSignals& stop, const UserTerminal& terminal);

}  // namespace term
