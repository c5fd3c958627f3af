// The working buffer's view: paint cost must not grow with the text, and a
// run's stream of buffer changes must cost the view next to nothing.
#include "text/CodePage.h"
#include "text/TextBuffer.h"
#include "widgets/MemoView.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

using namespace text;
using namespace widgets;

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Lines of 20-120 bytes mixing ASCII words and Shift-JIS kana/kanji, CR LF.
std::string JapaneseText(std::size_t bytes) {
  static const char* const kWords[] = {
      "numoria", "replace", "the", "\x82\xa0\x82\xa2\x82\xa4",            // あいう
      "\x83\x5c\x83\x74\x83\x67",                                            // ソフト
      "\x95\x5c\x8e\xa6", "\x8a\xbf\x8e\x9a", "<tag>", "0123", "\x81\x40"};  // 表示 漢字 全角空白
  std::mt19937 rng(7);
  std::string text;
  text.reserve(bytes + 256);
  while (text.size() < bytes) {
    const std::size_t length = 20 + rng() % 100;
    const std::size_t lineStart = text.size();
    while (text.size() - lineStart < length) text.append(kWords[rng() % 10]).push_back(' ');
    text.append("\r\n");
  }
  text.resize(bytes);
  return text;
}

std::string LongLineText(std::size_t bytes) {
  std::string text = JapaneseText(bytes);
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

// A view of `text` shown offscreen at a usual size, in code page 932.
struct ViewUnderTest {
  explicit ViewUnderTest(std::string text) {
    SetSystemCodePage(CodePage::Cp932);
    buffer.SetText(std::move(text));
    view = std::make_unique<MemoView>(owner);
    view->resize(800, 600);
    view->show();
    QCoreApplication::processEvents();
  }
  ~ViewUnderTest() { view.reset(); }
  void Paint() { view->viewport()->repaint(); }
  void ScrollTo(std::size_t pos) {
    buffer.SetCaret(pos);
    buffer.SetSelLength(2);
    Paint();
  }

  std::shared_ptr<TextBuffer> owner = std::make_shared<TextBuffer>(text::SystemCodePage());
  TextBuffer& buffer = *owner;
  std::unique_ptr<MemoView> view;
};

void BM_ViewPaintTop(benchmark::State& state) {
  ViewUnderTest t(JapaneseText(static_cast<std::size_t>(state.range(0)) * kMiB));
  for (auto _ : state) t.Paint();
}
BENCHMARK(BM_ViewPaintTop)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_ViewPaintMiddle(benchmark::State& state) {
  ViewUnderTest t(JapaneseText(static_cast<std::size_t>(state.range(0)) * kMiB));
  t.ScrollTo(t.buffer.Size() / 2);
  for (auto _ : state) t.Paint();
  state.counters["top_MiB"] = static_cast<double>(t.view->TopOffset()) / kMiB;
}
BENCHMARK(BM_ViewPaintMiddle)->Arg(20)->Unit(benchmark::kMicrosecond);

// An edit drops every layout, so each paint lays out the visible lines anew.
void BM_ViewPaintAfterEdit(benchmark::State& state) {
  ViewUnderTest t(JapaneseText(static_cast<std::size_t>(state.range(0)) * kMiB));
  const std::size_t middle = t.buffer.Size() / 2;
  t.ScrollTo(middle);
  for (auto _ : state) {
    t.buffer.Replace(middle, 1, "x");
    t.Paint();
  }
}
BENCHMARK(BM_ViewPaintAfterEdit)->Arg(1)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_ViewPaintLongLineAfterEdit(benchmark::State& state) {
  ViewUnderTest t(LongLineText(20 * kMiB));
  const std::size_t middle = t.buffer.Size() / 2;
  t.ScrollTo(middle);
  for (auto _ : state) {
    t.buffer.Replace(middle, 1, "x");
    t.Paint();
  }
}
BENCHMARK(BM_ViewPaintLongLineAfterEdit)->Unit(benchmark::kMicrosecond);

// A run's pattern: select an occurrence, replace it, move on; 100,000 times
// between two paints. Arg 0: no view observes the buffer; 1: a shown view.
void BM_ViewNotifications(benchmark::State& state) {
  const bool withView = state.range(0) == 1;
  ViewUnderTest t(JapaneseText(20 * kMiB));
  if (!withView) t.view.reset();
  constexpr std::size_t kEdits = 100000;
  const std::size_t stride = t.buffer.Size() / (kEdits + 1);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kEdits; ++i) {
      t.buffer.SetCaret(i * stride);
      t.buffer.SetSelLength(3);
      t.buffer.ReplaceSelection("abc");
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kEdits));
}
BENCHMARK(BM_ViewNotifications)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
