#pragma once
// The one binary encoding of what the program writes for its own reading
// (the undo record's log, the header of a save's backup): whole numbers
// little-endian whatever the machine, a byte string as its length (8 bytes)
// then its bytes. Formats that use it begin with a tag and a version.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace base {

class LittleEndianWriter {
 public:
  LittleEndianWriter& U32(std::uint32_t value) { return Number(value); }
  LittleEndianWriter& U64(std::uint64_t value) { return Number(value); }
  // Length-prefixed: U64 of the size, then the bytes.
  LittleEndianWriter& Bytes(std::string_view bytes) {
    U64(bytes.size());
    return Raw(bytes);
  }
  // The bytes alone, for what has a known size (a tag, a marker).
  LittleEndianWriter& Raw(std::string_view bytes) {
    bytes_ += bytes;
    return *this;
  }

  const std::string& Written() const { return bytes_; }
  // Hands the bytes over, leaving the writer empty.
  std::string Release() { return std::exchange(bytes_, {}); }

 private:
  template <std::unsigned_integral T>
  LittleEndianWriter& Number(T value) {
    for (std::size_t i = 0; i < sizeof value; ++i) bytes_.push_back(static_cast<char>(value >> (8 * i)));
    return *this;
  }

  std::string bytes_;
};

// Reads what a LittleEndianWriter wrote. Past the end of the bytes it yields
// zeros and empty strings, and ok() turns false for good: a decoder reads
// every field, then asks once.
class LittleEndianReader {
 public:
  explicit LittleEndianReader(std::string_view bytes) : bytes_(bytes) {}

  std::uint32_t U32() { return Number<std::uint32_t>(); }
  std::uint64_t U64() { return Number<std::uint64_t>(); }
  std::string Bytes() { return std::string(Raw(U64())); }
  // The next `size` bytes as they are.
  std::string_view Raw(std::uint64_t size) {
    if (size > bytes_.size()) {
      ok_ = false;
      bytes_ = {};
      return {};
    }
    const std::string_view taken = bytes_.substr(0, size);
    bytes_.remove_prefix(size);
    return taken;
  }

  bool ok() const { return ok_; }
  bool empty() const { return bytes_.empty(); }
  std::size_t Remaining() const { return bytes_.size(); }

 private:
  template <std::unsigned_integral T>
  T Number() {
    const std::string_view raw = Raw(sizeof(T));
    T value = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) value |= static_cast<T>(static_cast<unsigned char>(raw[i])) << (8 * i);
    return value;
  }

  std::string_view bytes_;
  bool ok_ = true;
};

}  // namespace base
