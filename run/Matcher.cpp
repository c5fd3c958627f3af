// The literal search of old, and what every search shares: the
// replacement of the selection that the search behind it knows of.

#include "run/Matcher.h"

#include "run/FileText.h"
#include "run/RegexMatcher.h"
#include "text/TextBuffer.h"

using namespace platform;

namespace run {

bool IsPlainLiteral(const SearchOptions& options) {
  return options.matching == Matching::Literal && options.letterCase == LetterCase::Sensitive;
}

namespace {

// The bytes typed, exactly as of old.
class LiteralMatcher : public Matcher {
 public:
  explicit LiteralMatcher(const RunHost& host) : host_(host) {}

  bool Held(CodePage cp) override {
    return InTextCodePage(host_.SearchText(), cp) && InTextCodePage(host_.ReplaceText(), cp);
  }
  std::optional<Match> First(TextBuffer& text) override { return Next(text, 0); }
  std::optional<Match> Next(TextBuffer& text, std::size_t from) override {
    const std::optional<std::string> search = InTextCodePage(host_.SearchText(), text.TextCodePage());
    if (!search || !InTextCodePage(host_.ReplaceText(), text.TextCodePage())) return std::nullopt;
    const std::size_t at = text.Find(*search, from);
    if (at == TextBuffer::npos) return std::nullopt;
    return Match{at, search->size()};
  }

 private:
  std::optional<std::string> Replacement(TextBuffer& text) override {
    return InTextCodePage(host_.ReplaceText(), text.TextCodePage());
  }
  void Replaced(std::uint64_t, std::uint64_t, std::size_t, std::size_t, std::size_t) override {}

  const RunHost& host_;
};

}  // namespace

bool Matcher::ReplaceSelection(TextBuffer& text) {
  const std::optional<std::string> bytes = Replacement(text);
  if (!bytes) return false;
  const std::uint64_t before = text.TextRevision();
  const std::size_t from = text.SelStart();
  const std::size_t length = text.SelLength();
  text.ReplaceSelection(*bytes);
  Replaced(before, text.TextRevision(), from, length, bytes->size());
  return true;
}

std::unique_ptr<Matcher> MakeMatcher(const RunHost& host) {
  const SearchOptions options = host.Options();
  if (IsPlainLiteral(options)) return std::make_unique<LiteralMatcher>(host);
  return MakeRegexMatcher(host, options);
}

}  // namespace run
