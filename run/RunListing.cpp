#include "run/RunListing.h"

#include "text/CodePage.h"
#include "text/NameText.h"
#include "text/TextBuffer.h"

#include <cstdio>

using namespace text;

namespace run {

namespace {

const char* ReasonText(StopReason why) {
  switch (why) {
    case StopReason::MayNotBeWritten: return "中断　書き込めません　";
    case StopReason::OverCapacity: return "中断　ﾒﾓ の制限を越えます　";
    case StopReason::CannotOpen: return "中断　開けません　";
    case StopReason::LeftoverBackup: return "中断　保存の途中で残ったﾊﾞｯｸｱｯﾌﾟがあります　";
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
  return encoding.empty() ? std::string() : text::Ansi("　［" + encoding + "］", cp);
}

}  // namespace

void RunListing::Clear() {
  found_.clear();
  stops_.clear();
  passedOver_.clear();
  notHeld_.clear();
}

void RunListing::AddOccurrences(std::string path, std::int64_t count, std::string encoding) {
  found_.push_back({std::move(path), count, std::move(encoding)});
}

void RunListing::AddNotHeld(std::string path, std::string encoding) {
  notHeld_.push_back({std::move(path), std::move(encoding)});
}

void RunListing::AddStop(std::string path, StopReason why) { stops_.push_back({std::move(path), why}); }

void RunListing::AddPassedOver(std::string path) { passedOver_.push_back(std::move(path)); }

void RunListing::AppendTo(text::TextBuffer& buffer) const {
  using text::Ansi;
  using text::FileNameAsText;
  const text::CodePage cp = buffer.HomeCodePage();
  for (const auto& f : found_)
    buffer.AppendLine(CountText(f.count) + Ansi(" 箇所　", cp) + FileNameAsText(f.path, cp) + EncodingText(f.encoding, cp));
  for (const auto& s : stops_) buffer.AppendLine(Ansi(ReasonText(s.why), cp) + FileNameAsText(s.path, cp));
  for (const auto& p : passedOver_) buffer.AppendLine(Ansi("対象外　NUL を含みます　", cp) + FileNameAsText(p, cp));
  for (const auto& n : notHeld_)
    buffer.AppendLine(Ansi("対象外　" + n.encoding + " で表せない文字があります　", cp) + FileNameAsText(n.path, cp));
}

}  // namespace run
