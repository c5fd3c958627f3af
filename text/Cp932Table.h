#pragma once
// Code page 932 as lookup tables, built once from ICU's "windows-31j"
// converter.

#include <array>
#include <cstdint>

#include "text/RoundTripConverter.h"

namespace text {

// Two bytes 0xFF 0xFF are never a character (0xFF leads nothing).
inline constexpr std::uint16_t kNoBytes = 0xFFFF;

struct Cp932Tables {
  std::array<char16_t, 256> single;        // kNoChar for a lead byte or no character
  std::array<char16_t, 65536> pair;        // index lead << 8 | trail
  std::array<std::uint16_t, 65536> bytes;  // character -> unit (< 0x100: one byte)
};

const Cp932Tables& Cp932();

}  // namespace text
