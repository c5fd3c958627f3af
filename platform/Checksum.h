#pragma once
// A fast 64-bit checksum of bytes, for telling whether a file is still
// what a save or a run left (not for security).

#include <cstdint>
#include <string_view>

namespace platform {

class Checksum {
 public:
  // Adds bytes; the result depends only on the concatenation of all the
  // bytes added, not on how they were split.
  void Add(std::string_view bytes);
  std::uint64_t Value() const;

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
  std::uint64_t length_ = 0;
  unsigned char pending_[8] = {};
  unsigned pendingSize_ = 0;
};

std::uint64_t ChecksumOf(std::string_view bytes);

}  // namespace platform
