// The literal search of old, and what every search shares: the
// replacement of the selection that the search behind it knows of.

#include "run/Matcher.h"

#include "run/FileText.h"
#include "run/RegexMatcher.h"
#include "text/RawNeedles.h"
#include "text/TextBuffer.h"
#include "text/TextCodec.h"

using namespace text;

namespace run {

// Where this holds, the listing may search for the bytes itself and work out sizes by arithmetic.
// A literal search that ignores letter case does not count: MakeMatcher gives it to the regex
// matcher.
bool IsPlainLiteral(const SearchOptions& options) {
  return options.matching == Matching::Literal && options.letterCase == LetterCase::Sensitive;
}

namespace {

// A typed text (in the code page typedIn) in a text's code page,
// converted again only when the typed text or the code page has changed
// since.
class Converted {
 public:
  // The reference is to the kept result, which a later call with other arguments overwrites. That
  // is why the search and the replacement each have their own Converted.
  const std::optional<std::string>& Of(const std::string& typed, CodePage typedIn, CodePage cp) {
    if (!done_ || cp != cp_ || typedIn != typedIn_ || typed != typed_) {
      bytes_ = InTextCodePage(typed, typedIn, cp);
      typed_ = typed;
      typedIn_ = typedIn;
      cp_ = cp;
      done_ = true;
    }
    return bytes_;
  }

 private:
  // Kept apart from bytes_, because nothing is a result too: a text that the code page cannot hold
  // is not tried again on each call.
  bool done_ = false;
  std::string typed_;
  CodePage typedIn_ = CodePage::Utf8;
  CodePage cp_ = CodePage::Utf8;
  std::optional<std::string> bytes_;
};

// The bytes typed, exactly as of old; both inputs are read at every use.
class LiteralMatcher : public Matcher {
 public:
  explicit LiteralMatcher(const RunHost& host) : host_(host) {}

  bool Held(CodePage cp) override { return Search(cp) && ReplaceBy(cp); }
  std::string UnheldCharacter(CodePage cp) override {
    // Only the replacement is looked at: the answer is empty when it fits, even if the search text
    // does not.
    if (ReplaceBy(cp)) return {};
    const std::optional<std::string> utf8 = InTextCodePage(host_.ReplaceText(), host_.CodePage(), CodePage::Utf8);
    return utf8 ? FirstUnheldCharacter(*utf8, cp) : std::string();
  }
  // Leaves the replacement out of account, unlike Next, so it still finds matches in a file whose
  // code page cannot hold the replacement.
  bool MatchesAnyway(TextBuffer& text, std::size_t from) override {
    const std::optional<std::string>& search = Search(text.TextCodePage());
    return search && text.Find(*search, from) != TextBuffer::npos;
  }
  std::optional<Match> First(TextBuffer& text) override { return Next(text, 0); }
  std::optional<Match> Next(TextBuffer& text, std::size_t from) override {
    const std::optional<std::string>& search = Search(text.TextCodePage());
    // With no replacement to put in, no match is offered, however many the text holds.
    if (!search || !ReplaceBy(text.TextCodePage())) return std::nullopt;
    const std::size_t at = text.Find(*search, from);
    if (at == TextBuffer::npos) return std::nullopt;
    // The length counts bytes in the text's code page, not as typed: "あ" typed in UTF-8 has 3
    // bytes, but its match in a Cp932 text has 2.
    return Match{at, search->size()};
  }
  std::shared_ptr<const RawNeedles> Needles() override {
    const std::string typed = host_.SearchText();
    // needlesTyped_ starts as nothing rather than empty, so an empty search text also gets its
    // needles built once.
    if (!needlesTyped_ || typed != *needlesTyped_) {
      needles_ = LiteralNeedles(typed, host_.CodePage(), NeedleCase::Exact);
      needlesTyped_ = typed;
    }
    return needles_;
  }

 private:
  std::optional<std::string> ReplacementBytes(TextBuffer& text) override { return ReplaceBy(text.TextCodePage()); }
  void Replaced(std::uint64_t, std::uint64_t, std::size_t, std::size_t, std::size_t) override {}

  const std::optional<std::string>& Search(CodePage cp) { return search_.Of(host_.SearchText(), host_.CodePage(), cp); }
  const std::optional<std::string>& ReplaceBy(CodePage cp) { return replacement_.Of(host_.ReplaceText(), host_.CodePage(), cp); }

  const RunHost& host_;
  Converted search_;
  Converted replacement_;
  std::optional<std::string> needlesTyped_;
  std::shared_ptr<const RawNeedles> needles_;
};

}  // namespace

// False means the text is untouched. Otherwise the revision and the selection are read before the
// buffer changes, as Replaced needs the old state: 3 bytes at 10 replaced by 5 are passed on as
// 10, 3, 5 between the two revisions.
bool Matcher::ReplaceSelection(TextBuffer& text) {
  const std::optional<std::string> bytes = ReplacementBytes(text);
  if (!bytes) return false;
  const std::uint64_t before = text.TextRevision();
  const std::size_t from = text.SelStart();
  const std::size_t length = text.SelLength();
  text.ReplaceSelection(*bytes);
  Replaced(before, text.TextRevision(), from, length, bytes->size());
  return true;
}

// The options are read once, here, and settle the kind of matcher; a literal one goes on reading
// both texts from the host, which must outlive it.
std::unique_ptr<Matcher> MakeMatcher(const RunHost& host) {
  const SearchOptions options = host.Options();
  if (IsPlainLiteral(options)) return std::make_unique<LiteralMatcher>(host);
  return MakeRegexMatcher(host, options);
}

}  // namespace run
