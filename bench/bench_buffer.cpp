// The buffer's search in code page 932 over a text that is one long run of
// lead bytes (亜 repeated), where every candidate begins on a second byte:
// the time must grow with the text, not with the text times the occurrences.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "text/CodePage.h"
#include "text/TextBuffer.h"

namespace {

using namespace text;

void BM_FindAcrossALeadRun(benchmark::State& state) {
  SetSystemCodePage(CodePage::Cp932);
  std::string text;
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "\x88\x9f";  // 亜
  TextBuffer buffer(text::SystemCodePage());
  buffer.SetText("a" + text);
  for (auto _ : state) {
    // Resume behind every candidate as a run does; none is a true occurrence.
    std::size_t found = buffer.Find("\x9f\x88", 0);
    benchmark::DoNotOptimize(found);
    buffer.SetCaret(0);  // a text change would reset the known start; a selection does not
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FindAcrossALeadRun)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity(benchmark::oN);

void BM_FindAfterEditInFront(benchmark::State& state) {
  SetSystemCodePage(CodePage::Cp932);
  std::string text;
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "\x88\x9f";
  TextBuffer buffer(text::SystemCodePage());
  buffer.SetText(text + "\\");
  for (auto _ : state) {
    buffer.Replace(0, 0, "");  // an edit in front: the run is counted again, once
    benchmark::DoNotOptimize(buffer.Find("\\", 0));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FindAfterEditInFront)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity(benchmark::oN);

}  // namespace
