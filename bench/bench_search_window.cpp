// The search window's decoding of a Shift-JIS text into UTF-8 with its
// map back, over text shaped like the benchmark tree's: short ASCII words
// between a few double-byte ones.
#include <benchmark/benchmark.h>

#include <string>

#include "run/SearchWindow.h"
#include "text/CodePage.h"
#include "text/TextBuffer.h"

namespace {

using namespace text;

std::string TreeLikeShiftJis(std::size_t size) {
  const char* pieces[] = {"\x90\\\x90\xbf", " eta theta ", "\x95\\\x8e\xa6", " lambda lambda archive ",
                          "\x92u\x8a\xb7", " ", "\x8c\x9f\x8d\xf5", " index theta www.example-a.co.jp ",
                          "\x83t\x83@\x83""C\x83\x8b", " beta mu epsilon\r\n"};
  std::string text;
  for (std::size_t i = 0; text.size() < size; ++i) text += pieces[i % std::size(pieces)];
  return text;
}

void BM_SearchWindowFillShiftJis(benchmark::State& state) {
  TextBuffer buffer(text::SystemCodePage());
  buffer.SetText(TreeLikeShiftJis(static_cast<std::size_t>(state.range(0))), CodePage::Cp932);
  run::SearchWindow window;
  for (auto _ : state) {
    window.Fill(buffer, 0, buffer.Size());
    benchmark::DoNotOptimize(window.Subject().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SearchWindowFillShiftJis)->Arg(8 << 10)->Arg(1 << 20);

}  // namespace
