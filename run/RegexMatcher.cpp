// The regular expression search through PCRE2 on the text as decoded in
// the file's own encoding.

#include "run/RegexMatcher.h"

#include "base/Texts.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "base/Failure.h"
#include "base/Utf8.h"
#include "run/RegexPattern.h"
#include "run/RegexReplacement.h"
#include "run/SearchWindow.h"
#include "text/RawNeedles.h"
#include "text/TextBuffer.h"
#include "text/TextCodec.h"

#include <algorithm>
#include <vector>

using namespace base;
using namespace text;

namespace run {

namespace {

[[noreturn]] void Refuse(const std::string& message) { throw Failure(FailureKind::BadPattern, message); }

std::string EngineMessage(int code) {
  PCRE2_UCHAR buffer[256];
  if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0) return "error " + std::to_string(code);
  return reinterpret_cast<const char*>(buffer);
}

std::string TypedAsUtf8(const std::string& typed, CodePage typedIn) {
  std::optional<std::string> utf8 = Transcode(typed, typedIn, CodePage::Utf8);
  if (!utf8) Refuse(NUMORIA_TEXT("Run", "検索する文字列を正規表現として読めません"));
  return *utf8;
}

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct JitStackFree {
  void operator()(pcre2_jit_stack* stack) const { pcre2_jit_stack_free(stack); }
};
struct CompileContextFree {
  void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

std::unique_ptr<pcre2_compile_context, CompileContextFree> CompileContext() {
  std::unique_ptr<pcre2_compile_context, CompileContextFree> context(pcre2_compile_context_create(nullptr));
  // The search window shows each line break as one LF.
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  return context;
}

// How much further back than its lookbehind needs a window looks for a
// byte behind which a character starts for sure, in Shift-JIS or EUC-JP.
constexpr std::size_t kCharacterStartLookBack = 4096;
// The stretches of a text decoded at once: the first holds most files
// whole, the next ones grow while no match is found.
constexpr std::size_t kFirstSpan = std::size_t{64} << 10;
constexpr std::size_t kLongestSpan = std::size_t{4} << 20;

// Where a search may find its match: anywhere from its start on, or
// anywhere but empty at its start (behind an empty match).
enum class Start { Anywhere, NotEmptyHere };

class RegexMatcher : public Matcher {
 public:
  RegexMatcher(const RunHost& host, SearchOptions options) : host_(host), options_(options) {
    Compile(host_.SearchText());
    ParseReplacement(host_.ReplaceText());
  }

  bool Held(CodePage cp) override {
    Refresh();
    return PiecesIn(cp).has_value();
  }

  std::string UnheldCharacter(CodePage cp) override {
    Refresh();
    if (PiecesIn(cp)) return {};
    for (const Piece& piece : pieces_) {
      std::string character = FirstUnheldCharacter(piece.text, cp);
      if (!character.empty()) return character;
    }
    return {};
  }

  bool MatchesAnyway(TextBuffer& text, std::size_t from) override {
    Refresh();
    lastWasEmpty_ = false;
    window_.Retire();
    return from <= text.Size() && SearchWindowed(text, from, Start::Anywhere).has_value();
  }

  std::optional<Match> First(TextBuffer& text) override {
    lastWasEmpty_ = false;
    window_.Retire();  // another text, whatever its revision
    return Search(text, 0, Start::Anywhere);
  }

  // From what the engine knows each match holds; none while the search
  // text has changed and the pattern is not compiled anew yet.
  std::shared_ptr<const RawNeedles> Needles() override {
    if (host_.SearchText() != patternTyped_) return nullptr;
    if (!needlesKnown_) {
      needles_ = options_.matching == Matching::Literal ? LiteralNeedles(patternTyped_, host_.CodePage(), NeedleCase::AsciiFolded)
                                                        : CharacterNeedles(RequiredCharacters());
      needlesKnown_ = true;
    }
    return needles_;
  }

