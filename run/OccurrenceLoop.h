#pragma once
// The one loop that works through the matches of a text: the file step
// runs it on the working buffer, deciding each match; the listing runs it
// on a copy, replacing every match. So the listing shows exactly what a
// run replaces.

#include <cstddef>
#include <functional>

namespace text {
class TextBuffer;
}

namespace run {

class Matcher;

// What becomes of the match now selected.
enum class Verdict { Replace, Skip, Stop };

// One match worked on: where it lay in the text as the search found it,
// and how many bytes replaced it (none where it was left).
struct Worked {
  std::size_t start = 0;
  std::size_t length = 0;
  std::size_t inserted = 0;
  bool replaced = false;
};

// Selects each match in turn, asks decide, replaces it where decided so
// (and where the text can hold the replacement), tells worked, and
// resumes behind the selection as it stands then: the user may have
// edited or selected meanwhile. Stops at the first Stop.
void WorkThroughMatches(Matcher& matcher, text::TextBuffer& text, const std::function<Verdict()>& decide,
                        const std::function<void(const Worked&)>& worked);

}  // namespace run
