#include "text/LineBreaks.h"

#include <cstdint>
#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace text {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr std::size_t kChunk = 64;

// Whether data[i] is taken by a lead byte in front of it. CR and LF end
// runs of lead bytes, so these backward looks stay linear overall.
bool TakenByLeadByte(const char* data, std::size_t i, CodePage cp) {
  return cp == CodePage::Cp932 && IsSecondByte(std::string_view(data, i + 1), i, cp);
}

// data[i] is a CR or LF: whether it is a break without its partner.
bool IsLoneBreak(const char* data, std::size_t i, std::size_t size, CodePage cp) {
  if (TakenByLeadByte(data, i, cp)) return false;
  if (data[i] == kCr) return !(i + 1 < size && data[i + 1] == kLf);
  return !(i > 0 && data[i - 1] == kCr && !TakenByLeadByte(data, i - 1, cp));
}

// One bit per byte of a 64-byte chunk.
struct ChunkMasks {
  std::uint64_t cr = 0, lf = 0, lead = 0;
};

ChunkMasks MasksAt(const char* p, CodePage cp) {
  ChunkMasks m;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(kCr), lf = _mm_set1_epi8(kLf);
  // Lead bytes as signed values: 0x81-0x9F is -127..-97, 0xE0-0xFC is -32..-4.
  const __m128i low1 = _mm_set1_epi8(-128), high1 = _mm_set1_epi8(-96);
  const __m128i low2 = _mm_set1_epi8(-33), high2 = _mm_set1_epi8(-3);
  for (int part = 0; part < 4; ++part) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    const auto bits = [](__m128i v) { return static_cast<std::uint64_t>(_mm_movemask_epi8(v) & 0xFFFF); };
    m.cr |= bits(_mm_cmpeq_epi8(b, cr)) << (16 * part);
    m.lf |= bits(_mm_cmpeq_epi8(b, lf)) << (16 * part);
    if (cp != CodePage::Cp932) continue;
    const __m128i range1 = _mm_and_si128(_mm_cmpgt_epi8(b, low1), _mm_cmplt_epi8(b, high1));
    const __m128i range2 = _mm_and_si128(_mm_cmpgt_epi8(b, low2), _mm_cmplt_epi8(b, high2));
    m.lead |= bits(_mm_or_si128(range1, range2)) << (16 * part);
  }
#else
  for (std::size_t j = 0; j < kChunk; ++j) {
    m.cr |= std::uint64_t{p[j] == kCr} << j;
    m.lf |= std::uint64_t{p[j] == kLf} << j;
    m.lead |= std::uint64_t{IsLeadByte(static_cast<unsigned char>(p[j]), cp)} << j;
  }
#endif
  return m;
}

// The lone breaks among the bytes [i, i + 64) as bits, where i is a multiple
// of the chunk size or 0. Where no CR or LF follows a byte that could lead,
// every CR and LF in the chunk is a real break and masks settle it.
std::uint64_t LoneBitsOfChunk(const char* data, std::size_t i, std::size_t size, CodePage cp) {
  const ChunkMasks m = MasksAt(data + i, cp);
  const std::uint64_t breaks = m.cr | m.lf;
  if (breaks == 0) return 0;
  const bool leadBefore = i > 0 && IsLeadByte(static_cast<unsigned char>(data[i - 1]), cp);
  const std::uint64_t behindLead = breaks & ((m.lead << 1) | std::uint64_t{leadBefore});
  if (behindLead != 0) {
    std::uint64_t lone = 0;
    for (std::uint64_t bits = breaks; bits != 0; bits &= bits - 1) {
      const auto bit = static_cast<std::size_t>(std::countr_zero(bits));
      if (IsLoneBreak(data, i + bit, size, cp)) lone |= std::uint64_t{1} << bit;
    }
    return lone;
  }
  const bool crBefore = i > 0 && data[i - 1] == kCr && !TakenByLeadByte(data, i - 1, cp);
  const bool lfAfter = i + kChunk < size && data[i + kChunk] == kLf;
  const std::uint64_t loneLf = m.lf & ~((m.cr << 1) | std::uint64_t{crBefore});
  const std::uint64_t loneCr = m.cr & ~((m.lf >> 1) | (std::uint64_t{lfAfter} << 63));
  return loneLf | loneCr;
}

// The same for the chunk at i that the text ends in, however short.
std::uint64_t LoneBitsAt(const char* data, std::size_t i, std::size_t size, CodePage cp) {
  if (i + kChunk <= size) return LoneBitsOfChunk(data, i, size, cp);
  std::uint64_t lone = 0;
  for (std::size_t at = i; at < size; ++at)
    if ((data[at] == kCr || data[at] == kLf) && IsLoneBreak(data, at, size, cp)) lone |= std::uint64_t{1} << (at - i);
  return lone;
}

struct LoneBreaks {
  std::size_t count = 0;
  std::size_t first = 0;
  std::size_t last = 0;
};

