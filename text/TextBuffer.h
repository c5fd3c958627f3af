#pragma once
// The working buffer's byte model: text, selection, modified flag and the
// one-step undo of the user's last edit.
//
// The text is a gap buffer, so a run of edits that moves forward through
// the text (search, select, replace, search on) costs time in proportion
// to the text plus the edits, not to the text once per edit. Views observe
// the model and never change it behind its back; every change of text or
// selection bumps Revision(), every change of the text TextRevision().
//
// Two kinds of edit: the program's (SetText, Replace, ReplaceSelection,
// AppendLine), which empty the undo history so that an undo never brings
// one file's text into another, and the user's (ReplaceByUser, Undo), which
// a view makes and which can be undone.

#include "text/CodePage.h"
#include "text/EditUndo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// The largest text the working buffer takes, in bytes (after line-break
// normalisation): 1 GiB.
inline constexpr std::size_t kWorkingBufferCapacity = std::size_t{1} << 30;

enum class BufferChange { Text, Selection, ScrollToCaret };
// A user edit is refused, changing nothing, when it would pass the capacity.
enum class EditResult { Done, Refused };

class TextBufferObserver {
 public:
  virtual ~TextBufferObserver() = default;
  virtual void BufferChanged(BufferChange change) = 0;
};

class TextBuffer {
  struct Observers {
    std::vector<TextBufferObserver*> list;
    // While they are told, one that unsubscribes leaves a hole, closed
    // afterwards, so that the next is still told.
    int telling = 0;
  };

 public:
  static constexpr std::size_t npos = std::string_view::npos;

  // Keeps an observer registered for its own lifetime; harmless when the
  // buffer goes first.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();

   private:
    friend class TextBuffer;
    Subscription(std::weak_ptr<Observers> observers, TextBufferObserver* observer);
    void Release();

    std::weak_ptr<Observers> observers_;
    TextBufferObserver* observer_ = nullptr;
  };

  // home: the code page of text set without one (the system's, as the
  // front end read it); capacity: the largest text in bytes; npos for no
  // limit.
  explicit TextBuffer(CodePage home, std::size_t capacity = npos) : home_(home), capacity_(capacity) {}
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  std::size_t Capacity() const { return capacity_; }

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
  // The text from `from` to the end as one run; moves the gap to `from`,
  // which costs little when the last edit was near it.
  std::string_view TextFrom(std::size_t from) {
    MoveGapTo(from);
    return Back();
  }
  // Position of the first occurrence of needle at or behind from that does
  // not begin on the second byte of a double-byte character (judged over
  // the whole text); npos when there is none or needle is empty.
  std::size_t Find(std::string_view needle, std::size_t from);
  // The number of lead bytes directly in front of pos, counted back no
  // further than floor (a character start, or 0).
  std::size_t LeadRunBefore(std::size_t pos, std::size_t floor, CodePage cp) const;

  // The code page the text is in: the home one, unless the text was set
  // with another (a file read in its own encoding).
  CodePage TextCodePage() const { return codePage_ ? *codePage_ : home_; }
  // The code page of the text set without one: the lines the program
  // writes into the buffer are in it.
  CodePage HomeCodePage() const { return home_; }
  // A front end whose reading of the code page changed (tests switch it)
  // hands the buffer the new one.
  void SetHomeCodePage(CodePage home) { home_ = home; }

  // The program's edits; past the capacity they throw Failure with the
  // capacity message and change nothing. All empty the undo history.
  // The text becomes `text`: caret at 0, nothing selected, modified clear;
  // in codePage when given, else in the home one.
  void SetText(std::string text, std::optional<CodePage> codePage = std::nullopt);
  void Clear() { SetText({}); }
  // Replaces [from, from + length) by text; sets the modified flag.
  void Replace(std::size_t from, std::size_t length, std::string_view text);
  // Replaces the selection (or inserts at the caret); afterwards the caret
  // stands behind the inserted text with nothing selected.
  void ReplaceSelection(std::string_view text);
  // Appends line + CR LF, or CR LF + line when the text does not end with a
  // line break. Leaves the modified flag alone.
  void AppendLine(std::string_view line);
  // Appends lines, each followed by CR LF and none holding CR or LF, as
  // AppendLine would one by one, in one edit where it can.
  void AppendLines(std::string_view lines);

  // The user's edits -----------------------------------------------------------
  // Replaces [from, from + length) by text, caret behind it, nothing
  // selected, modified set; remembered for Undo.
  EditResult ReplaceByUser(std::size_t from, std::size_t length, std::string_view text);
  bool CanUndo() const { return undo_.CanUndo(); }
  // Forgets the user's last edit, as a load that keeps the text must.
  void ClearUndo() { undo_.Clear(); }
  // Takes the user's last edit back and selects what it puts back; a second
  // Undo redoes. Sets the modified flag.
  EditResult Undo();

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

  // Modified flag -------------------------------------------------------------
  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }

  std::uint64_t Revision() const { return revision_; }
  std::uint64_t TextRevision() const { return textRevision_; }

  [[nodiscard]] Subscription Subscribe(TextBufferObserver& observer);

 private:
  std::size_t GapLength() const { return gapEnd_ - gapStart_; }
  bool Fits(std::size_t length, std::size_t inserted) const;
  void MoveGapTo(std::size_t pos);
  void EnsureGap(std::size_t needed);
  void Splice(std::size_t from, std::size_t length, std::string_view text);
  void ProgramReplace(std::size_t from, std::size_t length, std::string_view text);
  bool StartsCharacter(std::size_t pos);
  bool StartsEucJpCharacter(std::size_t pos, std::size_t floor);
  void Notify(BufferChange change);

  CodePage home_;
  std::size_t capacity_;
  std::optional<CodePage> codePage_;
  std::string buf_;
  std::size_t gapStart_ = 0;
  std::size_t gapEnd_ = 0;
  std::size_t anchor_ = 0;
  std::size_t caret_ = 0;
  bool modified_ = false;
  std::uint64_t revision_ = 0;
  std::uint64_t textRevision_ = 0;
  EditUndo undo_;
  // A known character start that the search has reached, so that a long
  // run of lead bytes is counted once, not once per occurrence. Edits in
  // front of it reset it to the text's start.
  std::size_t charStart_ = 0;
  CodePage charStartCodePage_ = CodePage::Utf8;
  std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
};

}  // namespace text
