#include "platform/Codec.h"

#include "platform/Utf8.h"

#include "platform/CodePage.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <stdexcept>

namespace platform {
namespace {

// U+FFFF is a noncharacter: no code-page byte decodes to it.
constexpr char16_t kNoChar = 0xFFFF;
// Two bytes 0xFF 0xFF are never a character (0xFF leads nothing).
constexpr std::uint16_t kNoBytes = 0xFFFF;

// Code page 932 as lookup tables, built once from Qt's "windows-31j" codec.
// Only units that survive decode-then-encode unchanged count: ICU turns
// undecodable bytes into U+001A without always flagging them, and a few
// duplicate codes encode to their twin, so neither could be saved back.
struct Cp932Tables {
  std::array<char16_t, 256> single;
  std::array<char16_t, 65536> pair;       // index lead << 8 | trail
  std::array<std::uint16_t, 65536> bytes;  // character -> unit (< 0x100: one byte)
};

bool IsTrailByte(unsigned b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// A converter's error flag survives resetState(), so once it has seen a
// bad unit it is replaced by a fresh one.
template <class Converter>
void Renew(Converter& converter) {
  if (converter.hasError()) converter = Converter("windows-31j", QStringConverter::Flag::Stateless);
}

char16_t DecodeUnit(QStringDecoder& decoder, QStringEncoder& encoder, const QByteArray& unit) {
  Renew(decoder);
  const QString text = decoder.decode(unit);
  // ICU gives 0xFCFC as U+FFFD; it must not pass for a placeholder.
  if (decoder.hasError() || text.size() != 1 || text[0].isSurrogate() || text[0] == kPlaceholder) {
    return kNoChar;
  }
  Renew(encoder);
  const QByteArray back = encoder.encode(text);
  if (encoder.hasError() || back != unit) return kNoChar;
  return text[0].unicode();
}

void BuildSingles(Cp932Tables& t, QStringDecoder& decoder, QStringEncoder& encoder) {
  // The lower half is plain ASCII; ICU's IBM table would swap 0x1A, 0x1C and
  // 0x7F among the control characters.
  for (unsigned b = 0; b < 0x80; ++b) t.single[b] = static_cast<char16_t>(b);
  for (unsigned b = 0x80; b < 0x100; ++b) {
    t.single[b] = IsLeadByte(static_cast<unsigned char>(b), CodePage::Cp932)
                      ? kNoChar
                      : DecodeUnit(decoder, encoder, QByteArray(1, static_cast<char>(b)));
  }
}

void BuildPairs(Cp932Tables& t, QStringDecoder& decoder, QStringEncoder& encoder) {
  t.pair.fill(kNoChar);
  QByteArray unit(2, '\0');
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLeadByte(static_cast<unsigned char>(lead), CodePage::Cp932)) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsTrailByte(trail)) continue;
      unit[0] = static_cast<char>(lead);
      unit[1] = static_cast<char>(trail);
      t.pair[lead << 8 | trail] = DecodeUnit(decoder, encoder, unit);
    }
  }
}

void BuildReverse(Cp932Tables& t) {
  t.bytes.fill(kNoBytes);
  for (unsigned b = 0; b < 0x100; ++b) {
    if (t.single[b] != kNoChar) t.bytes[t.single[b]] = static_cast<std::uint16_t>(b);
  }
  for (unsigned unit = 0x8100; unit < 0x10000; ++unit) {
    if (t.pair[unit] != kNoChar) t.bytes[t.pair[unit]] = static_cast<std::uint16_t>(unit);
  }
}

const Cp932Tables& Cp932() {
  static const auto* tables = [] {
    auto* t = new Cp932Tables;
    QStringDecoder decoder("windows-31j", QStringConverter::Flag::Stateless);
    QStringEncoder encoder("windows-31j", QStringConverter::Flag::Stateless);
    BuildSingles(*t, decoder, encoder);
    BuildPairs(*t, decoder, encoder);
    BuildReverse(*t);
    return t;
  }();
  return *tables;
}

// Decoders write at most one UTF-16 unit per input byte into out and, when
// kOffsets, the byte offset of each unit's character; they return the count.
enum class Offsets { Skip, Record };

