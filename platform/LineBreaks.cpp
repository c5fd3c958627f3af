#include "platform/LineBreaks.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

// Bytes the scan must look at: CR, LF and, in a double-byte code page, every
// byte with the high bit set (lead bytes among them). All others are copied.
bool MayMatter(unsigned char b, CodePage cp) {
  return b == kCr || b == kLf || (cp == CodePage::Cp932 && b >= 0x80);
}

// Index of the first byte in [from, size) that MayMatter, else size.
// Sixteen bytes at a time, so ASCII runs go at memchr speed.
std::size_t NextByteThatMayMatter(const char* data, std::size_t from, std::size_t size,
                                  CodePage cp) {
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(kCr);
  const __m128i lf = _mm_set1_epi8(kLf);
  const bool highBits = cp == CodePage::Cp932;
  for (; i + 16 <= size; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(breaks));
    if (highBits) mask |= static_cast<unsigned>(_mm_movemask_epi8(block));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  while (i < size && !MayMatter(static_cast<unsigned char>(data[i]), cp)) ++i;
  return i;
}

// Where the scan stands at a byte that MayMatter: how far to step, and
// whether the byte is a lone break that needs a partner.
struct Step {
  std::size_t length;
  bool loneBreak;
};

Step StepAt(const char* data, std::size_t i, std::size_t size, CodePage cp) {
  const char b = data[i];
  if (b == kCr) {
    if (i + 1 < size && data[i + 1] == kLf) return {2, false};
    return {1, true};
  }
  if (b == kLf) return {1, true};  // a CR in front would have taken it along
  if (IsLeadByte(static_cast<unsigned char>(b), cp) && i + 1 < size) return {2, false};
  return {1, false};
}

// The lone breaks of a text: how many, and where the first and last are.
struct LoneBreaks {
  std::size_t count = 0;
  std::size_t first = 0;
  std::size_t last = 0;
};

LoneBreaks CountLoneBreaks(const std::string& raw, CodePage cp) {
  LoneBreaks found;
  const char* data = raw.data();
  const std::size_t size = raw.size();
  for (std::size_t i = NextByteThatMayMatter(data, 0, size, cp); i < size;) {
    const Step step = StepAt(data, i, size, cp);
    if (step.loneBreak) {
      if (found.count == 0) found.first = i;
      found.last = i;
      ++found.count;
    }
    i = NextByteThatMayMatter(data, i + step.length, size, cp);
  }
  return found;
}

// Writes raw with CR LF for each lone break into out (exactly sized).
// Bytes before the first and after the last lone break are copied in bulk.
void WriteNormalised(const std::string& raw, CodePage cp, const LoneBreaks& breaks, char* out) {
  const char* data = raw.data();
  const std::size_t size = raw.size();
  std::size_t copiedUpTo = 0;
  for (std::size_t i = breaks.first; i <= breaks.last;) {
    const Step step = StepAt(data, i, size, cp);
    if (step.loneBreak) {
      std::memcpy(out, data + copiedUpTo, i - copiedUpTo);
      out += i - copiedUpTo;
      *out++ = kCr;
      *out++ = kLf;
      copiedUpTo = i + 1;
    }
    i = NextByteThatMayMatter(data, i + step.length, size, cp);
  }
  std::memcpy(out, data + copiedUpTo, size - copiedUpTo);
}

}  // namespace

std::string NormaliseLineBreaks(std::string raw, CodePage cp) {
  const LoneBreaks breaks = CountLoneBreaks(raw, cp);
  if (breaks.count == 0) return raw;
  const std::size_t newSize = raw.size() + breaks.count;
  std::string out;
#if defined(__cpp_lib_string_resize_and_overwrite)
  out.resize_and_overwrite(newSize, [&](char* p, std::size_t n) {
    WriteNormalised(raw, cp, breaks, p);
    return n;
  });
#else
  out.resize(newSize);
  WriteNormalised(raw, cp, breaks, out.data());
#endif
  return out;
}

}  // namespace platform
