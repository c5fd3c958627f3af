#pragma once
// The replacement as pieces: text of its own, and the groups of the match
// that go between.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace run {

struct Piece {
  std::string text;  // UTF-8
  int group = -1;    // a group of the match, where not text
};

// A replacement as the literal search uses it: its text as typed.
std::vector<Piece> LiteralPieces(const std::string& utf8);

// The number of the group a name stands for; negative where there is none.
using GroupNumber = std::function<int(const std::string& name)>;

// $0–$99, $& (as $0), ${name}, $$ and the escapes \n (a line break), \t and \\, for a
// pattern with `captures` groups. Throws Failure (BadPattern) for a group
// that the pattern does not have, a `${` left open and a `\` at the end.
std::vector<Piece> ExpandingPieces(const std::string& utf8, std::uint32_t captures, const GroupNumber& named);

}  // namespace run
