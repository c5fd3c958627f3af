#include "run/SearchWindow.h"

#include "base/Utf8.h"
#include "text/MultiByteCharacter.h"
#include "text/TextBuffer.h"

#include <algorithm>
#include <cstring>

using namespace base;
using namespace text;

namespace run {

namespace {

// The longest character of any code page, less its first byte: a
// character that starts inside a stretch is read whole.
constexpr std::size_t kCharacterTail = 3;
// How much is decoded in one go.
constexpr std::size_t kPiece = std::size_t{64} << 10;

// Writes c as UTF-8 at out; returns the bytes written.
std::size_t PutUtf8(char16_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (c >> 12));
  out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (c & 0x3F));
  return 3;
}

// Where the next CR at or behind `from` is; `upTo` where there is none.
std::size_t NextCr(const unsigned char* s, std::size_t from, std::size_t upTo) {
  if (from >= upTo) return upTo;
  const void* found = std::memchr(s + from, '\r', upTo - from);
  return found ? static_cast<std::size_t>(static_cast<const unsigned char*>(found) - s) : upTo;
}

// Decodes the characters of a Shift-JIS or EUC-JP text that start before
// `upTo` into UTF-8, each byte of it mapped to `base` plus the offset of
// its character, placeholders as the decoders make them; a CR LF is one
// LF, mapped to the CR. Runs of ASCII, the same in every code page, are
// copied as they stand. Returns how many bytes the characters took. No
// character of either code page holds a CR byte.
template <CodePage kCodePage>
std::size_t DecodeMultiByte(std::string_view bytes, std::size_t upTo, std::size_t base,
                            UninitializedVector<char>& utf8, UninitializedVector<std::uint32_t>& map) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  const auto& tables = TablesOf<kCodePage>();
  // No byte gives more than three bytes of UTF-8.
  const std::size_t had = utf8.size();
  utf8.resize(had + 3 * n);
  map.resize(had + 3 * n);
  char* out = utf8.data() + had;
  std::uint32_t* from = map.data() + had;
  std::size_t k = 0;
  auto put = [&](char16_t c, std::size_t at) {
    const std::size_t length = PutUtf8(c, out + k);
    for (std::size_t j = 0; j < length; ++j) from[k + j] = static_cast<std::uint32_t>(base + at);
    k += length;
  };
  std::size_t i = 0;
  for (std::size_t cr = NextCr(s, 0, upTo); i < upTo;) {
    // ASCII eight bytes at a time while a whole word of it lasts.
    for (; i + 8 <= cr && EightBelow0x80(s + i); i += 8, k += 8) {
      std::memcpy(out + k, s + i, 8);
      for (std::size_t j = 0; j < 8; ++j) from[k + j] = static_cast<std::uint32_t>(base + i + j);
    }
    for (; i < cr && s[i] < 0x80; ++i, ++k) {
      out[k] = static_cast<char>(s[i]);
      from[k] = static_cast<std::uint32_t>(base + i);
    }
    if (i < cr) {
      i += PutCharacterAt<kCodePage>(tables, s, i, n, put);
    } else if (i < upTo) {
      const bool pair = i + 1 < n && s[i + 1] == '\n';
      out[k] = pair ? '\n' : '\r';
      from[k++] = static_cast<std::uint32_t>(base + i);
      i += pair ? 2 : 1;
      cr = NextCr(s, i, upTo);
    }
  }
  utf8.resize(had + k);
  map.resize(had + k);
  return i;
}

}  // namespace

void SearchWindow::Fill(TextBuffer& text, std::size_t start, std::size_t end) {
  // A line break is one character: a window starts at its CR.
  if (start > 0 && start < text.Size() && text.At(start - 1) == '\r' && text.At(start) == '\n') --start;
  revision_ = text.TextRevision();
  start_ = start;
  shift_ = 0;
  ownFrom_ = 0;
  replaced_ = false;
  identity_ = true;
  utf8_.clear();
  drops_.clear();
  raw_.clear();
  map_.clear();
  lineStart_ = start == 0 || text.At(start - 1) == '\n';
  endsText_ = false;
  Extend(text, end);
}

void SearchWindow::Extend(TextBuffer& text, std::size_t end) {
  const std::size_t from = TextEnd();
  end = std::clamp(end, from, text.Size());
  const std::string_view rest = text.TextFrom(from);
  Append(rest.substr(0, end - from + kCharacterTail), end - from, text.TextCodePage());
  endsText_ = TextEnd() >= text.Size();
}

void SearchWindow::Append(std::string_view bytes, std::size_t upTo, CodePage cp) {
  upTo = std::min(upTo, bytes.size());
  if (upTo > 0 && upTo < bytes.size() && bytes[upTo - 1] == '\r' && bytes[upTo] == '\n') ++upTo;
  if (identity_ && cp == CodePage::Utf8) {
    while (upTo < bytes.size() && IsUtf8Continuation(bytes[upTo])) ++upTo;
    return AppendLeavingOutCrs(bytes.substr(0, upTo));
  }
  // ASCII reads the same in every code page: no decoding, no map.
  if (identity_ && AllBelow0x80(bytes.substr(0, upTo))) return AppendLeavingOutCrs(bytes.substr(0, upTo));
  if (identity_) StartMap();
  // In pieces, so that room made for the worst case stays small.
  std::size_t taken = 0;
  while (taken < upTo) {
    const std::size_t piece = std::min(upTo - taken, kPiece);
    const std::string_view rest = bytes.substr(taken, piece + kCharacterTail);
    const std::size_t base = raw_.size() + taken;
    taken += cp == CodePage::EucJp ? DecodeMultiByte<CodePage::EucJp>(rest, piece, base, utf8_, map_)
                                   : DecodeMultiByte<CodePage::Cp932>(rest, piece, base, utf8_, map_);
  }
  raw_.append(bytes.substr(0, taken));
}

