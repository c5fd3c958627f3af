/*
 * Measures, checksums and writes content that ForEachPiece delivers piece by piece. Checksums and
 * writing walk the same pieces, so the sums describe the bytes written. Writing gathers pieces
 * into batches for pwritev at offsets counted from the start of the file, and the first failure
 * sticks until Finish reports it.
 */
#include "platform/SavedContent.h"

#include <limits.h>
#include <sys/uio.h>

#include <cerrno>

#include "platform/Checksum.h"

namespace platform {
namespace {

// Pieces gathered for one pwritev call each.
class GatheredWriter {
 public:
  explicit GatheredWriter(int fd) : fd_(fd) {}

  // Only the view is stored, so the piece's bytes must stay in place until the batch is flushed.
  void Add(std::string_view piece) {
    if (outcome_ == WriteOutcome::Short) return;
    pieces_.push_back({const_cast<char*>(piece.data()), piece.size()});
    batchSize_ += piece.size();
    if (pieces_.size() == IOV_MAX) Flush();
  }

  WriteOutcome Finish() {
    Flush();
    return outcome_;
  }

 private:
  void Flush() {
    if (pieces_.empty() || outcome_ == WriteOutcome::Short) return;
    ssize_t n;
    do n = ::pwritev(fd_, pieces_.data(), static_cast<int>(pieces_.size()), offset_);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
      outcome_ = WriteOutcome::Short;
      return;
    }
    if (static_cast<std::size_t>(n) < batchSize_) FinishPartly(static_cast<std::size_t>(n));
    offset_ += static_cast<off_t>(batchSize_);
    pieces_.clear();
    batchSize_ = 0;
  }

  // A partial write: the rest of the batch goes the long way, which tells
  // a full disk from a write that was merely cut short.
  void FinishPartly(std::size_t done) {
    // done is used up piece by piece. With offset_ at 0, pieces of 4 and 6 bytes and done at 5,
    // the first is skipped whole and the second resumes at its byte 1, file offset 5.
    off_t at = offset_;
    for (const iovec& piece : pieces_) {
      const std::size_t skip = std::min(done, piece.iov_len);
      done -= skip;
      const std::string_view rest(static_cast<const char*>(piece.iov_base) + skip, piece.iov_len - skip);
      if (WriteAllAt(fd_, rest, at + static_cast<off_t>(skip)) == WriteOutcome::Short) {
        outcome_ = WriteOutcome::Short;
        return;
      }
      at += static_cast<off_t>(piece.iov_len);
    }
  }

  int fd_;
  off_t offset_ = 0;
  std::vector<iovec> pieces_;
  std::size_t batchSize_ = 0;
  WriteOutcome outcome_ = WriteOutcome::Complete;
};

}  // namespace

off_t SavedContent::Size() const {
  // In CR LF style the two runs' sizes add up to the answer, so no walk is needed.
  if (style_ == LineBreakStyle::CrLf) return static_cast<off_t>(front_.size() + back_.size());
  off_t size = 0;
  ForEachPiece([&](std::string_view piece) { size += static_cast<off_t>(piece.size()); });
  return size;
}

ContentChecksums SavedContent::Checksums() const {
  // The sums are computed on the first call and kept for later ones.
  if (checksums_) return *checksums_;
  ContentChecksums& sums = checksums_.emplace();
  Checksum checksum(&sums.blocks);
  ForEachPiece([&](std::string_view piece) { checksum.Add(piece); });
  sums.whole = checksum.Value();
  return sums;
}

WriteOutcome SavedContent::WriteTo(int fd) const {
  GatheredWriter writer(fd);
  ForEachPiece([&](std::string_view piece) { writer.Add(piece); });
  return writer.Finish();
}

}  // namespace platform