  // As perl: behind an empty match the next one may start at the same
  // place, but not empty there; \G stays where the empty match was.
  std::optional<Match> Next(TextBuffer& text, std::size_t from) override {
    return Search(text, from, lastWasEmpty_ ? Start::NotEmptyHere : Start::Anywhere);
  }

 private:
  std::optional<std::string> ReplacementBytes(TextBuffer& text) override {
    Refresh();
    const std::optional<std::vector<std::string>>& pieces = PiecesIn(text.TextCodePage());
    if (!pieces) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      if (pieces_[i].groups.empty()) out += (*pieces)[i];
      for (int group : pieces_[i].groups) {
        if (static_cast<std::size_t>(group) < groups_.size() && groups_[group]) {
          out += *groups_[group];
          break;
        }
      }
    }
    return out;
  }

  void Replaced(std::uint64_t before, std::uint64_t after, std::size_t from, std::size_t length,
                std::size_t inserted) override {
    window_.Replaced(before, after, from, length, inserted);
  }

  // Every input is read at its use; the pattern is compiled again only
  // when its text changed.
  void Refresh() {
    const std::string search = host_.SearchText();
    if (search != patternTyped_) {
      Compile(search);
      replacementTyped_.reset();
    }
    const std::string replace = host_.ReplaceText();
    if (!replacementTyped_ || replace != *replacementTyped_) ParseReplacement(replace);
  }

