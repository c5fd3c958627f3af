#include "text/FileEncoding.h"

#include "base/Utf8.h"
#include "text/TextCodec.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace platform {
namespace {

bool AllBelow0x80(std::string_view bytes) {
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    if (word & 0x8080808080808080ull) return false;
  }
  for (; i < bytes.size(); ++i)
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
  return true;
}

bool IsWellFormedUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    if (i + 8 <= bytes.size()) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + i, 8);
      if (!(word & 0x8080808080808080ull)) {
        i += 8;
        continue;
      }
    }
    const std::size_t length = Utf8SequenceLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

bool StartsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

// The text decoded in cp, or nothing when a byte does not decode.
std::optional<std::u16string> DecodedWhole(std::string_view bytes, CodePage cp) {
  std::u16string text(bytes.size(), u'\0');
  text.resize(DecodeToUtf16(bytes, text.data(), cp));
  if (text.find(kPlaceholder) != std::u16string::npos) return std::nullopt;
  return text;
}

// How much the text looks like Japanese: kana and kanji count for it,
// half-width kana and the symbols a wrong reading makes count against it.
long Score(const std::u16string& text) {
  long score = 0;
  for (const char16_t c : text) {
    if (c >= 0x3041 && c <= 0x30FF) score += 2;        // hiragana, katakana
    else if (c >= 0x4E00 && c <= 0x9FFF) score += 1;   // kanji
    else if (c >= 0xFF61 && c <= 0xFF9F) score -= 1;   // half-width kana
    else if (c >= 0x80 && c < 0x3000) score -= 1;      // Latin-1, Greek, Cyrillic, box drawing
  }
  return score;
}

FileEncoding ShiftJisOrEucJp(std::string_view bytes, CodePage system) {
  const auto shiftJis = DecodedWhole(bytes, CodePage::Cp932);
  const auto eucJp = DecodedWhole(bytes, CodePage::EucJp);
  if (shiftJis && eucJp) return Score(*eucJp) > Score(*shiftJis) ? FileEncoding::EucJp : FileEncoding::ShiftJis;
  if (shiftJis) return FileEncoding::ShiftJis;
  if (eucJp) return FileEncoding::EucJp;
  return EncodingOf(system);
}

bool IsWholeUtf16(std::string_view bytes, FileEncoding encoding) {
  std::string ignored;
  return Utf16ToUtf8(bytes, encoding, ignored);
}

}  // namespace

FileEncoding DetectEncoding(std::string_view bytes, CodePage system) {
  if (StartsWith(bytes, "\xEF\xBB\xBF")) return FileEncoding::Utf8Bom;
  if (StartsWith(bytes, "\xFF\xFE") && IsWholeUtf16(bytes, FileEncoding::Utf16Le)) return FileEncoding::Utf16Le;
  if (StartsWith(bytes, "\xFE\xFF") && IsWholeUtf16(bytes, FileEncoding::Utf16Be)) return FileEncoding::Utf16Be;
  if (AllBelow0x80(bytes)) return EncodingOf(system);
  if (IsWellFormedUtf8(bytes)) return FileEncoding::Utf8;
  return ShiftJisOrEucJp(bytes, system);
}

TextReading SystemReading() { return {SystemCodePage(), EncodingChoice::SystemCodePage}; }

FileEncoding EncodingFor(std::string_view bytes, TextReading reading) {
  if (reading.choice == EncodingChoice::SystemCodePage) return EncodingOf(reading.system);
  return DetectEncoding(bytes, reading.system);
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

bool Utf16ToUtf8(std::string_view bytes, FileEncoding encoding, std::string& utf8) {
  if (bytes.size() % 2 != 0) return false;
  const bool big = encoding == FileEncoding::Utf16Be;
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t k = 0; k < units.size(); ++k) {
    const auto a = static_cast<unsigned char>(bytes[2 * k]), b = static_cast<unsigned char>(bytes[2 * k + 1]);
    units[k] = static_cast<char16_t>(big ? (a << 8 | b) : (b << 8 | a));
  }
  auto text = Utf8FromUtf16(units);
  if (!text) return false;
  utf8 = std::move(*text);
  return true;
}

std::string Utf8ToUtf16(std::string_view utf8, FileEncoding encoding) {
  std::u16string units(utf8.size(), u'\0');
  units.resize(DecodeToUtf16(utf8, units.data(), CodePage::Utf8));
  const bool big = encoding == FileEncoding::Utf16Be;
  std::string bytes(units.size() * 2, '\0');
  for (std::size_t k = 0; k < units.size(); ++k) {
    const char16_t u = units[k];
    bytes[2 * k + (big ? 0 : 1)] = static_cast<char>(u >> 8);
    bytes[2 * k + (big ? 1 : 0)] = static_cast<char>(u & 0xFF);
  }
  return bytes;
}

}  // namespace platform
