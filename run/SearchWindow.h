#pragma once
// A stretch of a text as UTF-8, the subject of the regular expression
// search, with the text's own bytes and where each UTF-8 byte came from.
//
// Each CR LF of the text is one LF in the subject: the file's own line
// break (the text holds CR LF whatever the file's style), one character
// to every part of a pattern, which no match splits; a match that takes
// it maps back to both bytes.
//
// It is decoded once and searched again and again: the run's own
// replacements keep it in use (the text behind a replacement is still the
// window's, only shifted), any other edit of the text retires it. So the
// search behind a replacement sees the text as it stood before it, as sed
// and perl do: `^`, `\b` and lookbehind there judge the old text, not what
// the run has just put in.

#include "base/UninitializedVector.h"
#include "text/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace text {
class TextBuffer;
}

namespace run {

class SearchWindow {
 public:
  // Decodes the text's characters that start in [start, end) afresh;
  // `start` is the start of a character, or the LF of a CR LF, which
  // starts the window at its CR.
  void Fill(text::TextBuffer& text, std::size_t start, std::size_t end);
  // Decodes the characters behind the window up to `end` as well.
  void Extend(text::TextBuffer& text, std::size_t end);
  void Retire() { revision_ = kNone; }
  // Lets go of what lies more than `keep` bytes before `at` (in the text
  // as it is now), so that a window kept across replacements stays small.
  void DropBefore(std::size_t at, std::size_t keep);

  // Whether the window still mirrors the text at `at` (in the text as it
  // is now), so that a search may start there.
  bool Covers(const text::TextBuffer& text, std::size_t at) const;
  // Whether what lies before `at` (to `before` bytes back, and the byte
  // that decides `^`) is still the text's own and not a replacement.
  bool OwnBefore(std::size_t at, std::size_t before) const;

  std::string_view Subject() const { return {utf8_.data(), utf8_.size()}; }
  // The offset in the subject of the text's byte at `at` (Covers(at)).
  std::size_t SubjectOffset(std::size_t at) const;
  // Where a subject offset behind the last replacement lies in the text.
  std::size_t TextPosition(std::size_t offset) const;
  // The text's own bytes of the subject's [from, to), as they stood.
  std::string OwnBytes(std::size_t from, std::size_t to) const;
  // Where the window ends in the text as it is now.
  std::size_t TextEnd() const { return TextAt(RawSize()); }
  bool EndsText() const { return endsText_; }
  // Whether a line starts at the subject's start.
  bool LineStartsAtStart() const { return lineStart_; }

  // Notes the run's replacement of [from, from + length) by `inserted`
  // bytes, made while the text's revision went from `before` to `after`:
  // the window stays in use behind it where it covered it.
  void Replaced(std::uint64_t before, std::uint64_t after, std::size_t from, std::size_t length,
                std::size_t inserted);

 private:
  static constexpr std::uint64_t kNone = ~std::uint64_t{0};

  std::size_t RawSize() const { return identity_ ? utf8_.size() + drops_.size() : raw_.size(); }
  std::size_t TextAt(std::size_t raw) const {
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(start_ + raw) + shift_);
  }
  std::size_t RawOffset(std::size_t offset) const;
  std::size_t DropsBefore(std::size_t offset) const;
  void Append(std::string_view bytes, std::size_t upTo, text::CodePage cp);
  void AppendLeavingOutCrs(std::string_view bytes);
  void StartMap();

  std::uint64_t revision_ = kNone;  // the text revision it mirrors
  std::size_t start_ = 0;           // where it started in the text when filled
  std::ptrdiff_t shift_ = 0;        // how far the run's replacements moved what is behind them
  std::size_t ownFrom_ = 0;         // the raw offset from which the text still holds the window's bytes
  bool replaced_ = false;           // the run has replaced something in it
  bool endsText_ = false;
  bool lineStart_ = true;
  // UTF-8 or ASCII text: the subject is the text's bytes themselves, but
  // for the CR of each CR LF.
  bool identity_ = true;
  base::UninitializedVector<char> utf8_;
  // There, the subject offset of each LF whose CR it leaves out, in order.
  std::vector<std::uint32_t> drops_;
  std::string raw_;  // the text's bytes, where not the subject itself
  // Per subject byte, the raw offset of its character.
  base::UninitializedVector<std::uint32_t> map_;
};

}  // namespace run
