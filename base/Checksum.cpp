/*
 * Computes a 64-bit checksum in two levels: each 4 KiB block is hashed by itself, then the block
 * sums are folded in order into one running value. Checksum buffers an incomplete block between
 * calls, so the way a stream is cut into pieces does not alter the result.
 */
#include "base/Checksum.h"

#include <algorithm>
#include <cstring>

namespace base {
namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;

std::uint64_t Rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// Goes through memcpy because p may be unaligned.
std::uint64_t Load64(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

std::uint64_t Round(std::uint64_t acc, std::uint64_t word) { return Rotl(acc + word * kPrime2, 31) * kPrime1; }

// Spreads every input bit over the whole result.
std::uint64_t Avalanche(std::uint64_t h) {
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  h ^= h >> 32;
  return h;
}

}  // namespace

std::uint64_t BlockChecksum(std::string_view block) {
  const char* p = block.data();
  const char* end = p + block.size();
  // Four independent lanes keep the multiplier busy.
  std::uint64_t lane[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
  // A block of 100 bytes takes three passes here (96 bytes), none in the eight-byte loop, and four
  // in the byte loop.
  for (; end - p >= 32; p += 32)
    for (int i = 0; i < 4; ++i) lane[i] = Round(lane[i], Load64(p + 8 * i));
  std::uint64_t h = Rotl(lane[0], 1) + Rotl(lane[1], 7) + Rotl(lane[2], 12) + Rotl(lane[3], 18);
  for (; end - p >= 8; p += 8) h = Rotl(h ^ Round(0, Load64(p)), 27) * kPrime1 + kPrime3;
  for (; p < end; ++p) h = Rotl(h ^ (static_cast<unsigned char>(*p) * kPrime3), 11) * kPrime1;
  return Avalanche(h + block.size());
}

void Checksum::AddBlock(std::string_view block) {
  const std::uint64_t sum = BlockChecksum(block);
  if (blocks_) blocks_->push_back(sum);
  // The multiply and mix after each block make the result depend on block order.
  folded_ = Avalanche(folded_ ^ (sum + kPrime3)) * kPrime1;
}

void Checksum::Add(std::string_view bytes) {
  size_ += bytes.size();
  // With 4000 bytes pending and 5000 added, 96 complete the first block, 4096 go straight from the
  // input as the second, and 808 are left pending.
  if (pendingSize_ > 0) {
    const std::size_t take = std::min(bytes.size(), kChecksumBlock - pendingSize_);
    std::memcpy(pending_ + pendingSize_, bytes.data(), take);
    pendingSize_ += take;
    bytes.remove_prefix(take);
    if (pendingSize_ < kChecksumBlock) return;
    AddBlock({pending_, kChecksumBlock});
    pendingSize_ = 0;
  }
  for (; bytes.size() >= kChecksumBlock; bytes.remove_prefix(kChecksumBlock)) AddBlock(bytes.substr(0, kChecksumBlock));
  std::memcpy(pending_, bytes.data(), bytes.size());
  pendingSize_ = bytes.size();
}

std::uint64_t Checksum::Value() {
  // A short last block is also appended to blocks_; an empty stream adds none.
  if (pendingSize_ > 0) {
    AddBlock({pending_, pendingSize_});
    pendingSize_ = 0;
  }
  return Avalanche(folded_ ^ size_);
}

std::uint64_t ChecksumOf(std::string_view bytes) {
  Checksum sum;
  sum.Add(bytes);
  return sum.Value();
}

}  // namespace base
