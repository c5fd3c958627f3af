#pragma once
// The working buffer's byte model: text, selection and modified flag.
//
// The text is a gap buffer, so a run of edits that moves forward through
// the text (search, select, replace, search on) costs time in proportion
// to the text plus the edits, not to the text once per edit. Views observe
// the model and never change it behind its back; every change of text or
// selection bumps Revision().

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class BufferChange { Text, Selection, ScrollToCaret };

class TextBufferObserver {
 public:
  virtual ~TextBufferObserver() = default;
  virtual void BufferChanged(BufferChange change) = 0;
};

class TextBuffer {
 public:
  static constexpr std::size_t npos = std::string_view::npos;

  // Text ------------------------------------------------------------------
  std::size_t Size() const { return buf_.size() - GapLength(); }
  bool Empty() const { return Size() == 0; }
  char At(std::size_t i) const { return i < gapStart_ ? buf_[i] : buf_[i + GapLength()]; }
  std::string Copy(std::size_t from, std::size_t length) const;
  // The whole text as one contiguous run (moves the gap out of the way).
  std::string_view Text();
  // The text in at most two runs, front then back, without moving anything.
  std::string_view Front() const { return {buf_.data(), gapStart_}; }
  std::string_view Back() const { return {buf_.data() + gapEnd_, buf_.size() - gapEnd_}; }
  // Position of the first occurrence of needle at or behind from; npos when
  // there is none or needle is empty.
  std::size_t Find(std::string_view needle, std::size_t from);

  // The text becomes `text`: caret at 0, nothing selected, modified clear.
  void SetText(std::string text);
  void Clear() { SetText({}); }
  // Replaces [from, from + length) by text; sets the modified flag.
  void Replace(std::size_t from, std::size_t length, std::string_view text);
  // Appends line + CR LF, or CR LF + line when the text does not end with a
  // line break.
  void AppendLine(std::string_view line);

  // Selection (byte offsets) -------------------------------------------------
  std::size_t SelStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
  std::size_t SelLength() const { return anchor_ < caret_ ? caret_ - anchor_ : anchor_ - caret_; }
  std::size_t Caret() const { return caret_; }
  std::size_t Anchor() const { return anchor_; }
  // Empty selection at pos (clamped to the text).
  void SetCaret(std::size_t pos);
  // Keeps the start, covers length bytes, caret at the end; asks the views
  // to bring the caret into sight.
  void SetSelLength(std::size_t length);
  // General selection from anchor to caret (clamped), as a view sets it.
  void Select(std::size_t anchor, std::size_t caret);
  // Replaces the selection (or inserts at the caret); afterwards the caret
  // stands behind the inserted text with nothing selected.
  void ReplaceSelection(std::string_view text);

  // Modified flag -------------------------------------------------------------
  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }

  std::uint64_t Revision() const { return revision_; }

  void AddObserver(TextBufferObserver* observer) { observers_.push_back(observer); }
  void RemoveObserver(TextBufferObserver* observer);

 private:
  std::size_t GapLength() const { return gapEnd_ - gapStart_; }
  void MoveGapTo(std::size_t pos);
  void EnsureGap(std::size_t needed);
  void Notify(BufferChange change);

  std::string buf_;
  std::size_t gapStart_ = 0;
  std::size_t gapEnd_ = 0;
  std::size_t anchor_ = 0;
  std::size_t caret_ = 0;
  bool modified_ = false;
  std::uint64_t revision_ = 0;
  std::vector<TextBufferObserver*> observers_;
};

}  // namespace platform
