#pragma once
// Every occurrence of a literal search replaced in one pass, for the
// listing: found as the count finds them, the text afterwards built
// straight from the pieces between them. The same as a run without
// confirmation makes one replacement at a time, since each of its searches
// resumes right behind the last replacement, where the text is still the
// text as it stood.

#include "run/ChangedLines.h"

#include <string>
#include <string_view>
#include <vector>

namespace text {
class TextBuffer;
}

namespace run {

// found: holds the text as it stands, in its code page (matches never
// begin on a double-byte character's second byte). after: becomes the
// text with every occurrence replaced; edits: one per occurrence. Both are
// emptied first and keep their capacity, so a caller can reuse them.
void ReplaceEveryLiteral(text::TextBuffer& found, std::string_view search, std::string_view replacement,
                         std::string& after, std::vector<Edit>& edits);

}  // namespace run
