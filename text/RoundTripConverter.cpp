/*
 * Wraps an ICU converter that fails on unmappable input, and tests one code at a time by decoding
 * it and encoding the result again. Both directions are reset before use, so no answer depends on
 * an earlier call.
 */
#include "text/RoundTripConverter.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace text {

RoundTripConverter::RoundTripConverter(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  converter_.reset(ucnv_open(name, &status));
  if (U_FAILURE(status)) throw std::runtime_error(std::string("no converter ") + name + ": " + u_errorName(status));
  // ICU's default callbacks substitute a character and still report success; with the stop
  // callbacks, Decode sees a failure status instead.
  ucnv_setToUCallBack(converter_.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(converter_.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
}

char16_t RoundTripConverter::Decode(const char* unit, int length) {
  UChar text[4];
  UErrorCode status = U_ZERO_ERROR;
  ucnv_resetToUnicode(converter_.get());
  // Room for four units lets a code that decodes to a surrogate pair or a sequence come back
  // whole, to be turned down by the count.
  const int32_t units = ucnv_toUChars(converter_.get(), text, 4, unit, length, &status);
  // ICU gives some units as U+FFFD; it must not pass for a placeholder.
  if (U_FAILURE(status) || units != 1 || U16_IS_SURROGATE(text[0]) || text[0] == 0xFFFD) return kNoChar;
  char back[8];
  status = U_ZERO_ERROR;
  ucnv_resetFromUnicode(converter_.get());
  const int32_t size = ucnv_fromUChars(converter_.get(), back, sizeof back, text, 1, &status);
  if (U_FAILURE(status) || size != length || std::string_view(back, size) != std::string_view(unit, length))
    return kNoChar;
  return text[0];
}

}  // namespace text
