#pragma once
// The one-step undo of the platform's multi-line edit control: it remembers
// the user's last edit only, and grows it while the user goes on typing at
// its end or deleting at its edge, so a typed word goes back as one.
// Undoing swaps the record for its inverse, so a second undo redoes.

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

class EditUndo {
 public:
  // An edit that removed `removed` at `from` and put insertedLength bytes
  // there instead.
  void Record(std::size_t from, std::string_view removed, std::size_t insertedLength);
  void Clear() { *this = EditUndo{}; }

  bool CanUndo() const { return inserted_ > 0 || !removed_.empty(); }
  // Undo puts Removed() back in place of [Position(), Position() + InsertedLength()).
  std::size_t Position() const { return position_; }
  std::size_t InsertedLength() const { return inserted_; }
  const std::string& Removed() const { return removed_; }

 private:
  void RecordRemoval(std::size_t from, std::string_view removed);
  void RecordInsertion(std::size_t from, std::size_t length);

  std::size_t position_ = 0;
  std::size_t inserted_ = 0;
  std::string removed_;
};

}  // namespace text
