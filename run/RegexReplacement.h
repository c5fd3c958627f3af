#pragma once
// The replacement as pieces: text of its own, and the groups of the match
// that go between.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace run {

struct Piece {
  std::string text;         // UTF-8
  std::vector<int> groups;  // where not text: the groups of the match, the first one set goes here
};

// A replacement as the literal search uses it: its text as typed.
std::vector<Piece> LiteralPieces(const std::string& utf8);

// The numbers of the groups a name stands for, in order; none where there
// is no such name.
using GroupNumbers = std::function<std::vector<int>(const std::string& name)>;

// $0–$99, $& (as $0), ${name} (of groups that share a name, the first one
// set, as perl's $+{name}), $$ and the escapes \n (a line break), \t and
// \\, for a pattern with `captures` groups. Throws Failure (BadPattern) for
// a group that the pattern does not have, a `${` left open and a `\` at
// the end.
std::vector<Piece> ExpandingPieces(const std::string& utf8, std::uint32_t captures, const GroupNumbers& named);

}  // namespace run
