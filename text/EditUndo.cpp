#include "text/EditUndo.h"

namespace text {

void EditUndo::Record(std::size_t from, std::string_view removed, std::size_t insertedLength) {
  if (!removed.empty()) RecordRemoval(from, removed);
  if (insertedLength > 0) RecordInsertion(from, insertedLength);
}

void EditUndo::RecordRemoval(std::size_t from, std::string_view removed) {
  const bool deleting = inserted_ == 0 && !removed_.empty();
  if (deleting && from == position_) {
    removed_.append(removed);  // Delete pressed again at the same place
  } else if (deleting && from + removed.size() == position_) {
    removed_.insert(0, removed);  // Backspace pressed again
    position_ = from;
  } else {
    removed_.assign(removed);
    position_ = from;
  }
  // What was typed before is no longer what an undo could take back alone.
  inserted_ = 0;
}

void EditUndo::RecordInsertion(std::size_t from, std::size_t length) {
  const bool adjacent = from == position_ || (inserted_ > 0 && from == position_ + inserted_);
  if (adjacent && CanUndo()) {
    inserted_ += length;
    return;
  }
  position_ = from;
  inserted_ = length;
  removed_.clear();
}

}  // namespace text
