#include "run/OccurrenceLoop.h"

#include "run/Matcher.h"
#include "text/TextBuffer.h"

namespace run {

void WorkThroughMatches(Matcher& matcher, text::TextBuffer& text, const std::function<Verdict()>& decide,
                        const std::function<void(const Worked&)>& worked) {
  for (std::optional<Match> found = matcher.First(text); found;) {
    text.SetCaret(found->start);
    text.SetSelLength(found->length);
    const Verdict verdict = decide();
    if (verdict == Verdict::Stop) break;
    Worked done{text.SelStart(), text.SelLength(), 0, false};
    if (verdict == Verdict::Replace) {
      const std::size_t before = text.Size();
      done.replaced = matcher.ReplaceSelection(text);
      if (done.replaced) done.inserted = text.Size() + done.length - before;
    }
    worked(done);
    found = matcher.Next(text, text.SelStart() + text.SelLength());
  }
}

}  // namespace run
