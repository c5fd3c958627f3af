#pragma once
// One ICU converter, asked one character at a time, for building a code
// page's lookup tables once.

#include <unicode/ucnv.h>

#include <memory>

namespace text {

// U+FFFF is a noncharacter: no code-page byte decodes to it.
inline constexpr char16_t kNoChar = 0xFFFF;

class RoundTripConverter {
 public:
  // name: ICU's name of the converter; std::runtime_error when ICU has none.
  explicit RoundTripConverter(const char* name);

  // The one BMP character the unit decodes to and back from, or kNoChar.
  // Only units that survive decode-then-encode unchanged count: duplicate
  // codes encode to their twin, so they could not be saved back.
  char16_t Decode(const char* unit, int length);

 private:
  struct Close {
    void operator()(UConverter* c) const { ucnv_close(c); }
  };
  std::unique_ptr<UConverter, Close> converter_;
};

}  // namespace text
