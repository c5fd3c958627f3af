#pragma once
// How a run finds what it replaces: the literal search of old, or a
// regular expression (PCRE2), either of them with letter case folded. The
// file step and the listing both find through it, so the listing counts
// exactly what a run replaces. Inputs are read anew from the host at each
// use: the user may retype them while a run waits.

#include "run/RunHost.h"
#include "text/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace text {
class RawNeedles;
class TextBuffer;
}

namespace run {

struct Match {
  std::size_t start = 0;
  std::size_t length = 0;
};

class Matcher {
 public:
  virtual ~Matcher() = default;
  // Whether a file whose text is in `cp` can hold what this search needs
  // of it (the search text, the replacement's own characters).
  virtual bool Held(text::CodePage cp) = 0;
  // The first match in a text just loaded; none where there is none or
  // the text cannot hold the search or the replacement.
  virtual std::optional<Match> First(text::TextBuffer& text) = 0;
  // The next match at or behind `from`, the end of what the last match
  // became; behind an empty match, as in perl, one at `from` itself must
  // not be empty.
  virtual std::optional<Match> Next(text::TextBuffer& text, std::size_t from) = 0;
  // The first character of the replacement's own text that a text in `cp`
  // cannot hold (UTF-8); empty where it can hold all of it.
  virtual std::string UnheldCharacter(text::CodePage cp) = 0;
  // Whether a match lies at or behind `from`, as First and Next would find
  // it if the text could hold the replacement.
  virtual bool MatchesAnyway(text::TextBuffer& text, std::size_t from) = 0;
  // Replaces the selection by what replaces the match last found, in the
  // text's code page, leaving the caret behind it; false, with nothing
  // changed, where the text cannot hold it. The search behind it sees the
  // text as it stood before, unless it is edited otherwise meanwhile.
  bool ReplaceSelection(text::TextBuffer& text);
  // What the raw bytes of a file must hold for First to find a match in
  // its text, for the search text as it is now: the same object while the
  // search text stays the same. None where the bytes cannot tell.
  virtual std::shared_ptr<const text::RawNeedles> Needles() = 0;

 protected:
  // What replaces the match last found; none where the text cannot hold it.
  virtual std::optional<std::string> ReplacementBytes(text::TextBuffer& text) = 0;
  // The text's revision went from `before` to `after` by the replacement
  // of [from, from + length) by `inserted` bytes.
  virtual void Replaced(std::uint64_t before, std::uint64_t after, std::size_t from, std::size_t length,
                        std::size_t inserted) = 0;
};

// The matcher for the host's options. Throws Failure (BadPattern) for a
// pattern or a replacement that a regular expression search refuses, so a
// run can refuse them before it touches any file.
std::unique_ptr<Matcher> MakeMatcher(const RunHost& host);

// Whether the options search for the typed bytes themselves, as of old.
bool IsPlainLiteral(const SearchOptions& options);

}  // namespace run