  void Compile(const std::string& typed) {
    const std::string utf8 = TypedAsUtf8(typed, host_.CodePage());
    const PatternSource source =
        options_.matching == Matching::Literal ? EscapedLiteral(utf8) : AsPerlReads(utf8);
    // Groups may share a name, as in Perl.
    std::uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MULTILINE | PCRE2_MATCH_INVALID_UTF | PCRE2_DUPNAMES;
    if (options_.letterCase == LetterCase::Insensitive) flags |= PCRE2_CASELESS;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.text.data()), source.text.size(), flags,
                                     &error, &offset, CompileContext().get());
    if (!code) {
      const std::size_t typedOffset = offset < source.origin.size() ? source.origin[offset] : utf8.size();
      Refuse(PatternErrorMessage(Utf8Characters(std::string_view(utf8).substr(0, typedOffset)) + 1, error,
                                 EngineMessage(error)));
    }
    code_.reset(code);
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE | PCRE2_JIT_PARTIAL_HARD);
    data_.reset(pcre2_match_data_create_from_pattern(code, nullptr));
    if (!context_) {
      context_.reset(pcre2_match_context_create(nullptr));
      jitStack_.reset(pcre2_jit_stack_create(32 * 1024, 8 * 1024 * 1024, nullptr));
      pcre2_jit_stack_assign(context_.get(), nullptr, jitStack_.get());
    }
    std::uint32_t lookBehind = 0;
    pcre2_pattern_info(code, PCRE2_INFO_MAXLOOKBEHIND, &lookBehind);
    lookBack_ = 4 * (std::size_t{lookBehind} + 1) + 4;
    patternTyped_ = typed;
    needlesKnown_ = false;
  }

  // The code units that begin and end every match, where the engine
  // knows one: each a whole character where it is ASCII. The engine may
  // have learnt a unit from a part of the pattern that folds case (?i):
  // the needles take letters in either case.
  std::vector<char32_t> RequiredCharacters() const {
    std::vector<char32_t> units;
    std::uint32_t type = 0, unit = 0;
    pcre2_pattern_info(code_.get(), PCRE2_INFO_FIRSTCODETYPE, &type);
    if (type == 1 && pcre2_pattern_info(code_.get(), PCRE2_INFO_FIRSTCODEUNIT, &unit) == 0) units.push_back(unit);
    pcre2_pattern_info(code_.get(), PCRE2_INFO_LASTCODETYPE, &type);
    if (type == 1 && pcre2_pattern_info(code_.get(), PCRE2_INFO_LASTCODEUNIT, &unit) == 0) units.push_back(unit);
    return units;
  }

  std::uint32_t Captures() const {
    std::uint32_t captures = 0;
    pcre2_pattern_info(code_.get(), PCRE2_INFO_CAPTURECOUNT, &captures);
    return captures;
  }

  GroupNumbers Named() const {
    return [code = code_.get()](const std::string& name) {
      std::vector<int> numbers;
      PCRE2_SPTR first = nullptr, last = nullptr;
      const int size =
          pcre2_substring_nametable_scan(code, reinterpret_cast<PCRE2_SPTR>(name.c_str()), &first, &last);
      // Each entry of the name table starts with its group's number, two bytes, high first.
      for (PCRE2_SPTR entry = first; size > 0 && entry <= last; entry += size)
        numbers.push_back(entry[0] << 8 | entry[1]);
      return numbers;
    };
  }

  void ParseReplacement(const std::string& typed) {
    const std::string utf8 = TypedAsUtf8(typed, host_.CodePage());
    pieces_ = options_.matching == Matching::Literal ? LiteralPieces(utf8) : ExpandingPieces(utf8, Captures(), Named());
    replacementTyped_ = typed;
    piecesCodePage_.reset();
  }

  // The replacement's own text in the code page; none where it cannot hold it.
  const std::optional<std::vector<std::string>>& PiecesIn(CodePage cp) {
    if (piecesCodePage_ != cp) {
      std::vector<std::string> converted;
      bool held = true;
      for (const Piece& piece : pieces_) {
        std::optional<std::string> text = Transcode(piece.text, CodePage::Utf8, cp);
        held = held && text.has_value();
        converted.push_back(text.value_or(std::string()));
      }
      piecesIn_ = held ? std::optional(std::move(converted)) : std::nullopt;
      piecesCodePage_ = cp;
    }
    return piecesIn_;
  }

  std::optional<Match> Search(TextBuffer& text, std::size_t from, Start start) {
    Refresh();
    if (from > text.Size() || !PiecesIn(text.TextCodePage())) return std::nullopt;
    const std::optional<Match> found = SearchWindowed(text, from, start);
    lastWasEmpty_ = found && found->length == 0;
    return found;
  }

  // Searches the window from `from` on; a match that may run on past its
  // end makes it longer, a window without a match gives way to the next.
  std::optional<Match> SearchWindowed(TextBuffer& text, std::size_t from, Start start) {
    std::size_t span = kFirstSpan;
    if (!window_.Covers(text, from)) FillAt(text, from, span);
    while (true) {
      const std::uint32_t flags = (start == Start::NotEmptyHere ? PCRE2_NOTEMPTY_ATSTART : 0) |
                                  (window_.LineStartsAtStart() ? 0 : PCRE2_NOTBOL) |
                                  (window_.EndsText() ? 0 : PCRE2_PARTIAL_HARD);
      const int rc = Run(window_.Subject(), window_.SubjectOffset(from), flags);
      if (rc >= 0) return Found(rc);
      if (rc == PCRE2_ERROR_NOMATCH && window_.EndsText()) return std::nullopt;
      span = std::min(span * 4, kLongestSpan);
      if (rc == PCRE2_ERROR_PARTIAL) {
        window_.Extend(text, span == kLongestSpan ? text.Size() : SpanEnd(text, window_.TextEnd(), span));
        continue;
      }
      // No match starts before the window's end: the next one starts
      // there, anew where what it looks back on is the text's own.
      from = window_.TextEnd();
      start = Start::Anywhere;
      if (window_.OwnBefore(from, LookBack(text))) {
        FillAt(text, from, span);
      } else {
        window_.DropBefore(from, LookBack(text));
        window_.Extend(text, SpanEnd(text, from, span));
      }
    }
  }

  // The match last run in the text, its groups kept for the replacement.
  Match Found(int rc) {
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data_.get());
    KeepGroups(rc, [&](std::size_t a, std::size_t b) { return window_.OwnBytes(a, b); });
    const std::size_t start = window_.TextPosition(ov[0]);
    return Match{start, window_.TextPosition(ov[1]) - start};
  }

  // How far before a search the window reaches.
  std::size_t LookBack(const TextBuffer& text) const {
    return text.TextCodePage() == CodePage::Utf8 ? lookBack_ + 3 : lookBack_ + kCharacterStartLookBack;
  }

  void FillAt(TextBuffer& text, std::size_t from, std::size_t span) {
    window_.Fill(text, WindowStart(text, from), SpanEnd(text, from, span));
  }

  // Where a window for a search from `from` starts: far enough back for
  // lookbehind and word boundaries, at the start of a character.
  std::size_t WindowStart(const TextBuffer& text, std::size_t from) const {
    const std::size_t want = from - std::min(from, lookBack_);
    const CodePage cp = text.TextCodePage();
    std::size_t start = want;
    if (cp == CodePage::Utf8) {
      while (start > 0 && IsUtf8Continuation(text.At(start))) --start;
      return start;
    }
    // A byte below 0x40 (Shift-JIS) or 0x80 (EUC-JP) is a character of its
    // own: the next one starts behind it.
    const unsigned char single = cp == CodePage::Cp932 ? 0x40 : 0x80;
    const std::size_t floor = want - std::min(want, kCharacterStartLookBack);
    while (start > floor && static_cast<unsigned char>(text.At(start - 1)) >= single) --start;
    if (start == 0 || static_cast<unsigned char>(text.At(start - 1)) < single) return start;
    return from;  // `from` itself starts a character
  }

  // About `span` bytes behind `from`, never between CR and LF.
  static std::size_t SpanEnd(const TextBuffer& text, std::size_t from, std::size_t span) {
    const std::size_t size = text.Size();
    if (size - from <= span) return size;
    std::size_t end = from + span;
    if (text.At(end - 1) == '\r') ++end;
    return std::min(end, size);
  }

  int Run(std::string_view subject, std::size_t offset, std::uint32_t flags) {
    const int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), offset,
                               flags, data_.get(), context_.get());
    if (rc >= 0 || rc == PCRE2_ERROR_NOMATCH || rc == PCRE2_ERROR_PARTIAL) return rc;
    throw Failure(FailureKind::MatchLimit, NUMORIA_TEXT("Run", "正規表現の照合が限度を越えました: ") + EngineMessage(rc));
  }

  template <typename Bytes>
  void KeepGroups(int rc, Bytes bytes) {
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data_.get());
    const auto count = static_cast<std::size_t>(rc > 0 ? rc : pcre2_get_ovector_count(data_.get()));
    groups_.assign(count, std::nullopt);
    for (std::size_t i = 0; i < count; ++i)
      if (ov[2 * i] != PCRE2_UNSET) groups_[i] = bytes(ov[2 * i], ov[2 * i + 1]);
  }

  const RunHost& host_;
  const SearchOptions options_;
  std::string patternTyped_;
  bool needlesKnown_ = false;
  std::shared_ptr<const RawNeedles> needles_;
  std::optional<std::string> replacementTyped_;
  std::unique_ptr<pcre2_code, CodeFree> code_;
  std::unique_ptr<pcre2_match_data, MatchDataFree> data_;
  std::unique_ptr<pcre2_match_context, MatchContextFree> context_;
  std::unique_ptr<pcre2_jit_stack, JitStackFree> jitStack_;
  std::size_t lookBack_ = 8;
  std::vector<Piece> pieces_;
  std::optional<CodePage> piecesCodePage_;
  std::optional<std::vector<std::string>> piecesIn_;
  std::vector<std::optional<std::string>> groups_;  // the bytes of each group of the match last found, where set
  bool lastWasEmpty_ = false;
  SearchWindow window_;
};

}  // namespace

std::unique_ptr<Matcher> MakeRegexMatcher(const RunHost& host, SearchOptions options) {
  return std::make_unique<RegexMatcher>(host, options);
}

}  // namespace run
