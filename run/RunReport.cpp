#include "run/RunReport.h"

#include "text/CodePage.h"
#include "text/TextBuffer.h"

#include <string>
#include <utility>

namespace run {

void AppendSummary(text::TextBuffer& buffer, const RunCounters& counters) {
  buffer.AppendLine("");
  const std::pair<const char*, std::int64_t> lines[] = {
      {"検索ディレクトリ数＝ ", counters.DirCount},   {"検索ファイル数　　＝ ", counters.FileCount},
      {"書換えファイル数　＝ ", counters.RewriteCount}, {"置換えた回数　　　＝ ", counters.ReplaceCount},
      {"置換えない回数　　＝ ", counters.SkipCount},
  };
  for (const auto& [label, count] : lines) buffer.AppendLine(text::Ansi(label, buffer.HomeCodePage()) + std::to_string(count));
}

}  // namespace run
