/*
 * Turns a run's replacements into entries of whole lines, each with its text before and after.
 * LinesChanged feeds the edits in order to one ChangeCollector, whose Add opens an entry, widens
 * it or closes it once an edit starts behind its last line. Running totals of bytes and line
 * breaks added carry positions from the old text to the new, so Finish must follow the last Add to
 * fill in the entry still open.
 */
#include "run/ChangedLines.h"

#include <algorithm>
#include <cstring>

namespace run {

namespace {

std::int64_t BreaksIn(std::string_view text) { return std::count(text.begin(), text.end(), '\n'); }

// The end of a line without its CR, unless a replacement reaches into it.
std::size_t WithoutCr(std::string_view text, std::size_t start, std::size_t end, std::size_t replacedUpTo) {
  // A CR counts as part of the break only with an LF behind it; one that ends the text stays in
  // the line.
  if (end > start && end < text.size() && text[end - 1] == '\r' && end - 1 >= replacedUpTo) return end - 1;
  return end;
}

}  // namespace

std::size_t ChangeCollector::LineEndFrom(std::size_t from) const {
  const std::size_t at = original_.find('\n', from);
  return at == std::string_view::npos ? original_.size() : at;
}

ChangedLines ChangedLinesList::operator[](std::size_t i) const {
  const Entry& e = entries_[i];
  // Entries keep offsets because the buffers may move while they grow; the views made here hold
  // only while the list lives unchanged.
  return ChangedLines{e.line,
                      e.lineAfter,
                      std::string_view(before_).substr(e.before.start, e.before.length),
                      std::string_view(after_).substr(e.after.start, e.after.length),
                      std::span<const Span>(removed_).subspan(e.firstPart, e.parts),
                      std::span<const Span>(added_).subspan(e.firstPart, e.parts)};
}

ChangedLinesList LinesChanged(std::string_view original, std::string_view after,
                                       const std::vector<Edit>& edits) {
  ChangeCollector collector(original);
  collector.Reserve(edits.size());
  for (const Edit& edit : edits) collector.Add(edit, after);
  collector.Finish(after);
  return std::move(collector.Lines());
}

void ChangeCollector::Add(const Edit& edit, std::string_view after) {
  // end_ is the LF's own offset: in "ab\ncd", after an edit of "a", one at 2 still joins the entry
  // and one at 3 begins another. Closing comes before delta_ takes in the new edit, which lies
  // behind the closed lines.
  if (open_ && edit.start > end_) Close(after);
  if (!open_) Open(edit);
  const std::size_t end = edit.start + edit.length;
  // A replacement that takes a line's LF goes on into the next line.
  const std::size_t from = edit.length == 0 ? edit.start : (original_[end - 1] == '\n' ? end : end - 1);
  end_ = std::max(end_, LineEndFrom(from));
  lastEnd_ = end;
  lastEndAfter_ = edit.startAfter + edit.inserted;
  delta_ += static_cast<std::int64_t>(edit.inserted) - static_cast<std::int64_t>(edit.length);
  breaksAdded_ += BreaksIn(after.substr(edit.startAfter, edit.inserted));
  breaksAdded_ -= BreaksIn(original_.substr(edit.start, edit.length));
  lines_.removed_.push_back({edit.start - start_, edit.length});
  lines_.added_.push_back({edit.startAfter - startAfter_, edit.inserted});
  ++lines_.entries_.back().parts;
}

void ChangeCollector::Open(const Edit& edit) {
  // One pass forward from where the last count ended: the line breaks up
  // to the edit, and the start of its line.
  std::size_t lineStart = counted_;
  for (const char* at = original_.data() + counted_, *end = original_.data() + edit.start;;) {
    const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    if (!lf) break;
    ++lineAtCounted_;
    at = static_cast<const char*>(lf) + 1;
    lineStart = static_cast<std::size_t>(at - original_.data());
  }
  // Stays at the line's start, not behind the edit, so breaks inside the replaced text are counted
  // by the next Open.
  counted_ = lineStart;
  open_ = true;
  start_ = lineStart;
  end_ = lineStart;
  // delta_ holds earlier edits only: a line at 10 after 3 bytes added starts at 13.
  startAfter_ = static_cast<std::size_t>(static_cast<std::int64_t>(lineStart) + delta_);
  ChangedLinesList::Entry entry;
  entry.line = lineAtCounted_;
  entry.lineAfter = lineAtCounted_ + breaksAdded_;
  entry.firstPart = lines_.removed_.size();
  lines_.entries_.push_back(entry);
}

void ChangeCollector::Close(std::string_view after) {
  if (!open_) return;
  open_ = false;
  ChangedLinesList::Entry& entry = lines_.entries_.back();
  const std::size_t beforeEnd = WithoutCr(original_, start_, end_, lastEnd_);
  entry.before = {lines_.before_.size(), beforeEnd - start_};
  lines_.before_.append(original_.substr(start_, beforeEnd - start_));
  const std::size_t endAfter = static_cast<std::size_t>(static_cast<std::int64_t>(end_) + delta_);
  std::size_t cut = endAfter;
  // A CR that the last replacement wrote stays, so its added span never reaches past the stored
  // text.
  if (endAfter < after.size() && endAfter > startAfter_ && after[endAfter - 1] == '\r' && endAfter - 1 >= lastEndAfter_)
    --cut;
  entry.after = {lines_.after_.size(), cut - startAfter_};
  lines_.after_.append(after.substr(startAfter_, cut - startAfter_));
}

void ChangeCollector::Finish(std::string_view after) { Close(after); }

}  // namespace run