template <Offsets kOffsets>
std::size_t DecodeCp932(std::string_view bytes, char16_t* out, std::uint32_t* offsets) {
  const Cp932Tables& t = Cp932();
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t units = 0;
  for (std::size_t i = 0; i < n;) {
    char16_t c = t.single[s[i]];
    std::size_t length = 1;
    if (c == kNoChar && i + 1 < n) {
      const char16_t wide = t.pair[s[i] << 8 | s[i + 1]];
      if (wide != kNoChar) {
        c = wide;
        length = 2;
      }
    }
    if constexpr (kOffsets == Offsets::Record) offsets[units] = static_cast<std::uint32_t>(i);
    out[units++] = c == kNoChar ? kPlaceholder : c;
    i += length;
  }
  return units;
}

char32_t Utf8CodePoint(const unsigned char* s, std::size_t length) {
  static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t cp = s[0] & kLeadMask[length];
  for (std::size_t k = 1; k < length; ++k) cp = cp << 6 | (s[k] & 0x3F);
  return cp;
}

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
    if (length == 0) {
      put(kPlaceholder, i);
      i += 1;
      continue;
    }
    const char32_t cp = Utf8CodePoint(s + i, length);
    if (cp < 0x10000) {
      put(static_cast<char16_t>(cp), i);
    } else {
      put(static_cast<char16_t>(0xD7C0 + (cp >> 10)), i);
      put(static_cast<char16_t>(0xDC00 | (cp & 0x3FF)), i);
    }
    i += length;
  }
  return units;
}

template <Offsets kOffsets>
std::size_t Decode(std::string_view bytes, char16_t* out, std::uint32_t* offsets) {
  return SystemCodePage() == CodePage::Cp932 ? DecodeCp932<kOffsets>(bytes, out, offsets)
                                             : DecodeUtf8<kOffsets>(bytes, out, offsets);
}

char16_t* Units(QString& text) { return reinterpret_cast<char16_t*>(text.data()); }

bool HoldsNulOrLoneSurrogate(const QString& text) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c.isNull()) return true;
    if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
      ++i;
      continue;
    }
    if (c.isSurrogate()) return true;
  }
  return false;
}

std::optional<std::string> EncodeCp932(const QString& text) {
  const Cp932Tables& t = Cp932();
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()) * 2);
  for (const QChar c : text) {
    const std::uint16_t unit = t.bytes[c.unicode()];
    if (c.isSurrogate() || unit == kNoBytes) return std::nullopt;
    if (unit >= 0x100) out.push_back(static_cast<char>(unit >> 8));
    out.push_back(static_cast<char>(unit & 0xFF));
  }
  return out;
}

}  // namespace

QString DecodeText(std::string_view bytes) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  text.truncate(static_cast<qsizetype>(Decode<Offsets::Skip>(bytes, Units(text), nullptr)));
  return text;
}

void DecodeWithOffsets(std::string_view bytes, QString& text, std::vector<std::uint32_t>& offsets) {
  text.resize(static_cast<qsizetype>(bytes.size()));
  offsets.resize(bytes.size());
  const std::size_t units = Decode<Offsets::Record>(bytes, Units(text), offsets.data());
  text.truncate(static_cast<qsizetype>(units));
  offsets.resize(units);
}

std::optional<std::string> EncodeText(const QString& text) {
  if (HoldsNulOrLoneSurrogate(text)) return std::nullopt;
  if (SystemCodePage() == CodePage::Cp932) return EncodeCp932(text);
  return text.toStdString();  // UTF-8; every code point is held
}

QString FromUtf8(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString DecodeFileName(std::string_view utf8) { return FromUtf8(utf8); }

std::string EncodeFileName(const QString& name) { return name.toStdString(); }

// Declared with the code page, which the run uses without Qt; made here,
// where the one encoder is.
std::string Ansi(std::string_view utf8) {
  auto bytes = EncodeText(FromUtf8(utf8));
  if (!bytes) throw std::logic_error("UI text not held by the code page: " + std::string(utf8));
  return std::move(*bytes);
}

}  // namespace platform