// The bytes as they stand but for the CR of each CR LF, whose place is noted.
void SearchWindow::AppendLeavingOutCrs(std::string_view bytes) {
  const std::size_t had = utf8_.size();
  utf8_.resize(had + bytes.size());
  char* out = utf8_.data() + had;
  const char* in = bytes.data();
  std::size_t k = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const void* found = std::memchr(in + at, '\r', bytes.size() - at);
    const std::size_t cr = found ? static_cast<std::size_t>(static_cast<const char*>(found) - in) : bytes.size();
    std::memcpy(out + k, in + at, cr - at);
    k += cr - at;
    if (cr == bytes.size()) break;
    if (cr + 1 < bytes.size() && in[cr + 1] == '\n')
      drops_.push_back(static_cast<std::uint32_t>(had + k));
    else
      out[k++] = '\r';
    at = cr + 1;
  }
  utf8_.resize(had + k);
}

// From here on the subject is decoded: the text's bytes so far, with the
// CRs left out put back, and a map of the subject into them.
void SearchWindow::StartMap() {
  raw_.clear();
  raw_.reserve(utf8_.size() + drops_.size());
  map_.resize(utf8_.size());
  std::size_t d = 0;
  for (std::size_t i = 0; i < utf8_.size(); ++i) {
    map_[i] = static_cast<std::uint32_t>(raw_.size());
    if (d < drops_.size() && drops_[d] == i) {
      raw_ += '\r';
      ++d;
    }
    raw_ += utf8_[i];
  }
  drops_.clear();
  identity_ = false;
}

void SearchWindow::DropBefore(std::size_t at, std::size_t keep) {
  const std::size_t offset = SubjectOffset(at);
  std::size_t drop = offset - std::min(offset, keep);
  // Only whole characters: a UTF-8 byte that starts one.
  while (drop > 0 && IsUtf8Continuation(utf8_[drop])) --drop;
  if (drop == 0) return;
  const std::size_t raw = RawOffset(drop);
  const char before = identity_ ? utf8_[drop - 1] : raw_[raw - 1];
  lineStart_ = before == '\n';
  utf8_.erase(utf8_.begin(), utf8_.begin() + static_cast<std::ptrdiff_t>(drop));
  if (identity_) {
    drops_.erase(drops_.begin(), drops_.begin() + static_cast<std::ptrdiff_t>(DropsBefore(drop)));
    for (std::uint32_t& d : drops_) d -= static_cast<std::uint32_t>(drop);
  } else {
    raw_.erase(0, raw);
    map_.erase(map_.begin(), map_.begin() + static_cast<std::ptrdiff_t>(drop));
    for (std::uint32_t& from : map_) from -= static_cast<std::uint32_t>(raw);
  }
  start_ += raw;
  ownFrom_ -= std::min(ownFrom_, raw);
}

bool SearchWindow::Covers(const TextBuffer& text, std::size_t at) const {
  return revision_ == text.TextRevision() && at >= TextAt(ownFrom_) && at <= TextEnd();
}

bool SearchWindow::OwnBefore(std::size_t at, std::size_t before) const {
  return !replaced_ || at >= TextAt(ownFrom_) + before + 1;
}

std::size_t SearchWindow::SubjectOffset(std::size_t at) const {
  const auto raw = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at - start_) - shift_);
  if (!identity_) return static_cast<std::size_t>(std::lower_bound(map_.begin(), map_.end(), raw) - map_.begin());
  // Less the CRs left out before it: those whose LF lies before it (the
  // i-th such LF is the text's byte drops_[i] + i + 1).
  std::size_t low = 0, high = drops_.size();
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    if (drops_[middle] + middle + 1 < raw)
      low = middle + 1;
    else
      high = middle;
  }
  return raw - low;
}

// The CRs left out before the subject offset; an LF at it maps back to its CR.
std::size_t SearchWindow::DropsBefore(std::size_t offset) const {
  return static_cast<std::size_t>(std::lower_bound(drops_.begin(), drops_.end(), offset) - drops_.begin());
}

std::size_t SearchWindow::RawOffset(std::size_t offset) const {
  if (identity_) return offset + DropsBefore(offset);
  return offset < map_.size() ? map_[offset] : raw_.size();
}

std::size_t SearchWindow::TextPosition(std::size_t offset) const { return TextAt(RawOffset(offset)); }

std::string SearchWindow::OwnBytes(std::size_t from, std::size_t to) const {
  if (identity_) {
    std::string bytes;
    for (auto d = drops_.begin() + static_cast<std::ptrdiff_t>(DropsBefore(from)); d != drops_.end() && *d < to; ++d) {
      bytes.append(Subject().substr(from, *d - from));
      bytes += '\r';
      from = *d;
    }
    return bytes.append(Subject().substr(from, to - from));
  }
  const std::size_t a = RawOffset(from);
  return raw_.substr(a, RawOffset(to) - a);
}

void SearchWindow::Replaced(std::uint64_t before, std::uint64_t after, std::size_t from, std::size_t length,
                            std::size_t inserted) {
  if (revision_ != before || from < TextAt(ownFrom_) || from + length > TextEnd()) return Retire();
  ownFrom_ = from + length - TextAt(0);
  shift_ += static_cast<std::ptrdiff_t>(inserted) - static_cast<std::ptrdiff_t>(length);
  replaced_ = true;
  revision_ = after;
}

}  // namespace run