// How many lone breaks raw holds, and where the first and the last stand.
// Whether a break is lone depends only on the bytes around it, so each
// chunk's bits settle its own.
LoneBreaks CountLoneBreaks(const std::string& raw, CodePage cp) {
  LoneBreaks found;
  for (std::size_t i = 0; i < raw.size(); i += kChunk) {
    const std::uint64_t bits = LoneBitsAt(raw.data(), i, raw.size(), cp);
    if (bits == 0) continue;
    if (found.count == 0) found.first = i + static_cast<std::size_t>(std::countr_zero(bits));
    found.count += static_cast<std::size_t>(std::popcount(bits));
    found.last = i + 63 - static_cast<std::size_t>(std::countl_zero(bits));
  }
  return found;
}

// Rewrites the raw bytes text[0, rawSize) in place with CR LF for each lone
// break; text has room for breaks.count more bytes behind them. The walk
// goes backward, chunk by chunk, and only ever writes behind the raw bytes
// still to be read: each chunk's bits are taken from raw bytes alone.
void NormaliseInPlace(std::string& text, std::size_t rawSize, CodePage cp, const LoneBreaks& breaks) {
  char* data = text.data();
  std::size_t src = rawSize;  // raw bytes from src on have been moved
  std::size_t dest = rawSize + breaks.count;
  for (std::size_t i = breaks.last - breaks.last % kChunk;; i -= kChunk) {
    for (std::uint64_t bits = LoneBitsAt(data, i, rawSize, cp); bits != 0;) {
      const auto bit = 63 - static_cast<std::size_t>(std::countl_zero(bits));
      bits &= ~(std::uint64_t{1} << bit);
      const std::size_t at = i + bit;
      const std::size_t tail = src - (at + 1);
      dest -= tail;
      std::memmove(data + dest, data + at + 1, tail);
      data[--dest] = kLf;
      data[--dest] = kCr;
      src = at;
    }
    if (i <= breaks.first) break;
  }
}

// Whether back[j], a CR, is the second byte of a character in front + back,
// looked at without joining the pieces: a run of lead bytes may reach back
// into front. leadsOnlyBefore: back[0, j) holds lead bytes only.
bool TakenInBack(std::string_view front, std::string_view back, std::size_t j, bool leadsOnlyBefore, CodePage cp) {
  const bool takenInBack = IsSecondByte(back, j, cp);
  if (!leadsOnlyBefore) return takenInBack;
  return takenInBack != IsSecondByte(front, front.size(), cp);
}

bool AllLeadBytes(std::string_view bytes, CodePage cp) {
  return std::all_of(bytes.begin(), bytes.end(), [cp](char b) { return IsLeadByte(static_cast<unsigned char>(b), cp); });
}

// Hands out piece without each CR of a CR LF break. next: the byte after
// the piece (0 at the end); taken(i): whether piece[i] is a second byte.
template <class Taken>
void DropBreakCrs(std::string_view piece, char next, Taken taken, const std::function<void(std::string_view)>& out) {
  std::size_t start = 0;
  for (std::size_t i = piece.find(kCr); i != std::string_view::npos; i = piece.find(kCr, i + 1)) {
    const char after = i + 1 < piece.size() ? piece[i + 1] : next;
    if (after != kLf || taken(i)) continue;
    if (i > start) out(piece.substr(start, i - start));
    start = i + 1;
  }
  if (start < piece.size()) out(piece.substr(start));
}

}  // namespace

LineBreakStyle LineBreakStyleOf(std::string_view raw) {
  return raw.find(kCr) == std::string_view::npos ? LineBreakStyle::Lf : LineBreakStyle::CrLf;
}

void ForEachSavedPiece(std::string_view front, std::string_view back, LineBreakStyle style, CodePage cp,
                       const std::function<void(std::string_view)>& piece) {
  if (style == LineBreakStyle::CrLf) {
    if (!front.empty()) piece(front);
    if (!back.empty()) piece(back);
    return;
  }
  const char frontNext = back.empty() ? '\0' : back.front();
  DropBreakCrs(front, frontNext, [&](std::size_t i) { return IsSecondByte(front, i, cp); }, piece);
  // AllLeadBytes stops at the first other byte, so it costs next to nothing.
  DropBreakCrs(back, '\0', [&](std::size_t j) {
    return TakenInBack(front, back, j, AllLeadBytes(back.substr(0, j), cp), cp);
  }, piece);
}

std::string NormaliseLineBreaks(std::string raw, CodePage cp) {
  const LoneBreaks breaks = CountLoneBreaks(raw, cp);
  if (breaks.count == 0) return raw;
  const std::size_t rawSize = raw.size();
  // Within the room a load leaves behind the bytes this makes no second
  // copy of the text; without it, this is the one copy.
  raw.resize(rawSize + breaks.count);
  NormaliseInPlace(raw, rawSize, cp, breaks);
  return raw;
}

}  // namespace text
