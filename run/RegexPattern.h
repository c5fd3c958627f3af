#pragma once
// What a typed search becomes before the engine compiles it: a literal
// made to match just itself, or the pattern as typed.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace run {

// The pattern as compiled, with the offset of each of its bytes in the
// pattern as typed (for the position in a message).
struct PatternSource {
  std::string text;
  std::vector<std::size_t> origin;

  void Add(std::string_view part, std::size_t from) {
    text += part;
    origin.insert(origin.end(), part.size(), from);
  }
};

// A literal text as a pattern that matches just it.
PatternSource EscapedLiteral(std::string_view utf8);

// The pattern as typed.
PatternSource AsTyped(std::string_view pattern);

}  // namespace run
