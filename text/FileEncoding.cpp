/*
 * Decides which encoding a file's bytes are in and converts between UTF-16 bytes and UTF-8.
 * EncodingFor either follows the system code page or passes the bytes to DetectEncoding, which
 * tries marks, plain ASCII and UTF-8 before it weighs Shift-JIS against EUC-JP by score. The small
 * mappings tie each encoding to its mark, its name and the code page its text is held in. Nothing
 * here keeps state between calls.
 */
#include "text/FileEncoding.h"

#include "base/Utf8.h"
#include "text/MultiByteCharacter.h"
#include "text/TextCodec.h"

#include <cstdint>
#include <optional>
#include <string>

using namespace base;

namespace text {
namespace {

bool IsWellFormedUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    // The size test comes first because the check looks at eight bytes; the tail goes through the
    // slower path.
    if (i + 8 <= bytes.size() && EightBelow0x80(bytes.data() + i)) {
      i += 8;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// substr shortens the prefix to what is there, so bytes shorter than the prefix simply compare
// unequal.
bool StartsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

// Whether a character, as decoded, counts for or against a Japanese text:
// kana and kanji for it, half-width kana and the symbols a wrong reading
// makes against it.
int ScoreOf(char16_t c) {
  if (c >= 0x3041 && c <= 0x30FF) return 2;   // hiragana, katakana
  if (c >= 0x4E00 && c <= 0x9FFF) return 1;   // kanji
  if (c >= 0xFF61 && c <= 0xFF9F) return -1;  // half-width kana
  if (c >= 0x80 && c < 0x3000) return -1;     // Latin-1, Greek, Cyrillic, box drawing
  return 0;
}

// How Japanese the bytes read in cp; nothing when a byte does not decode.
// Runs of ASCII are passed over a word at a time; nothing is copied.
template <CodePage kCodePage>
std::optional<long> ScoreIfWhole(std::string_view bytes) {
  // Unsigned, because a plain char may be negative and would then pass as below 0x80.
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  long score = 0;
  const auto& tables = TablesOf<kCodePage>();
  for (std::size_t i = 0; i < n;) {
    if (i + 8 <= n && EightBelow0x80(s + i)) {
      i += 8;
      continue;
    }
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    const MultiByteCharacter found = CharacterAt<kCodePage>(tables, s, i, n);
    // A single undecodable character rules out the whole reading, whatever was scored before it.
    if (found.c == kNoChar) return std::nullopt;
    score += ScoreOf(found.c);
    i += found.length;
  }
  return score;
}

FileEncoding ShiftJisOrEucJp(std::string_view bytes, CodePage system) {
  const std::optional<long> eucJp = ScoreIfWhole<CodePage::EucJp>(bytes);
  // What EUC-JP cannot read is Shift-JIS or nothing, and where the system
  // reads Shift-JIS both come to the same.
  if (!eucJp && system == CodePage::Cp932) return FileEncoding::ShiftJis;
  // Reached with EUC-JP ruled out only when the system is not Cp932; Shift-JIS must then still
  // prove itself.
  const std::optional<long> shiftJis = ScoreIfWhole<CodePage::Cp932>(bytes);
  // A tie goes to Shift-JIS. The bytes 0xA4 0xA2 are one hiragana in EUC-JP, scoring 2, but two
  // half-width characters in Shift-JIS, scoring -2, so EUC-JP wins.
  if (shiftJis && eucJp) return *eucJp > *shiftJis ? FileEncoding::EucJp : FileEncoding::ShiftJis;
  if (shiftJis) return FileEncoding::ShiftJis;
  if (eucJp) return FileEncoding::EucJp;
  // Neither reading decodes, so the system's own encoding is the fallback.
  return EncodingOf(system);
}

bool IsWholeUtf16(std::string_view bytes, FileEncoding encoding) {
  std::string ignored;
  return Utf16ToUtf8(bytes, encoding, ignored);
}

}  // namespace

FileEncoding DetectEncoding(std::string_view bytes, CodePage system) {
  if (StartsWith(bytes, "\xEF\xBB\xBF")) return FileEncoding::Utf8Bom;
  // The mark alone does not settle it: if the rest does not convert as UTF-16, the bytes go on to
  // the later tests.
  if (StartsWith(bytes, "\xFF\xFE") && IsWholeUtf16(bytes, FileEncoding::Utf16Le)) return FileEncoding::Utf16Le;
  if (StartsWith(bytes, "\xFE\xFF") && IsWholeUtf16(bytes, FileEncoding::Utf16Be)) return FileEncoding::Utf16Be;
  // Pure ASCII reads the same in UTF-8, Shift-JIS and EUC-JP here, so the content gives no hint
  // and the system decides.
  if (AllBelow0x80(bytes)) return EncodingOf(system);
  // Has to precede the Japanese guess, since UTF-8 bytes can also decode as Shift-JIS and would
  // then be judged by score.
  if (IsWellFormedUtf8(bytes)) return FileEncoding::Utf8;
  return ShiftJisOrEucJp(bytes, system);
}

TextReading SystemReading(CodePage system) { return {system, EncodingChoice::SystemCodePage}; }

FileEncoding EncodingFor(std::string_view bytes, TextReading reading) {
  if (reading.choice == EncodingChoice::DetectPerFile) return DetectEncoding(bytes, reading.system);
  // Read as the code page says, but a UTF-8 mark is still no text.
  if (reading.system == CodePage::Utf8 && StartsWith(bytes, ByteOrderMark(FileEncoding::Utf8Bom)))
    return FileEncoding::Utf8Bom;
  return EncodingOf(reading.system);
}

std::string_view ByteOrderMark(FileEncoding encoding) {
  switch (encoding) {
    // The views point at string literals, so they stay valid; no mark holds a zero byte that would
    // cut its length short.
    case FileEncoding::Utf8Bom: return "\xEF\xBB\xBF";
    case FileEncoding::Utf16Le: return "\xFF\xFE";
    case FileEncoding::Utf16Be: return "\xFE\xFF";
    default: return {};
  }
}

FileEncoding EncodingOf(CodePage cp) {
  switch (cp) {
    case CodePage::Cp932: return FileEncoding::ShiftJis;
    case CodePage::EucJp: return FileEncoding::EucJp;
    case CodePage::Utf8: break;
  }
  return FileEncoding::Utf8;
}

CodePage BufferCodePage(FileEncoding encoding) {
  switch (encoding) {
    case FileEncoding::ShiftJis: return CodePage::Cp932;
    case FileEncoding::EucJp: return CodePage::EucJp;
    // UTF-8 with a mark and both UTF-16 forms are held as UTF-8 too.
    default: return CodePage::Utf8;
  }
}

bool IsTranscoded(FileEncoding encoding) {
  return encoding == FileEncoding::Utf16Le || encoding == FileEncoding::Utf16Be;
}

const char* EncodingName(FileEncoding encoding) {
  switch (encoding) {
    case FileEncoding::Utf8: return "UTF-8";
    case FileEncoding::Utf8Bom: return "UTF-8 BOM";
    case FileEncoding::Utf16Le: return "UTF-16LE";
    case FileEncoding::Utf16Be: return "UTF-16BE";
    case FileEncoding::ShiftJis: return "Shift_JIS";
    case FileEncoding::EucJp: return "EUC-JP";
  }
  return "";
}

// On failure utf8 is left as it was. A mark at the front is not removed here but converted like
// any other unit.
bool Utf16ToUtf8(std::string_view bytes, FileEncoding encoding, std::string& utf8) {
  if (bytes.size() % 2 != 0) return false;
  const bool big = encoding == FileEncoding::Utf16Be;
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t k = 0; k < units.size(); ++k) {
    const auto a = static_cast<unsigned char>(bytes[2 * k]), b = static_cast<unsigned char>(bytes[2 * k + 1]);
    // The bytes 0xFF 0xFE read as little-endian give 0xFE << 8 | 0xFF, that is 0xFEFF.
    units[k] = static_cast<char16_t>(big ? (a << 8 | b) : (b << 8 | a));
  }
  auto text = Utf8FromUtf16(units);
  if (!text) return false;
  utf8 = std::move(*text);
  return true;
}

std::string Utf8ToUtf16(std::string_view utf8, FileEncoding encoding) {
  // One unit per byte is always room enough: three bytes make one unit and four make a surrogate
  // pair. The resize then cuts the string to what was decoded.
  std::u16string units(utf8.size(), u'\0');
  units.resize(DecodeToUtf16(utf8, units.data(), CodePage::Utf8));
  const bool big = encoding == FileEncoding::Utf16Be;
  std::string bytes(units.size() * 2, '\0');
  for (std::size_t k = 0; k < units.size(); ++k) {
    const char16_t u = units[k];
    // U+3042 becomes 0x30 0x42 in big-endian and 0x42 0x30 in little-endian order. No mark is
    // added.
    bytes[2 * k + (big ? 0 : 1)] = static_cast<char>(u >> 8);
    bytes[2 * k + (big ? 1 : 0)] = static_cast<char>(u & 0xFF);
  }
  return bytes;
}

}  // namespace text
