/*
 * Converts text between UTF-16 and bytes of Shift-JIS (CP932), EUC-JP or UTF-8. Decoding never
 * fails: it picks a loop for the code page and writes a placeholder where a UTF-8 byte does not
 * fit. Encoding is all or nothing, and gives nullopt as soon as one character is refused.
 * Transcode joins the two, going through UTF-16 unless the bytes can be copied as they are. The
 * functions keep no state of their own between calls; the two Japanese encoders read lookup
 * tables.
 */
#include "text/TextCodec.h"

#include <algorithm>
#include <stdexcept>

#include "base/Utf8.h"
#include "text/CodePage.h"
#include "text/Cp932Table.h"
#include "text/EucJpTable.h"
#include "text/MultiByteCharacter.h"

using namespace base;

namespace text {
namespace {

// Decoders write at most one UTF-16 unit per input byte into out and, when
// kOffsets, the byte offset of each unit's character; they return the count.
enum class Offsets { Skip, Record };

// The code page is a template argument, so it is chosen once per text, not per character. Offsets
// are stored in 32 bits and are exact for inputs below 4 GiB.
template <Offsets kOffsets, CodePage kCodePage>
std::size_t DecodeMultiByte(std::string_view bytes, char16_t* out, std::uint32_t* offsets) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t units = 0;
  ForEachCharacter<kCodePage>(s, bytes.size(), bytes.size(), [&](char16_t c, std::size_t at) {
    if constexpr (kOffsets == Offsets::Record) offsets[units] = static_cast<std::uint32_t>(at);
    out[units++] = c;
  });
  return units;
}

// Needs a length of 1 to 4 that Utf8SequenceLength has accepted, since nothing is checked here.
// The lead byte gives its low bits, each further byte six more: E3 81 82 gives 3, then 0xC1, then
// 0x3042.
char32_t Utf8CodePoint(const unsigned char* s, std::size_t length) {
  static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t cp = s[0] & kLeadMask[length];
  for (std::size_t k = 1; k < length; ++k) cp = cp << 6 | (s[k] & 0x3F);
  return cp;
}

// The output never outgrows the input: a bad byte gives one unit, and the two units of a surrogate
// pair come from a four-byte sequence.
template <Offsets kOffsets>
std::size_t DecodeUtf8(std::string_view bytes, char16_t* out, std::uint32_t* offsets) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t units = 0;
  auto put = [&](char16_t c, std::size_t at) {
    if constexpr (kOffsets == Offsets::Record) offsets[units] = static_cast<std::uint32_t>(at);
    out[units++] = c;
  };
  for (std::size_t i = 0; i < n;) {
    const std::size_t length = Utf8SequenceLength(bytes, i);
    // Only one byte is given up, so a valid character directly behind a bad byte is still decoded.
    if (length == 0) {
      put(kPlaceholder, i);
      i += 1;
      continue;
    }
    const char32_t cp = Utf8CodePoint(s + i, length);
    if (cp < 0x10000) {
      put(static_cast<char16_t>(cp), i);
    } else {
      // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 in the same addition. U+1F600
      // gives 0xD7C0 + 0x7D = 0xD83D, then 0xDC00 | 0x200 = 0xDE00.
      put(static_cast<char16_t>(0xD7C0 + (cp >> 10)), i);
      put(static_cast<char16_t>(0xDC00 | (cp & 0x3FF)), i);
    }
    i += length;
  }
  return units;
}

template <Offsets kOffsets>
std::size_t Decode(std::string_view bytes, char16_t* out, std::uint32_t* offsets, CodePage cp) {
  switch (cp) {
    case CodePage::Cp932: return DecodeMultiByte<kOffsets, CodePage::Cp932>(bytes, out, offsets);
    case CodePage::EucJp: return DecodeMultiByte<kOffsets, CodePage::EucJp>(bytes, out, offsets);
    case CodePage::Utf8: break;
  }
  return DecodeUtf8<kOffsets>(bytes, out, offsets);
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A high surrogate passes only with a low one directly behind it, and both are then skipped
// together. One at the very end counts as lone.
bool HoldsNulOrLoneSurrogate(std::u16string_view text) {
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    if (c == 0) return true;
    if (IsHigh(c) && i + 1 < n && IsLow(text[i + 1])) {
      ++i;
      continue;
    }
    if (IsHigh(c) || IsLow(c)) return true;
  }
  return false;
}

std::optional<std::string> EncodeCp932(std::u16string_view text) {
  const Cp932Tables& t = Cp932();
  std::string out;
  out.reserve(text.size() * 2);
  for (const char16_t c : text) {
    const std::uint16_t unit = t.bytes[c];
    // Both halves of a valid pair are refused as well, so a character above U+FFFF makes the whole
    // text fail.
    if (IsHigh(c) || IsLow(c) || unit == kNoBytes) return std::nullopt;
    // A value below 0x100 is a single byte; a larger one holds two, the first in the high half, so
    // 0x82A0 is written as 82 A0.
    if (unit >= 0x100) out.push_back(static_cast<char>(unit >> 8));
    out.push_back(static_cast<char>(unit & 0xFF));
  }
  return out;
}

