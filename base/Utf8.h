#pragma once
// UTF-8 sequences, as file names and UTF-8 text hold them.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace base {

// Whether the eight bytes at p are all below 0x80: ASCII, which reads the
// same in every code page.
inline bool EightBelow0x80(const void* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return (word & 0x8080808080808080ull) == 0;
}

// Whether every byte is below 0x80. Eight bytes at a time.
inline bool AllBelow0x80(std::string_view bytes) {
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8)
    if (!EightBelow0x80(bytes.data() + i)) return false;
  for (; i < bytes.size(); ++i)
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
  return true;
}

// Whether c is a continuation byte (10xxxxxx): one that starts no
// character of its own.
inline bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The number of characters: the bytes that are no continuation byte.
inline std::size_t Utf8Characters(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) n += IsUtf8Continuation(c) ? 0 : 1;
  return n;
}

// Length of the well-formed UTF-8 sequence at s[i] (shortest form, no
// surrogates, nothing above U+10FFFF), or 0 when none starts there.
inline std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  if (b < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > s.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (!IsUtf8Continuation(s[i + k])) return 0;
  return length;
}

// The character of the well-formed sequence of `length` bytes at s[i],
// as Utf8SequenceLength measured it.
inline char32_t Utf8CodePoint(std::string_view s, std::size_t i, std::size_t length) {
  const auto lead = static_cast<unsigned char>(s[i]);
  if (length == 1) return lead;
  char32_t c = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return c;
}

}  // namespace base
