/*
 * Appends a run's counters to a text buffer as labelled lines, walking one fixed table in order,
 * so another count needs just another row.
 */
#include "run/RunReport.h"

#include "base/Texts.h"

#include "text/CodePage.h"
#include "text/TextBuffer.h"

#include <string>
#include <utility>

namespace run {

void AppendSummary(text::TextBuffer& buffer, const RunCounters& counters) {
  buffer.AppendLine("");
  // Each label holds the padding that lines the counts up.
  const std::pair<const char*, std::int64_t> lines[] = {
      {NUMORIA_MARK("Run", "検索ディレクトリ数＝ "), counters.DirCount},
      {NUMORIA_MARK("Run", "検索ファイル数　　＝ "), counters.FileCount},
      {NUMORIA_MARK("Run", "書換えファイル数　＝ "), counters.RewriteCount},
      {NUMORIA_MARK("Run", "置換えた回数　　　＝ "), counters.ReplaceCount},
      {NUMORIA_MARK("Run", "置換えない回数　　＝ "), counters.SkipCount},
  };
  // The label goes through base::Text and then into the buffer's own code page; the digits are
  // ASCII, the same in every code page, so they are joined on unconverted.
  for (const auto& [label, count] : lines)
    buffer.AppendLine(text::Ansi(base::Text("Run", label), buffer.HomeCodePage()) + std::to_string(count));
}

}  // namespace run
