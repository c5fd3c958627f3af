#pragma once
// What a typed search becomes before the engine compiles it: a literal
// made to match just itself, or the pattern with what Perl reads otherwise
// than PCRE2 written as PCRE2 reads it.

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

// The pattern with Perl's quantifier {,n} (up to n times) written {0,n},
// which PCRE2 would take for the text "{,n}"; in a class and between \Q
// and \E it stays the text it is.
PatternSource AsPerlReads(std::string_view pattern);

// The message for a pattern that the engine refuses, naming the typed
// character where it fails (counted from 1): what is wrong in Japanese for
// the common errors, the engine's own text for the rest.
std::string PatternErrorMessage(std::size_t character, int engineCode, std::string_view engineText);

}  // namespace run
