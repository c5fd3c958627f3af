#include "run/RegexPattern.h"

#include <cctype>

namespace run {

PatternSource EscapedLiteral(std::string_view utf8) {
  PatternSource source;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80 && !std::isalnum(c)) source.Add("\\", i);
    source.Add(utf8.substr(i, 1), i);
  }
  return source;
}

PatternSource AsTyped(std::string_view pattern) {
  PatternSource source;
  source.text = pattern;
  source.origin.resize(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) source.origin[i] = i;
  return source;
}

}  // namespace run
