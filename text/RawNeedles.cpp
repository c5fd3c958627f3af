#include "text/RawNeedles.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "text/FileEncoding.h"
#include "text/TextCodec.h"

namespace text {

namespace {

unsigned char Folded(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }
bool IsAsciiLetter(unsigned char c) { return Folded(c) >= 'a' && Folded(c) <= 'z'; }
bool IsLineBreak(unsigned char c) { return c == '\r' || c == '\n'; }

// An ASCII character that no other character matches but itself, and its
// other case where letter case is folded. Unicode folds K and S with a
// sign and a long s of their own as well: those are not told from raw bytes.
bool StandsForItself(unsigned char c) {
  if (c >= 0x80 || IsLineBreak(c)) return false;
  return Folded(c) != 'k' && Folded(c) != 's';
}

// The longest stretch of bytes that `keep` accepts.
template <typename Keep>
std::string_view LongestStretch(std::string_view text, Keep keep) {
  std::string_view longest;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = i;
    while (end < text.size() && keep(static_cast<unsigned char>(text[end]))) ++end;
    if (end - i > longest.size()) longest = text.substr(i, end - i);
    i = end + 1;
  }
  return longest;
}

// The text in UTF-16 of both orders, for a file that a byte-order mark begins.
void AddUtf16(std::vector<RawNeedles::Needle>& anyOf, std::string_view utf8) {
  anyOf.push_back({Utf8ToUtf16(utf8, FileEncoding::Utf16Le), RawNeedles::Where::Utf16LeFile});
  anyOf.push_back({Utf8ToUtf16(utf8, FileEncoding::Utf16Be), RawNeedles::Where::Utf16BeFile});
}

bool HoldsFolded(std::string_view bytes, const std::string& needle) {
  const auto letter = std::find_if(needle.begin(), needle.end(), [](char c) { return IsAsciiLetter(c); });
  if (letter == needle.end()) return ::memmem(bytes.data(), bytes.size(), needle.data(), needle.size()) != nullptr;
  if (needle.size() == 1) {
    const auto c = static_cast<unsigned char>(needle[0]);
    return std::memchr(bytes.data(), Folded(c), bytes.size()) ||
           std::memchr(bytes.data(), Folded(c) - 32, bytes.size());
  }
  const auto hash = [](char c) { return std::hash<unsigned char>{}(Folded(static_cast<unsigned char>(c))); };
  const auto equal = [](char a, char b) {
    return Folded(static_cast<unsigned char>(a)) == Folded(static_cast<unsigned char>(b));
  };
  const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end(), hash, equal);
  return std::search(bytes.begin(), bytes.end(), searcher) != bytes.end();
}

}  // namespace

bool RawNeedles::Holds(std::string_view bytes, const std::string& needle) const {
  if (case_ == NeedleCase::AsciiFolded) return HoldsFolded(bytes, needle);
  if (needle.size() == 1) return std::memchr(bytes.data(), needle[0], bytes.size()) != nullptr;
  return ::memmem(bytes.data(), bytes.size(), needle.data(), needle.size()) != nullptr;
}

bool RawNeedles::MayHold(std::string_view bytes) const {
  const bool littleEndian = bytes.substr(0, 2) == ByteOrderMark(FileEncoding::Utf16Le);
  const bool bigEndian = bytes.substr(0, 2) == ByteOrderMark(FileEncoding::Utf16Be);
  const auto lookedFor = [&](Where where) {
    return where == Where::AnyFile || (where == Where::Utf16LeFile && littleEndian) ||
           (where == Where::Utf16BeFile && bigEndian);
  };
  return std::all_of(required_.begin(), required_.end(), [&](const std::vector<Needle>& anyOf) {
    return std::any_of(anyOf.begin(), anyOf.end(),
                       [&](const Needle& needle) { return lookedFor(needle.where) && Holds(bytes, needle.bytes); });
  });
}

std::shared_ptr<const RawNeedles> LiteralNeedles(const std::string& typed, CodePage typedIn, NeedleCase letterCase) {
  auto needles = std::make_shared<RawNeedles>(letterCase);
  std::vector<RawNeedles::Needle> anyOf;
  if (letterCase == NeedleCase::AsciiFolded) {
    // Only ASCII that stands for itself is sure to be these very bytes in
    // every encoding.
    const std::optional<std::string> utf8 = Transcode(typed, typedIn, CodePage::Utf8);
    if (!utf8) return nullptr;
    const std::string_view piece = LongestStretch(*utf8, StandsForItself);
    if (piece.empty()) return nullptr;
    anyOf.push_back({std::string(piece), RawNeedles::Where::AnyFile});
    AddUtf16(anyOf, piece);
  } else {
    // The text as each encoding's file holds it, as the search converts it.
    for (CodePage cp : {CodePage::Utf8, CodePage::Cp932, CodePage::EucJp}) {
      const std::optional<std::string> form = Transcode(typed, typedIn, cp);
      if (!form) continue;  // no file in this encoding holds the text
      const std::string_view piece = LongestStretch(*form, [](unsigned char c) { return !IsLineBreak(c); });
      if (piece.empty()) return nullptr;
      const bool known = std::any_of(anyOf.begin(), anyOf.end(), [&](const auto& n) { return n.bytes == piece; });
      if (!known) anyOf.push_back({std::string(piece), RawNeedles::Where::AnyFile});
      if (cp == CodePage::Utf8) AddUtf16(anyOf, piece);
    }
  }
  needles->Require(std::move(anyOf));
  return needles;
}

std::shared_ptr<const RawNeedles> CharacterNeedles(const std::vector<char32_t>& characters) {
  auto needles = std::make_shared<RawNeedles>(NeedleCase::AsciiFolded);
  for (char32_t c : characters)
    if (c < 0x80 && StandsForItself(static_cast<unsigned char>(c)))
      needles->Require({{std::string(1, static_cast<char>(c)), RawNeedles::Where::AnyFile}});
  if (needles->Required().empty()) return nullptr;
  return needles;
}

}  // namespace text
