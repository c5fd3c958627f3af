/*
 * Keeps the text in one string with a gap: the bytes before gapStart_ and from gapEnd_ on are
 * text, those between are free room. Edits move the gap to the place of change and write into it,
 * so edits close together move few bytes. SetText, Replace and Select update positions and
 * revision before they notify the observers. Offsets passed in count text bytes, without the gap.
 */
#include "platform/TextBuffer.h"

#include <algorithm>
#include <cstring>

namespace platform {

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
  // from is now at or behind the gap: with the gap at 4 to 9, text offset 10 is index 15 of buf_.
  const char* base = buf_.data() + gapEnd_ + (from - gapStart_);
  const std::size_t length = buf_.size() - (base - buf_.data());
  const void* hit = memmem(base, length, needle.data(), needle.size());
  if (!hit) return npos;
  return from + static_cast<std::size_t>(static_cast<const char*>(hit) - base);
}

void TextBuffer::SetText(std::string text) {
  buf_ = std::move(text);
  gapStart_ = gapEnd_ = buf_.size();
  anchor_ = caret_ = 0;
  modified_ = false;
  ++revision_;
  Notify(BufferChange::Text);
}

void TextBuffer::MoveGapTo(std::size_t pos) {
  char* data = buf_.data();
  if (pos < gapStart_) {
    const std::size_t n = gapStart_ - pos;
    // The ranges overlap when n exceeds the gap, hence memmove. Moving a gap at 4 to 9 back to 2
    // shifts bytes 2 and 3 to 7 and 8, and the gap becomes 2 to 7.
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
  // Growing by half spares repeated inserts a copy of the text each time: size 1000 with 10 needed
  // gives 5596.
  const std::size_t grown = std::max(size + needed, size + size / 2 + 4096);
  std::string bigger(grown, '\0');
  std::memcpy(bigger.data(), buf_.data(), gapStart_);
  const std::size_t back = buf_.size() - gapEnd_;
  std::memcpy(bigger.data() + grown - back, buf_.data() + gapEnd_, back);
  gapEnd_ = grown - back;
  buf_ = std::move(bigger);
}

// text must not be a view into this buffer, whose bytes may move before text is copied in.
void TextBuffer::Replace(std::size_t from, std::size_t length, std::string_view text) {
  from = std::min(from, Size());
  length = std::min(length, Size() - from);
  MoveGapTo(from);
  gapEnd_ += length;  // the replaced bytes fall into the gap
  EnsureGap(text.size());
  std::memcpy(buf_.data() + gapStart_, text.data(), text.size());
  gapStart_ += text.size();
  // Positions behind the edit move with the text; positions inside it go to
  // its end.
  auto shift = [&](std::size_t& pos) {
    // Replacing 5 bytes at 10 by 2 takes position 20 to 17 and 13 to 12. A caret at the point of a
    // pure insertion ends up behind it.
    if (pos >= from + length) pos = pos - length + text.size();
    else if (pos > from) pos = from + text.size();
  };
  shift(anchor_);
  shift(caret_);
  modified_ = true;
  ++revision_;
  Notify(BufferChange::Text);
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
  // Replace sets the modified flag, so its earlier state is put back afterwards.
  const bool wasModified = modified_;
  Replace(size, 0, add);
  modified_ = wasModified;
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
  // Taken before Replace shifts the ends of the selection.
  const std::size_t start = SelStart();
  Replace(start, SelLength(), text);
  anchor_ = caret_ = start + text.size();
  Notify(BufferChange::Selection);
}

void TextBuffer::RemoveObserver(TextBufferObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TextBuffer::Notify(BufferChange change) {
  // A callback must not add or remove observers, as that would invalidate this loop.
  for (auto* o : observers_) o->BufferChanged(change);
}

}  // namespace platform
