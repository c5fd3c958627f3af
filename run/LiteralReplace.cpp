#include "run/LiteralReplace.h"

#include "text/TextBuffer.h"

namespace run {

void ReplaceEveryLiteral(text::TextBuffer& found, std::string_view search, std::string_view replacement,
                         std::string& after, std::vector<Edit>& edits) {
  after.clear();
  edits.clear();
  std::size_t copied = 0;  // the text up to here is in `after`
  for (std::size_t at = found.Find(search, 0); at != text::TextBuffer::npos; at = found.Find(search, copied)) {
    // Room for the text and some growth, taken once at the first match.
    if (edits.empty()) after.reserve(found.Size() + found.Size() / 8 + replacement.size());
    // Behind the match the text runs on in one piece.
    const std::string_view rest = found.TextFrom(copied);
    after.append(rest.substr(0, at - copied));
    edits.push_back(Edit{at, search.size(), after.size(), replacement.size()});
    after.append(replacement);
    copied = at + search.size();
  }
  if (edits.empty()) return;
  after.append(found.TextFrom(copied));
}

}  // namespace run
