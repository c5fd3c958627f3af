#include "files/SavedContent.h"

#include <limits.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "base/Checksum.h"
#include "files/FileIo.h"

using namespace base;
using namespace text;

namespace files {
namespace {

// Pieces gathered for pwritev. Every call but the last ends on a 4 KiB
// boundary of the file: a process killed during the write then leaves the
// file new up to a whole block (the kernel stops a write only between
// pages), which the copy of a save in place can prove block by block.
class GatheredWriter {
 public:
  explicit GatheredWriter(int fd) : fd_(fd) {}

  void Add(std::string_view piece) {
    if (outcome_ == WriteOutcome::Short || piece.empty()) return;
    pieces_.push_back({const_cast<char*>(piece.data()), piece.size()});
    batchSize_ += piece.size();
    if (pieces_.size() == IOV_MAX) FlushWholeBlocks();
  }

  WriteOutcome Finish() {
    if (outcome_ == WriteOutcome::Complete) Write(pieces_.size(), batchSize_);
    return outcome_;
  }

 private:
  // Writes the batch up to its last block boundary and keeps the rest,
  // which lies inside one block: merged when it still fills the batch.
  void FlushWholeBlocks() {
    const std::size_t whole = (batchSize_ / kChecksumBlock) * kChecksumBlock;  // offset_ is on a boundary
    if (whole > 0) WriteWholeBlocks(whole);
    if (pieces_.size() == IOV_MAX) Merge();
  }

  void WriteWholeBlocks(std::size_t whole) {
    std::size_t count = 0, bytes = 0;
    while (count < pieces_.size() && bytes + pieces_[count].iov_len <= whole) bytes += pieces_[count++].iov_len;
    std::vector<iovec> rest(pieces_.begin() + static_cast<std::ptrdiff_t>(count), pieces_.end());
    if (bytes < whole) {  // the piece that crosses the boundary is split
      const std::size_t head = whole - bytes;
      pieces_[count].iov_len = head;
      rest.front().iov_base = static_cast<char*>(rest.front().iov_base) + head;
      rest.front().iov_len -= head;
      ++count;
    }
    Write(count, whole);
    pieces_ = std::move(rest);
    batchSize_ -= whole;
  }

  // Pieces inside one block: copied into one piece.
  void Merge() {
    std::string merged;
    merged.reserve(batchSize_);
    for (const iovec& piece : pieces_) merged.append(static_cast<const char*>(piece.iov_base), piece.iov_len);
    merged_ = std::move(merged);
    pieces_.assign(1, {merged_.data(), merged_.size()});
  }

  // Writes the first count pieces (size bytes) at offset_, again after a
  // partial write, until a call takes nothing (full disk) or fails.
  void Write(std::size_t count, std::size_t size) {
    iovec* next = pieces_.data();
    int left = static_cast<int>(count);
    for (std::size_t done = 0; done < size;) {
      const ssize_t n =
          Retrying([&] { return ::pwritev(fd_, next, std::min(left, IOV_MAX), offset_ + static_cast<off_t>(done)); });
      if (n == 0) errno = ENOSPC;
      if (n <= 0) {
        outcome_ = WriteOutcome::Short;
        return;
      }
      done += static_cast<std::size_t>(n);
      for (std::size_t skip = static_cast<std::size_t>(n); skip > 0;) {
        const std::size_t part = std::min(skip, next->iov_len);
        next->iov_base = static_cast<char*>(next->iov_base) + part;
        next->iov_len -= part;
        skip -= part;
        if (next->iov_len == 0) ++next, --left;
      }
    }
    offset_ += static_cast<off_t>(size);
  }

  int fd_;
  off_t offset_ = 0;
  std::vector<iovec> pieces_;
  std::size_t batchSize_ = 0;
  std::string merged_;  // what Merge made of pieces too small to fill a block
  WriteOutcome outcome_ = WriteOutcome::Complete;
};

}  // namespace

off_t SavedContent::Size() const {
  if (style_ == LineBreakStyle::CrLf) return static_cast<off_t>(front_.size() + back_.size());
  off_t size = 0;
  ForEachPiece([&](std::string_view piece) { size += static_cast<off_t>(piece.size()); });
  return size;
}

ContentChecksums SavedContent::Checksums() const {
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

}  // namespace files
