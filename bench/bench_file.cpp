// Load, line-break normalisation and save of a 100 MiB text file, each step
// alone and the three together, against a plain read + write of the same
// bytes (the I/O floor).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "files/FileSave.h"
#include "files/FileStream.h"
#include "text/CodePage.h"
#include "text/LineBreaks.h"

namespace {

// Report credits this many bytes to each iteration, so the text must be exactly this long: 100 <<
// 20 is 104,857,600.
constexpr std::size_t kFileSize = 100u << 20;
constexpr std::size_t kCapacity = 256u << 20;

// Lines of ASCII and Shift-JIS words; about two thirds end in LF, the rest CR LF.
std::string RealisticText(std::size_t size) {
  static const char* const kWords[] = {"replace", "the", "string", "in", "every", "file", "=", "42;",
                                       "\x93\x8C\x8B\x9E",           // 東京
                                       "\x95\xB6\x8E\x9A\x97\xF1",   // 文字列
                                       "\x83\x74\x83\x40\x83\x43\x83\x8B",  // ファイル
                                       "\x92\x75\x8A\xB7"};          // 置換
  // The fixed seed gives the same text on each run with the same standard library, which keeps
  // timings comparable.
  std::mt19937 rng(7);
  // Both bounds are inclusive: 0 to 11 covers the twelve entries of kWords and must grow with
  // them. A line of 0 words is just its ending.
  std::uniform_int_distribution<int> word(0, 11), wordsPerLine(0, 14), ending(0, 2);
  std::string text;
  // The loop may overshoot by one line: at most 14 words of 8 bytes and a blank each, plus CR LF,
  // make 128 bytes, so 256 spare bytes avoid a reallocation.
  text.reserve(size + 256);
  while (text.size() < size) {
    for (int n = wordsPerLine(rng); n > 0; --n) (text += kWords[word(rng)]) += ' ';
    text += ending(rng) == 0 ? "\r\n" : "\n";
  }
  // Trims the overshoot to the exact size; the cut may split a double-byte character or a CR LF.
  text.resize(size);
  return text;
}

// Owns the temporary directory and deletes it on destruction, so a copy would delete it under the
// other.
class Scratch {
 public:
  Scratch() {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
    char pattern[] = "/tmp/numoria-bench-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    dir_ = pattern;
    text_ = RealisticText(kFileSize);
    WriteSource();
  }
  ~Scratch() { std::filesystem::remove_all(dir_); }
  const std::string& text() const { return text_; }
  std::string source() const { return dir_ + "/source.txt"; }
  std::string target() const { return dir_ + "/target.txt"; }
  // The working file reset to the original text.
  void ResetTarget() const { std::filesystem::copy_file(source(), target(), std::filesystem::copy_options::overwrite_existing); }

 private:
  void WriteSource() const { files::SaveFileSafely(source(), text_, {}, nullptr); }
  std::string dir_;
  std::string text_;
};

const Scratch& Files() {
  static const Scratch scratch;
  return scratch;
}

// The file size counts once per iteration, even where a pass both reads and writes it.
void Report(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}

// The scratch file is made before the first benchmark's clock starts.
const Scratch& kFiles = Files();

void BM_Load(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(files::ReadWholeFile(kFiles.source(), kCapacity));
  Report(state);
}

void BM_Normalise(benchmark::State& state) {
  const auto cp = static_cast<text::CodePage>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    // Normalising consumes its argument, so each pass needs a fresh copy, made while the clock
    // stands.
    std::string raw = kFiles.text();
    state.ResumeTiming();
    benchmark::DoNotOptimize(text::NormaliseLineBreaks(std::move(raw), cp));
  }
  Report(state);
}

void BM_NormaliseUnchanged(benchmark::State& state) {
  const auto cp = static_cast<text::CodePage>(state.range(0));
  // Normalised once before the clock starts; the loop then feeds the result back in, so it times
  // the pass over text already in its final form.
  std::string text = text::NormaliseLineBreaks(kFiles.text(), cp);
  for (auto _ : state) {
    text = text::NormaliseLineBreaks(std::move(text), cp);
    benchmark::DoNotOptimize(text.data());
  }
  Report(state);
}

void BM_Save(benchmark::State& state) {
  const std::string& text = kFiles.text();
  // Two halves of 52,428,800 bytes, the shape in which SaveBuffer hands over a buffer's front and
  // back; as views they copy nothing.
  const std::string_view front(text.data(), text.size() / 2), back(text.data() + text.size() / 2);
  for (auto _ : state) files::SaveFileSafely(kFiles.target(), front, back, nullptr);
  Report(state);
}

void BM_LoadNormaliseSave(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // The last pass left normalised text in the target; without the reset only the first would
    // load the original.
    kFiles.ResetTarget();
    state.ResumeTiming();
    files::FileBytes loaded = files::ReadWholeFile(kFiles.target(), kCapacity);
    const std::string text = text::NormaliseLineBreaks(std::move(loaded.bytes), text::CodePage::Cp932);
    files::SaveFileSafely(kFiles.target(), text, {}, &loaded.identity);
  }
  Report(state);
}

// The floor: read the file into memory and write it to a new file, nothing more.
void BM_PlainReadWrite(benchmark::State& state) {
  // Allocated once, so the floor holds no allocation cost per pass.
  std::string buffer(kFileSize, '\0');
  for (auto _ : state) {
    const int in = ::open(kFiles.source().c_str(), O_RDONLY | O_CLOEXEC);
    for (std::size_t done = 0; done < kFileSize;) done += static_cast<std::size_t>(::read(in, buffer.data() + done, kFileSize - done));
    ::close(in);
    const int out = ::open(kFiles.target().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (std::size_t done = 0; done < kFileSize;) done += static_cast<std::size_t>(::write(out, buffer.data() + done, kFileSize - done));
    ::close(out);
  }
  Report(state);
}

constexpr int64_t kCp932 = static_cast<int64_t>(text::CodePage::Cp932);
constexpr int64_t kUtf8 = static_cast<int64_t>(text::CodePage::Utf8);

// Real time, because waiting for the disk does not show in processor time.
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Normalise)->Arg(kCp932)->Arg(kUtf8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NormaliseUnchanged)->Arg(kCp932)->Arg(kUtf8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadNormaliseSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
