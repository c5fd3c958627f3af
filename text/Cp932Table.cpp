#include "text/Cp932Table.h"

#include <unicode/ucnv.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "text/CodePage.h"

namespace platform {
namespace {

// Only units that survive decode-then-encode unchanged count: a few
// duplicate codes encode to their twin, so they could not be saved back.
class Converter {
 public:
  Converter() {
    UErrorCode status = U_ZERO_ERROR;
    converter_.reset(ucnv_open("windows-31j", &status));
    if (U_FAILURE(status)) throw std::runtime_error(std::string("no windows-31j converter: ") + u_errorName(status));
    ucnv_setToUCallBack(converter_.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter_.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  }

  // The one character the unit decodes to and back from, or kNoChar.
  char16_t Decode(const char* unit, int length) {
    UChar text[4];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t units = ucnv_toUChars(converter_.get(), text, 4, unit, length, &status);
    // ICU gives 0xFCFC as U+FFFD; it must not pass for a placeholder.
    if (U_FAILURE(status) || units != 1 || U16_IS_SURROGATE(text[0]) || text[0] == 0xFFFD) return kNoChar;
    char back[8];
    status = U_ZERO_ERROR;
    const int32_t size = ucnv_fromUChars(converter_.get(), back, sizeof back, text, 1, &status);
    if (U_FAILURE(status) || size != length || std::string(back, size) != std::string(unit, length)) return kNoChar;
    return text[0];
  }

 private:
  struct Close {
    void operator()(UConverter* c) const { ucnv_close(c); }
  };
  std::unique_ptr<UConverter, Close> converter_;
};

bool IsTrailByte(unsigned b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

void BuildSingles(Cp932Tables& t, Converter& converter) {
  // The lower half is plain ASCII; ICU's IBM table would swap 0x1A, 0x1C and
  // 0x7F among the control characters.
  for (unsigned b = 0; b < 0x80; ++b) t.single[b] = static_cast<char16_t>(b);
  for (unsigned b = 0x80; b < 0x100; ++b) {
    const char unit = static_cast<char>(b);
    t.single[b] = IsLeadByte(static_cast<unsigned char>(b), CodePage::Cp932) ? kNoChar : converter.Decode(&unit, 1);
  }
}

void BuildPairs(Cp932Tables& t, Converter& converter) {
  t.pair.fill(kNoChar);
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLeadByte(static_cast<unsigned char>(lead), CodePage::Cp932)) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsTrailByte(trail)) continue;
      const char unit[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      t.pair[lead << 8 | trail] = converter.Decode(unit, 2);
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

}  // namespace

const Cp932Tables& Cp932() {
  static const auto* tables = [] {
    auto* t = new Cp932Tables;
    Converter converter;
    BuildSingles(*t, converter);
    BuildPairs(*t, converter);
    BuildReverse(*t);
    return t;
  }();
  return *tables;
}

}  // namespace platform
