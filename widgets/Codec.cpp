/*
 * Decodes by writing straight into the QString's own UTF-16 storage, sized beforehand from the
 * byte count and cut afterwards to the units written. Encoding reads the same storage through a
 * view, without a copy. Overloads that name no code page ask SystemCodePage() at each call, while
 * file names go through UTF-8 alone.
 */
#include "widgets/Codec.h"

#include "text/TextCodec.h"

using namespace text;

namespace widgets {
namespace {

char16_t* Units(QString& text) { return reinterpret_cast<char16_t*>(text.data()); }

std::u16string_view Units(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

}  // namespace

QString DecodeText(std::string_view bytes, CodePage cp) {
  // One unit per byte must be enough room: a four-byte UTF-8 character, for instance, takes two
  // units. The storage starts uninitialized, so the cut to the returned count may not be left out.
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  text.truncate(static_cast<qsizetype>(DecodeToUtf16(bytes, Units(text), cp)));
  return text;
}

QString DecodeText(std::string_view bytes) { return DecodeText(bytes, SystemCodePage()); }

void DecodeWithOffsets(std::string_view bytes, QString& text, std::vector<std::uint32_t>& offsets, CodePage cp) {
  text.resize(static_cast<qsizetype>(bytes.size()));
  offsets.resize(bytes.size());
  const std::size_t units = DecodeToUtf16(bytes, Units(text), offsets.data(), cp);
  text.truncate(static_cast<qsizetype>(units));
  // Cut to the same count as text, which keeps text[i] and offsets[i] paired.
  offsets.resize(units);
}

std::optional<std::string> EncodeText(const QString& text) { return EncodeUtf16(Units(text), SystemCodePage()); }

std::optional<std::string> EncodeText(const QString& text, CodePage cp) { return EncodeUtf16(Units(text), cp); }

QString FromUtf8(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString DecodeFileName(std::string_view utf8) { return FromUtf8(utf8); }

std::string EncodeFileName(const QString& name) { return name.toStdString(); }

}  // namespace widgets
