/*
 * Formats the changes of one file as text appended to the caller's string; nothing is written out
 * here. The lines before a change and those after it go through the same routine, differing in
 * sign, first number, marked parts and marks. Whether colours are used is settled separately, from
 * the choice, the environment and the output, and passed in.
 */
#include "term/ListingLines.h"

#include "run/ShownText.h"
#include "text/NameText.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

namespace term {

namespace {

struct Marks {
  const char* open;
  const char* close;
};

void AppendNumber(std::string& out, std::int64_t number) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

// lines (LF or CR LF between them) one output line each, "prefix<n>:<sign>"
// in front, numbered from `first`, each part of marked between marks.
void AppendMarkedLines(std::string& out, const std::string& prefix, std::int64_t first, char sign,
                       std::string_view lines, std::span<const run::Span> marked, Marks marks, text::CodePage cp) {
  const text::CodePage shownIn = text::SystemCodePage();
  std::size_t start = 0;
  // Text without a line feed, even empty text, still gives one numbered line; a line feed at the
  // very end gives an empty line after it.
  for (std::int64_t number = first;; ++number) {
    const std::size_t lf = lines.find('\n', start);
    const std::size_t next = lf == std::string_view::npos ? lines.size() : lf + 1;
    std::size_t end = lf == std::string_view::npos ? lines.size() : lf;
    if (end > start && lines[end - 1] == '\r') --end;
    out += prefix;
    AppendNumber(out, number);
    out += ':';
    out += sign;
    std::size_t at = start;
    for (const run::Span& span : marked) {
      // A part that takes only the line break shows as empty marks at the end.
      const std::size_t spanEnd = span.start + span.length;
      // In "ab\r\ncd" the second line starts at 4. A part at 1 of length 4 marks b on the first
      // line and c on the second; one at 2 of length 2 ends at 4 and is left to the first.
      if (span.start > end || spanEnd < start || (span.length != 0 && spanEnd == start)) continue;
      const std::size_t from = std::clamp(span.start, start, end), to = std::clamp(spanEnd, from, end);
      // The parts must come in ascending order without overlap: from - at is unsigned and would
      // wrap if a part began before the last one's end.
      run::AppendShown(out, lines.substr(at, from - at), cp, shownIn);
      out += marks.open;
      run::AppendShown(out, lines.substr(from, to - from), cp, shownIn);
      out += marks.close;
      at = to;
    }
    run::AppendShown(out, lines.substr(at, end - at), cp, shownIn);
    out += '\n';
    if (lf == std::string_view::npos) break;
    start = next;
  }
}

}  // namespace

Colours ColoursFor(ColorChoice choice, int outputFd) {
  // An explicit choice wins over NO_COLOR, TERM and a redirected output.
  if (choice != ColorChoice::Auto) return choice == ColorChoice::Always ? Colours::On : Colours::Off;
  const char* noColor = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  if ((noColor && *noColor) || (term && std::strcmp(term, "dumb") == 0) || ::isatty(outputFd) != 1) return Colours::Off;
  return Colours::On;
}

void AppendListingLines(std::string& out, const std::string& path, const run::FileChanges& changes, Colours colours) {
  if (changes.lines.empty()) return;
  const bool on = colours == Colours::On;
  const Marks removed = on ? Marks{"\x1b[31m", "\x1b[m"} : Marks{"[-", "-]"};
  const Marks added = on ? Marks{"\x1b[32m", "\x1b[m"} : Marks{"{+", "+}"};
  const std::string prefix = text::FileNameAsText(path, text::SystemCodePage()) + ":";
  for (const run::ChangedLines lines : changes.lines) {
    AppendMarkedLines(out, prefix, lines.line, '-', lines.before, lines.removed, removed, changes.codePage);
    AppendMarkedLines(out, prefix, lines.lineAfter, '+', lines.after, lines.added, added, changes.codePage);
  }
}

}  // namespace term
