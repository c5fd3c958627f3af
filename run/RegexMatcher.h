#pragma once
// The regular expression search: PCRE2 on the text as decoded in the
// file's own encoding, and the replacement with the match's groups.

#include "run/Matcher.h"
#include "run/RunHost.h"

#include <memory>

namespace run {

// Throws Failure (BadPattern) for a pattern or a replacement it refuses.
std::unique_ptr<Matcher> MakeRegexMatcher(const RunHost& host, SearchOptions options);

}  // namespace run
