#pragma once
// The lines a run changes, as they stand and as it leaves them, gathered
// from the replacements a run makes in a file's text: line numbers are
// counted on from one replacement to the next, never from the start again.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace run {

struct Span {
  std::size_t start = 0;
  std::size_t length = 0;
  bool operator==(const Span&) const = default;
};

// One or more whole lines that replacements change: several occurrences
// on one line, or one that spans a line break, make one entry. A view
// into the file's ChangedLinesList.
struct ChangedLines {
  std::int64_t line = 0;       // the first line's number in the file as it stands, from 1
  std::int64_t lineAfter = 0;  // its number in the file as the run leaves it
  // The lines (CR LF between them, none behind the last), in the text's
  // code page, and where in them the replaced parts and their
  // replacements lie.
  std::string_view before, after;
  std::span<const Span> removed, added;
};

// The changed lines of one file. Their texts and parts lie one behind the
// other in a few buffers of the file's own, not in one allocation per line.
class ChangedLinesList {
 public:
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  ChangedLines operator[](std::size_t i) const;

  class Iterator {
   public:
    Iterator(const ChangedLinesList& list, std::size_t at) : list_(&list), at_(at) {}
    ChangedLines operator*() const { return (*list_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    const ChangedLinesList* list_;
    std::size_t at_;
  };
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, entries_.size()}; }

 private:
  friend class ChangeCollector;
  struct Entry {
    std::int64_t line = 0, lineAfter = 0;
    Span before, after;                  // in before_, after_
    std::size_t firstPart = 0, parts = 0;  // in removed_ and added_ alike
  };
  std::vector<Entry> entries_;
  std::string before_, after_;
  std::vector<Span> removed_, added_;
};

// One replacement: where it lay in the text as it stood, and where its
// bytes lie in the text as the run leaves it.
struct Edit {
  std::size_t start = 0;
  std::size_t length = 0;
  std::size_t startAfter = 0;
  std::size_t inserted = 0;
};

// The lines that `edits` (in order, none overlapping) change in
// `original`, making it `after`.
ChangedLinesList LinesChanged(std::string_view original, std::string_view after,
                                       const std::vector<Edit>& edits);

class ChangeCollector {
 public:
  // original: the text before any replacement; it must outlive this.
  explicit ChangeCollector(std::string_view original) : original_(original) {}

  // Room for the entries and parts of so many replacements.
  void Reserve(std::size_t edits) {
    lines_.entries_.reserve(edits);
    lines_.removed_.reserve(edits);
    lines_.added_.reserve(edits);
  }
  // The next replacement, in `after`, the text with every replacement made
  // (the part of it in front of this one's end is all that is read).
  void Add(const Edit& edit, std::string_view after);
  // Closes the last entry.
  void Finish(std::string_view after);

  ChangedLinesList& Lines() { return lines_; }

 private:
  // Where the line that ends at or behind `from` ends: its LF, or the end.
  std::size_t LineEndFrom(std::size_t from) const;
  void Open(const Edit& edit);
  void Close(std::string_view after);

  std::string_view original_;
  ChangedLinesList lines_;
  std::int64_t delta_ = 0;       // bytes the replacements so far added
  std::int64_t breaksAdded_ = 0;  // line breaks they added
  std::size_t counted_ = 0;      // line breaks are counted up to here
  std::int64_t lineAtCounted_ = 1;

  // The entry under way: from its first line's start to the LF that ends
  // its last line, in the original and in the text being replaced.
  bool open_ = false;
  std::size_t start_ = 0, end_ = 0, startAfter_ = 0;
  std::size_t lastEnd_ = 0, lastEndAfter_ = 0;  // behind the last replacement
};

}  // namespace run
