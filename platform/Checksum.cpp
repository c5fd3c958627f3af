/*
 * Folds bytes into a 64-bit state in eight-byte words. Add keeps an incomplete word in pending_
 * for the next call, and Value finishes on a copy, so more bytes may be added after it.
 */
#include "platform/Checksum.h"

#include <cstring>

namespace platform {

namespace {

constexpr std::uint64_t kMultiplier = 0xD6E8FEB86659FD93ull;

std::uint64_t Mix(std::uint64_t state, std::uint64_t word) {
  state ^= word;
  state *= kMultiplier;
  return state ^ (state >> 32);
}

std::uint64_t Load(const unsigned char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

}  // namespace

void Checksum::Add(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  length_ += n;
  while (pendingSize_ > 0 && n > 0) {  // finish a word begun by the last call
    pending_[pendingSize_++] = *p++;
    --n;
    if (pendingSize_ == 8) {
      state_ = Mix(state_, Load(pending_));
      pendingSize_ = 0;
    }
  }
  // Either pending_ is empty here or no input is left, so whole words can bypass it.
  for (; n >= 8; p += 8, n -= 8) state_ = Mix(state_, Load(p));
  for (; n > 0; --n) pending_[pendingSize_++] = *p++;
}

std::uint64_t Checksum::Value() const {
  unsigned char tail[8] = {};
  std::memcpy(tail, pending_, pendingSize_);
  std::uint64_t h = Mix(state_, Load(tail));
  // Zero padding gives "a" and "a\0" the same tail; the length tells them apart.
  h = Mix(h, length_);
  return Mix(h, 0x94D049BB133111EBull);
}

std::uint64_t ChecksumOf(std::string_view bytes) {
  Checksum sum;
  sum.Add(bytes);
  return sum.Value();
}

}  // namespace platform
