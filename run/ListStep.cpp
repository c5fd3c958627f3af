// The listing's file step: load one file as the file step would, count
// the occurrences it would replace, and note why a run would stop at it.
// Nothing is asked, replaced, restored or written.

#include "run/ListStep.h"

#include "base/Failure.h"
#include "files/FileStream.h"
#include "files/PreparedText.h"
#include "files/Folder.h"
#include "files/SaveNames.h"
#include "files/WriteRights.h"
#include "run/ChangedLines.h"
#include "run/FileDiff.h"
#include "run/FileText.h"
#include "run/LiteralReplace.h"
#include "run/Matcher.h"
#include "run/OccurrenceLoop.h"
#include "run/RunHost.h"
#include "run/TreeWalk.h"
#include "text/CodePage.h"
#include "text/LineBreaks.h"
#include "text/RawNeedles.h"
#include "text/TextBuffer.h"

#include <cerrno>
#include <cstring>

using namespace base;
using namespace text;
using namespace files;

namespace run {

namespace {

// Occurrences as the file step finds them with confirmation off: each
// search resumes right behind the last occurrence.
std::int64_t CountOccurrences(std::string text, CodePage cp, const std::string& search) {
  TextBuffer scratch(cp);
  scratch.SetText(std::move(text), cp);
  std::int64_t count = 0;
  for (std::size_t at = scratch.Find(search, 0); at != TextBuffer::npos; at = scratch.Find(search, at + search.size()))
    ++count;
  return count;
}

// What a run without confirmation does to the text: each match replaced,
// each search resuming behind the replacement. How many it replaces, and
// the text's size afterwards.
struct Outcome {
  std::int64_t count = 0;
  std::size_t size = 0;
};

Outcome ReplacedThrough(Matcher& matcher, std::string text, CodePage cp) {
  TextBuffer scratch(cp);
  scratch.SetText(std::move(text), cp);
  Outcome outcome;
  WorkThroughMatches(
      matcher, scratch, [] { return Verdict::Replace; },
      [&](const Worked& worked) { outcome.count += worked.replaced ? 1 : 0; });
  outcome.size = scratch.Size();
  return outcome;
}

// What the run replaces in a text.
struct Noted {
  Outcome outcome;
  // Where a replacement was made: the text before and after them all.
  std::string before, after;
  std::vector<Edit> edits;
};

// The same, noting the replacements (and the text before and after them)
// as it goes: through the loop the file step runs, so that what is noted
// is what a run does.
Noted ReplacedNoting(Matcher& matcher, std::string text, CodePage cp, TextBuffer& scratch) {
  Noted noted;
  scratch.SetText(std::move(text), cp);
  std::int64_t delta = 0;  // bytes the replacements so far added
  bool kept = false;
  WorkThroughMatches(
      matcher, scratch,
      [&] {
        // The text as it stands is kept only for a file with a match.
        if (!kept) noted.before = std::string(scratch.Text());
        kept = true;
        return Verdict::Replace;
      },
      [&](const Worked& worked) {
        if (!worked.replaced) return;
        ++noted.outcome.count;
        noted.edits.push_back(Edit{static_cast<std::size_t>(static_cast<std::int64_t>(worked.start) - delta),
                                   worked.length, worked.start, worked.inserted});
        delta += static_cast<std::int64_t>(worked.inserted) - static_cast<std::int64_t>(worked.length);
      });
  noted.outcome.size = scratch.Size();
  if (!noted.edits.empty()) noted.after = std::string(scratch.Text());
  return noted;
}

// The same for a literal search, in one pass with no loop: the search and
// the replacement are read once for the file.
Noted LiteralNoted(const RunHost& host, std::string text, CodePage cp, TextBuffer& scratch) {
  // Held: both texts have a place in the code page.
  const std::string search = *InTextCodePage(host.SearchText(), host.CodePage(), cp);
  const std::string replacement = *InTextCodePage(host.ReplaceText(), host.CodePage(), cp);
  Noted noted;
  scratch.SetText(std::move(text), cp);
  ReplaceEveryLiteral(scratch, search, replacement, noted.after, noted.edits);
  noted.outcome.count = static_cast<std::int64_t>(noted.edits.size());
  noted.outcome.size = noted.edits.empty() ? scratch.Size() : noted.after.size();
  if (!noted.edits.empty()) noted.before = std::string(scratch.Text());
  return noted;
}

// The size of the text after every occurrence has been replaced.
std::size_t SizeAfter(std::size_t size, std::int64_t count, std::size_t searchSize, std::size_t replaceSize) {
  return size - static_cast<std::size_t>(count) * searchSize + static_cast<std::size_t>(count) * replaceSize;
}

// An interrupted save's copy of the old content lies beside the file: a
// run would restore the file from it, or refuse it.
bool HasLeftoverBackup(const Folder& folder, const std::string& name) {
  return StatxAt(folder.Fd(), BackupNameFor(name)).has_value();
}

}  // namespace

// A file a run would leave as it is although it holds a match: named
// after the summary, as the run names it.
void ListStep::NoteUnheldReplacement(const WalkedFile& file, TreeWalk& walk, std::string text, FileEncoding encoding) {
  const CodePage cp = BufferCodePage(encoding);
  std::string character = matcher_.UnheldCharacter(cp);
  if (character.empty()) return;
  TextBuffer scratch(cp);
  scratch.SetText(std::move(text), cp);
  if (!matcher_.MatchesAnyway(scratch, 0)) return;
  walk.Omit(Omission{OmissionKind::NotHeld, file.path, {}, EncodingName(encoding), std::move(character)});
}

bool ListStep::Stopped() const { return host_.StopRequested(); }

// A file whose bytes hold no occurrence is listed only where its text
// holds a NUL, would not fit, or cannot hold the search or the
// replacement in its encoding, whichever that is.
bool ListStep::NothingToList(std::string_view bytes) {
  if (prefilter_ != PrefilterUse::Prefilter) return false;
  const std::shared_ptr<const RawNeedles> needles = matcher_.Needles();
  if (!needles || bytes.size() > kWorkingBufferCapacity / 2 || std::memchr(bytes.data(), '\0', bytes.size()))
    return false;
  for (CodePage cp : {CodePage::Utf8, CodePage::Cp932, CodePage::EucJp})
    if (!matcher_.Held(cp)) return false;
  return !needles->MayHold(bytes);
}

void ListStep::Visit(const WalkedFile& file, TreeWalk& walk) {
  if (Stopped()) return;
  host_.SetTarget(file.path);
  ++counters_.FileCount;
  std::string relative = file.path.substr(directory_.size());
  try {
    ListLoaded(file, walk, relative);
  } catch (const Failure& failure) {
    if (failure.Kind() == FailureKind::MatchLimit)
      throw Failure(FailureKind::MatchLimit, MatchLimitMessage(file.path), Cause{failure.what(), 0});
    const bool tooLarge = failure.Kind() == FailureKind::OverCapacity;
    listing_.AddStop(std::move(relative), tooLarge ? StopReason::OverCapacity : StopReason::CannotOpen);
    // Not searched: what a run would do there is not known.
    walk.Omit(Omission{tooLarge ? OmissionKind::FileTooLarge : OmissionKind::FileUnreadable, file.path,
                       failure.cause().value_or(Cause{}), {}, {}});
  }
}

void ListStep::ListLoaded(const WalkedFile& file, TreeWalk& walk, std::string relative) {
  if (!file.folder) throw Failure(FailureKind::CannotOpen, CannotOpenMessage(file.path), Cause{"openat", ENOENT});
  if (HasLeftoverBackup(*file.folder, file.name))
    return listing_.AddStop(std::move(relative), StopReason::LeftoverBackup);
  const FileIdentity listed = file.entry.Identity();
  const FileBytesView loaded =
      ReadWholeFileInto(scratch_, *file.folder, file.name, file.path, kWorkingBufferCapacity, listed);
  walk.Seen().Add(loaded.identity);
  if (NothingToList(loaded.bytes)) return;
  const ListingForm form = host_.ListingWanted();
  // A diff shows the file's own bytes.
  const std::string bytes = form == ListingForm::Diff ? std::string(loaded.bytes) : std::string();
  std::string owned;
  owned.reserve(loaded.bytes.size() + RoomForLineBreaks(loaded.bytes.size()));
  owned.assign(loaded.bytes);
  PreparedText prepared = PrepareText(std::move(owned), walk.Reading());
  std::string& text = prepared.text;
  if (text.size() > kWorkingBufferCapacity) throw Failure(FailureKind::OverCapacity, MemoCapacityMessage());
  if (std::memchr(text.data(), '\0', text.size())) return listing_.AddPassedOver(std::move(relative));
  const std::string encoding = ShownEncodingName(prepared.encoding, walk.Reading().system);
  const CodePage cp = BufferCodePage(prepared.encoding);
  const std::size_t size = text.size();
  if (!matcher_.Held(cp)) {
    NoteUnheldReplacement(file, walk, std::move(text), prepared.encoding);
    return listing_.AddNotHeld(std::move(relative), EncodingName(prepared.encoding));
  }
  Outcome outcome;
  FileChanges changes;
  changes.codePage = cp;
  if (form != ListingForm::Counts) {
    TextBuffer scratch(cp);
    const Noted noted = IsPlainLiteral(host_.Options()) ? LiteralNoted(host_, std::move(text), cp, scratch)
                                                        : ReplacedNoting(matcher_, std::move(text), cp, scratch);
    outcome = noted.outcome;
    changes.lines = LinesChanged(noted.before, noted.after, noted.edits);
    if (form == ListingForm::Diff && outcome.count > 0) {
      const FileBeforeAndAfter file{bytes, prepared.encoding, prepared.lineBreaks, noted.before, noted.after,
                                    &noted.edits};
      changes.diff = UnifiedDiff(relative, file);
    }
  } else if (IsPlainLiteral(host_.Options())) {
    // Held: both texts have a place in the code page.
    const std::string search = *InTextCodePage(host_.SearchText(), host_.CodePage(), cp);
    const std::string replacement = *InTextCodePage(host_.ReplaceText(), host_.CodePage(), cp);
    outcome.count = CountOccurrences(std::move(text), cp, search);
    outcome.size = SizeAfter(size, outcome.count, search.size(), replacement.size());
  } else {
    outcome = ReplacedThrough(matcher_, std::move(text), cp);
  }
  const std::int64_t count = outcome.count;
  if (count == 0) return;
  if (!MayBeWritten(*file.folder, file.name))
    return listing_.AddStop(std::move(relative), StopReason::MayNotBeWritten);
  if (outcome.size > kWorkingBufferCapacity)
    return listing_.AddStop(std::move(relative), StopReason::OverCapacity);
  host_.FileListed(relative, changes);
  listing_.AddOccurrences(std::move(relative), count, encoding, std::move(changes));
  ++counters_.RewriteCount;
  counters_.ReplaceCount += count;
}

}  // namespace run
