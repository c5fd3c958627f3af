#include "text/TextBuffer.h"

#include "base/Failure.h"
#include "text/EucJpTable.h"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace base;

namespace text {

std::string TextBuffer::Copy(std::size_t from, std::size_t length) const {
  from = std::min(from, Size());
  length = std::min(length, Size() - from);
  std::string out;
  out.reserve(length);
  if (from < gapStart_) {
    const std::size_t front = std::min(length, gapStart_ - from);
    out.append(buf_, from, front);
    from += front;
    length -= front;
  }
  if (length > 0) out.append(buf_, from + GapLength(), length);
  return out;
}

std::string_view TextBuffer::Text() {
  MoveGapTo(Size());
  return {buf_.data(), gapStart_};
}

std::size_t TextBuffer::Find(std::string_view needle, std::size_t from) {
  if (needle.empty() || from >= Size()) return npos;
  // Make the searched part contiguous: behind the gap it already is.
  if (from < gapStart_) MoveGapTo(from);
  const char* base = buf_.data() + gapEnd_ + (from - gapStart_);
  const std::size_t length = buf_.size() - (base - buf_.data());
  for (std::size_t skip = 0; skip < length;) {
    const void* hit = memmem(base + skip, length - skip, needle.data(), needle.size());
    if (!hit) return npos;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
    if (StartsCharacter(from + at)) return from + at;
    skip = at + 1;
  }
  return npos;
}

// Whether pos starts a character, counting the lead bytes in front of it
// back to the last known character start at most; afterwards pos (or the
// byte behind it) is the known start.
bool TextBuffer::StartsCharacter(std::size_t pos) {
  const CodePage cp = TextCodePage();
  if (cp == CodePage::Utf8) return true;
  const bool known = charStartCodePage_ == cp && charStart_ <= pos;
  charStartCodePage_ = cp;
  if (cp == CodePage::EucJp) return StartsEucJpCharacter(pos, known ? charStart_ : 0);
  const bool secondByte = LeadRunBefore(pos, known ? charStart_ : 0, cp) % 2 == 1;
  charStart_ = secondByte ? pos + 1 : pos;
  return !secondByte;
}

// Every byte below 0x80 starts a character, so the characters in front of
// pos are read from the start of the run of higher bytes that holds it, or
// from floor, a known character start.
bool TextBuffer::StartsEucJpCharacter(std::size_t pos, std::size_t floor) {
  std::size_t start = pos;
  while (start > floor && static_cast<unsigned char>(At(start - 1)) >= 0x80) --start;
  const std::string run = Copy(start, pos - start + 3);
  const auto* s = reinterpret_cast<const unsigned char*>(run.data());
  std::size_t at = 0;
  for (std::size_t next; at < pos - start; at = next) {
    next = at + EucJpCharacterLength(s, at, run.size());
    if (next > pos - start) break;
  }
  charStart_ = start + at;
  return at == pos - start;
}

std::size_t TextBuffer::LeadRunBefore(std::size_t pos, std::size_t floor, CodePage cp) const {
  std::size_t run = 0;
  if (pos > gapStart_) {
    const std::size_t low = std::max(floor, gapStart_);
    run = text::LeadRunBefore(Back(), pos - gapStart_, cp, low - gapStart_);
    if (run < pos - low || low == floor) return run;
    pos = gapStart_;  // the run goes on in front of the gap
  }
  return run + text::LeadRunBefore(Front(), pos, cp, floor);
}

void TextBuffer::SetText(std::string text, std::optional<CodePage> codePage) {
  if (text.size() > capacity_) throw Failure(FailureKind::OverCapacity, MemoCapacityMessage());
  buf_ = std::move(text);
  codePage_ = codePage;
  gapStart_ = gapEnd_ = buf_.size();
  anchor_ = caret_ = 0;
  modified_ = false;
  undo_.Clear();
  charStart_ = 0;
  ++revision_;
  ++textRevision_;
  Notify(BufferChange::Text);
}

void TextBuffer::MoveGapTo(std::size_t pos) {
  char* data = buf_.data();
  if (pos < gapStart_) {
    const std::size_t n = gapStart_ - pos;
    std::memmove(data + gapEnd_ - n, data + pos, n);
    gapStart_ -= n;
    gapEnd_ -= n;
  } else if (pos > gapStart_) {
    const std::size_t n = pos - gapStart_;
    std::memmove(data + gapStart_, data + gapEnd_, n);
    gapStart_ += n;
    gapEnd_ += n;
  }
}

void TextBuffer::EnsureGap(std::size_t needed) {
  if (GapLength() >= needed) return;
  const std::size_t size = Size();
  const std::size_t back = buf_.size() - gapEnd_;
  // The room a load left behind the text comes first: it needs no second
  // copy of the text.
  if (buf_.capacity() >= size + needed) {
    const std::size_t grown = buf_.capacity();
    buf_.resize(grown);
    std::memmove(buf_.data() + grown - back, buf_.data() + gapEnd_, back);
    gapEnd_ = grown - back;
    return;
  }
  const std::size_t grown = std::max(size + needed, size + size / 2 + 4096);
  std::string bigger(grown, '\0');
  std::memcpy(bigger.data(), buf_.data(), gapStart_);
  std::memcpy(bigger.data() + grown - back, buf_.data() + gapEnd_, back);
  gapEnd_ = grown - back;
  buf_ = std::move(bigger);
}

bool TextBuffer::Fits(std::size_t length, std::size_t inserted) const {
  return capacity_ == npos || Size() - length + inserted <= capacity_;
}

// The text edit itself, with the positions that follow it.
void TextBuffer::Splice(std::size_t from, std::size_t length, std::string_view text) {
  MoveGapTo(from);
  gapEnd_ += length;  // the replaced bytes fall into the gap
  EnsureGap(text.size());
  if (!text.empty()) std::memcpy(buf_.data() + gapStart_, text.data(), text.size());
  gapStart_ += text.size();
  // Positions behind the edit move with the text; positions inside it go to
  // its end.
  auto shift = [&](std::size_t& pos) {
    if (pos >= from + length) pos = pos - length + text.size();
    else if (pos > from) pos = from + text.size();
  };
  shift(anchor_);
  shift(caret_);
  // Character starts depend only on the bytes in front of them.
  if (from < charStart_) charStart_ = 0;
  modified_ = true;
  ++revision_;
  ++textRevision_;
  Notify(BufferChange::Text);
}

void TextBuffer::ProgramReplace(std::size_t from, std::size_t length, std::string_view text) {
  from = std::min(from, Size());
  length = std::min(length, Size() - from);
  if (!Fits(length, text.size())) throw Failure(FailureKind::OverCapacity, MemoCapacityMessage());
  undo_.Clear();
  Splice(from, length, text);
}

void TextBuffer::Replace(std::size_t from, std::size_t length, std::string_view text) {
  ProgramReplace(from, length, text);
}

EditResult TextBuffer::ReplaceByUser(std::size_t from, std::size_t length, std::string_view text) {
  from = std::min(from, Size());
  length = std::min(length, Size() - from);
  if (!Fits(length, text.size())) return EditResult::Refused;
  undo_.Record(from, Copy(from, length), text.size());
  Splice(from, length, text);
  Select(from + text.size(), from + text.size());
  return EditResult::Done;
}

EditResult TextBuffer::Undo() {
  if (!undo_.CanUndo()) return EditResult::Refused;
  const std::size_t at = undo_.Position();
  const std::size_t length = std::min(undo_.InsertedLength(), Size() - at);
  const std::string restored = undo_.Removed();
  if (!Fits(length, restored.size())) return EditResult::Refused;
  EditUndo inverse;
  inverse.Record(at, Copy(at, length), restored.size());
  Splice(at, length, restored);
  undo_ = std::move(inverse);
  Select(at, at + restored.size());
  Notify(BufferChange::ScrollToCaret);
  return EditResult::Done;
}

void TextBuffer::AppendLine(std::string_view line) {
  const std::size_t size = Size();
  const bool atLineStart = size == 0 || At(size - 1) == '\n' || At(size - 1) == '\r';
  std::string add;
  if (atLineStart) {
    add.append(line).append("\r\n");
  } else {
    add.append("\r\n").append(line);
  }
  const bool wasModified = modified_;
  ProgramReplace(size, 0, add);
  modified_ = wasModified;
}

void TextBuffer::AppendLines(std::string_view lines) {
  const std::size_t size = Size();
  const bool atLineStart = size == 0 || At(size - 1) == '\n' || At(size - 1) == '\r';
  if (atLineStart && Fits(0, lines.size())) {
    const bool wasModified = modified_;
    ProgramReplace(size, 0, lines);
    modified_ = wasModified;
    return;
  }
  // Behind a line left open, or past the capacity, line by line: the
  // first line joins with a break in front, and the capacity stops the
  // lines where it stops them.
  for (std::size_t start = 0; start < lines.size();) {
    const std::size_t end = std::min(lines.find("\r\n", start), lines.size());
    AppendLine(lines.substr(start, end - start));
    start = end + 2;
  }
}

void TextBuffer::SetCaret(std::size_t pos) { Select(pos, pos); }

void TextBuffer::SetSelLength(std::size_t length) {
  const std::size_t start = SelStart();
  Select(start, start + length);
  Notify(BufferChange::ScrollToCaret);
}

void TextBuffer::Select(std::size_t anchor, std::size_t caret) {
  anchor_ = std::min(anchor, Size());
  caret_ = std::min(caret, Size());
  ++revision_;
  Notify(BufferChange::Selection);
}

void TextBuffer::ReplaceSelection(std::string_view text) {
  const std::size_t start = SelStart();
  ProgramReplace(start, SelLength(), text);
  anchor_ = caret_ = start + text.size();
  Notify(BufferChange::Selection);
}

TextBuffer::Subscription TextBuffer::Subscribe(TextBufferObserver& observer) {
  observers_->list.push_back(&observer);
  return Subscription(observers_, &observer);
}

void TextBuffer::Notify(BufferChange change) {
  // By index: an observer may subscribe or unsubscribe while it is told.
  Observers& observers = *observers_;
  auto& list = observers.list;
  ++observers.telling;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i]) list[i]->BufferChanged(change);
  if (--observers.telling == 0) list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

TextBuffer::Subscription::Subscription(std::weak_ptr<Observers> observers, TextBufferObserver* observer)
    : observers_(std::move(observers)), observer_(observer) {}

TextBuffer::Subscription::Subscription(Subscription&& other) noexcept
    : observers_(std::move(other.observers_)), observer_(std::exchange(other.observer_, nullptr)) {}

TextBuffer::Subscription& TextBuffer::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    Release();
    observers_ = std::move(other.observers_);
    observer_ = std::exchange(other.observer_, nullptr);
  }
  return *this;
}

TextBuffer::Subscription::~Subscription() { Release(); }

void TextBuffer::Subscription::Release() {
  if (const auto observers = observers_.lock()) {
    auto& list = observers->list;
    if (observers->telling > 0)
      std::replace(list.begin(), list.end(), observer_, static_cast<TextBufferObserver*>(nullptr));
    else
      list.erase(std::remove(list.begin(), list.end(), observer_), list.end());
  }
  observers_.reset();
  observer_ = nullptr;
}

}  // namespace text
