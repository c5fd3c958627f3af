#include "run/RunListing.h"

#include "base/Texts.h"

#include "run/RunHost.h"
#include "run/ShownText.h"

#include "text/CodePage.h"
#include "text/NameText.h"
#include "text/TextBuffer.h"

#include <charconv>
#include <span>
#include <cstdio>

using namespace text;

namespace run {

namespace {

const char* ReasonText(StopReason why) {
  switch (why) {
    case StopReason::MayNotBeWritten: return NUMORIA_MARK("Run", "中断　書き込めません　");
    case StopReason::OverCapacity: return NUMORIA_MARK("Run", "中断　ﾒﾓ の制限を越えます　");
    case StopReason::CannotOpen: return NUMORIA_MARK("Run", "中断　開けません　");
    case StopReason::LeftoverBackup: return NUMORIA_MARK("Run", "中断　保存の途中で残ったﾊﾞｯｸｱｯﾌﾟがあります　");
  }
  return "";
}

// The count right-aligned, so that the paths line up.
std::string CountText(std::int64_t count) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%6lld", static_cast<long long>(count));
  return digits;
}

// "　［Shift_JIS］" behind a path, where the encoding is shown.
std::string EncodingText(const std::string& encoding, text::CodePage cp) {
  return encoding.empty() ? std::string()
                          : text::Ansi(base::Arguments(NUMORIA_TEXT("Run", "　［%1］"), {encoding}), cp);
}

// How much of a long line shows around a change: this many characters on
// either side.
constexpr std::size_t kContext = 40;

// piece shown whole when it is short; else its first `head` and last
// `tail` characters around "…" (a side of 0 drops that side).
void AppendCut(std::string& out, std::string_view piece, CodePage cp, CodePage shown, std::size_t head,
               std::size_t tail) {
  const std::size_t count = CharacterCount(piece, cp);
  if (count <= head + tail) return AppendShown(out, piece, cp, shown);
  const std::size_t headEnd = CharacterOffset(piece, head, cp);
  const std::size_t tailStart = CharacterOffset(piece, count - tail, cp);
  AppendShown(out, piece.substr(0, headEnd), cp, shown);
  out += Ansi("…", shown);
  AppendShown(out, piece.substr(tailStart), cp, shown);
}

// The listing's own marks in the code page shown, made once per listing.
struct ShownMarks {
  explicit ShownMarks(CodePage shown)
      : open(Ansi(NUMORIA_TEXT("Run", "【"), shown)), close(Ansi(NUMORIA_TEXT("Run", "】"), shown)), arrow(std::string(9, ' ') + Ansi("→ ", shown)) {}
  std::string open, close;
  std::string arrow;  // "         → "
};

// Appends the lines with each mark in 【】, cut around the marks.
void AppendMarkedLine(std::string& out, std::string_view line, std::span<const Span> marks, CodePage cp,
                      CodePage shown, const ShownMarks& shownMarks) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const std::string_view plain = line.substr(at, marks[i].start - at);
    AppendCut(out, plain, cp, shown, i == 0 ? 0 : kContext, kContext);
    out += shownMarks.open;
    AppendCut(out, line.substr(marks[i].start, marks[i].length), cp, shown, kContext, kContext);
    out += shownMarks.close;
    at = marks[i].start + marks[i].length;
  }
  AppendCut(out, line.substr(at), cp, shown, kContext, 0);
}

// Lines for the working buffer, gathered into blocks: one edit of the
// buffer per block instead of one per line.
class LineBlock {
 public:
  explicit LineBlock(text::TextBuffer& buffer) : buffer_(buffer) {}

  // The line under way; End closes it. Flush appends what is left.
  std::string& Line() { return lines_; }
  void End() {
    lines_ += "\r\n";
    // A bound on the memory the block takes beside the buffer.
    if (lines_.size() >= kBlockBytes) Flush();
  }
  void Flush() {
    buffer_.AppendLines(lines_);
    lines_.clear();
  }

 private:
  static constexpr std::size_t kBlockBytes = 1 << 20;
  text::TextBuffer& buffer_;
  std::string lines_;
};

// The line number right-aligned in ten places, then ": ".
void AppendNumber(std::string& out, std::int64_t number) {
  char digits[24];
  const std::size_t length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
  if (length < 10) out.append(10 - length, ' ');
  out.append(digits, length);
  out += ": ";
}

// "      12: foo【old】bar", then "         → foo【new】bar".
void AppendChangedLines(LineBlock& block, ChangedLines lines, CodePage cp, CodePage shown,
                        const ShownMarks& marks) {
  AppendNumber(block.Line(), lines.line);
  AppendMarkedLine(block.Line(), lines.before, lines.removed, cp, shown, marks);
  block.End();
  block.Line() += marks.arrow;
  AppendMarkedLine(block.Line(), lines.after, lines.added, cp, shown, marks);
  block.End();
}

}  // namespace

void RunHost::ShowListing(const RunListing& listing) {
  listing.AppendTo(WorkingBuffer(), ListingWanted() == ListingForm::Lines ? LinesShown::UnderEachFile : LinesShown::None);
}

void RunListing::Clear() {
  found_.clear();
  stops_.clear();
  passedOver_.clear();
  notHeld_.clear();
}

void RunListing::AddOccurrences(std::string path, std::int64_t count, std::string encoding, FileChanges changes) {
  found_.push_back({std::move(path), count, std::move(encoding), std::move(changes)});
}

void RunListing::AddNotHeld(std::string path, std::string encoding) {
  notHeld_.push_back({std::move(path), std::move(encoding)});
}

void RunListing::AddStop(std::string path, StopReason why) { stops_.push_back({std::move(path), why}); }

void RunListing::AddPassedOver(std::string path) { passedOver_.push_back(std::move(path)); }

void RunListing::AppendTo(text::TextBuffer& buffer, LinesShown lines) const {
  using text::Ansi;
  using text::FileNameAsText;
  const text::CodePage cp = buffer.HomeCodePage();
  LineBlock block(buffer);
  const std::string found = Ansi(NUMORIA_TEXT("Run", "%1 箇所　%2"), cp);
  const ShownMarks marks(cp);
  for (const auto& f : found_) {
    block.Line() +=
        base::Arguments(found, {CountText(f.count), FileNameAsText(f.path, cp)}) + EncodingText(f.encoding, cp);
    block.End();
    if (lines == LinesShown::UnderEachFile)
      for (const ChangedLines changed : f.changes.lines)
        AppendChangedLines(block, changed, f.changes.codePage, cp, marks);
  }
  block.Flush();
  for (const auto& s : stops_)
    buffer.AppendLine(Ansi(base::Text("Run", ReasonText(s.why)), cp) + FileNameAsText(s.path, cp));
  for (const auto& p : passedOver_)
    buffer.AppendLine(Ansi(NUMORIA_TEXT("Run", "対象外　NUL を含みます　"), cp) + FileNameAsText(p, cp));
  for (const auto& n : notHeld_)
    buffer.AppendLine(
        Ansi(base::Arguments(NUMORIA_TEXT("Run", "対象外　%1 で表せない文字があります　"), {n.encoding}), cp) +
        FileNameAsText(n.path, cp));
}

}  // namespace run
