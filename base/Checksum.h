#pragma once
// A fast 64-bit checksum of a byte stream, built from checksums of its
// 4 KiB blocks, so that a file can be compared block by block with content
// of which only the checksums are kept. Not for adversaries: it tells a
// file that was written from one that was not.

#include <cstdint>
#include <string_view>
#include <vector>

namespace base {

inline constexpr std::size_t kChecksumBlock = 4096;

// The checksum of one block (the last block of a stream may be shorter).
std::uint64_t BlockChecksum(std::string_view block);

// Fed in pieces of any size; the result depends only on the bytes.
class Checksum {
 public:
  // blocks: when given, receives each block's checksum in turn.
  explicit Checksum(std::vector<std::uint64_t>* blocks = nullptr) : blocks_(blocks) {}
  void Add(std::string_view bytes);
  // The checksum of everything added (the partial last block included);
  // ends the stream.
  std::uint64_t Value();
  std::uint64_t Size() const { return size_; }

 private:
  void AddBlock(std::string_view block);

  std::vector<std::uint64_t>* blocks_;
  char pending_[kChecksumBlock];
  std::size_t pendingSize_ = 0;
  std::uint64_t folded_ = 0;
  std::uint64_t size_ = 0;
};

std::uint64_t ChecksumOf(std::string_view bytes);

}  // namespace base