std::optional<std::string> EncodeEucJp(std::u16string_view text) {
  const EucJpTables& t = EucJp();
  std::string out;
  out.reserve(text.size() * 2);
  for (const char16_t c : text) {
    const std::uint32_t unit = t.bytes[c];
    if (IsHigh(c) || IsLow(c) || unit == kNoEucBytes) return std::nullopt;
    // The top byte of the entry is the number of bytes, and the bytes stand below it, first one
    // highest. 0x0200A4A2 writes two: A4 (shift 8), then A2 (shift 0).
    for (std::uint32_t k = unit >> 24; k > 0; --k) out.push_back(static_cast<char>(unit >> (8 * (k - 1)) & 0xFF));
  }
  return out;
}

// Well-formed UTF-16 (no lone surrogate) as UTF-8.
std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // Reads the next unit without a bounds check, which is why both callers run
    // HoldsNulOrLoneSurrogate first. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (IsHigh(text[i])) cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | cp >> 6));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | cp >> 12));
      out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | cp >> 18));
      out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace

std::size_t DecodeToUtf16(std::string_view bytes, char16_t* out, CodePage cp) {
  return Decode<Offsets::Skip>(bytes, out, nullptr, cp);
}

std::size_t DecodeToUtf16(std::string_view bytes, char16_t* out, std::uint32_t* offsets, CodePage cp) {
  return Decode<Offsets::Record>(bytes, out, offsets, cp);
}


std::optional<std::string> EncodeUtf16(std::u16string_view text, CodePage cp) {
  if (HoldsNulOrLoneSurrogate(text)) return std::nullopt;
  switch (cp) {
    case CodePage::Cp932: return EncodeCp932(text);
    case CodePage::EucJp: return EncodeEucJp(text);
    case CodePage::Utf8: break;
  }
  return ToUtf8(text);  // every code point is held
}


std::optional<std::string> EncodeUtf8(std::string_view utf8, CodePage cp) {
  std::u16string text(utf8.size(), u'\0');
  // Malformed input must be found before decoding, because afterwards its placeholder would look
  // like a U+FFFD that was really in the text. The body returns on length 0, so the step always
  // moves forward.
  for (std::size_t i = 0; i < utf8.size(); i += Utf8SequenceLength(utf8, i))
    if (Utf8SequenceLength(utf8, i) == 0) return std::nullopt;
  text.resize(DecodeUtf8<Offsets::Skip>(utf8, text.data(), nullptr));
  return EncodeUtf16(text, cp);
}


namespace {

// ASCII without NUL: the same bytes in every code page, so a typed text
// of such characters needs none of the tables, which take longer to build
// than a whole search of a small tree.
bool IsPlainAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b != 0 && b < 0x80;
  });
}

}  // namespace

std::optional<std::string> Transcode(std::string_view bytes, CodePage from, CodePage to) {
  // With equal code pages the bytes are copied without being decoded.
  if (from == to || IsPlainAscii(bytes)) return std::string(bytes);
  std::u16string text(bytes.size(), u'\0');
  text.resize(DecodeToUtf16(bytes, text.data(), from));
  // A byte that does not decode has no counterpart in another code page.
  if (text.find(kPlaceholder) != std::u16string::npos) return std::nullopt;
  return EncodeUtf16(text, to);
}

std::string FirstUnheldCharacter(std::string_view utf8, CodePage to) {
  for (std::size_t i = 0; i < utf8.size();) {
    // A malformed byte has length 0; counting it as 1 keeps the loop moving and tests that byte
    // alone.
    const std::size_t length = std::max<std::size_t>(Utf8SequenceLength(utf8, i), 1);
    const std::string_view character = utf8.substr(i, length);
    if (!Transcode(character, CodePage::Utf8, to)) return std::string(character);
    i += length;
  }
  return {};
}

bool AppendEncoded(std::string& out, char32_t c, CodePage cp) {
  // Surrogates are refused here for all code pages, so the table branches below need no test for
  // them.
  if (c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
  if (cp == CodePage::Cp932) {
    // The tables are indexed by a 16-bit unit, so a larger code point must not reach the lookup.
    const std::uint16_t unit = c < 0x10000 ? Cp932().bytes[c] : kNoBytes;
    if (unit == kNoBytes) return false;
    if (unit >= 0x100) out += static_cast<char>(unit >> 8);
    out += static_cast<char>(unit & 0xFF);
    return true;
  }
  if (cp == CodePage::EucJp) {
    const std::uint32_t unit = c < 0x10000 ? EucJp().bytes[c] : kNoEucBytes;
    if (unit == kNoEucBytes) return false;
    for (std::uint32_t k = unit >> 24; k > 0; --k) out += static_cast<char>(unit >> (8 * (k - 1)) & 0xFF);
    return true;
  }
  char bytes[4];
  std::size_t n;
  if (c < 0x80) {
    bytes[0] = static_cast<char>(c);
    n = 1;
  } else if (c < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | c >> 6);
    bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    n = 2;
  } else if (c < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | c >> 12);
    bytes[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    n = 3;
  } else {
    bytes[0] = static_cast<char>(0xF0 | c >> 18);
    bytes[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
    n = 4;
  }
  out.append(bytes, n);
  return true;
}

std::optional<std::string> Utf8FromUtf16(std::u16string_view text) {
  if (HoldsNulOrLoneSurrogate(text)) return std::nullopt;
  return ToUtf8(text);
}

std::string Ansi(std::string_view utf8, CodePage cp) {
  auto bytes = EncodeUtf8(utf8, cp);
  if (!bytes) throw std::logic_error("UI text not held by the code page: " + std::string(utf8));
  // The move hands the string over; returning *bytes alone would copy it.
  return std::move(*bytes);
}

}  // namespace text
