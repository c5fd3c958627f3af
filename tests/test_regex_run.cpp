// Regular expressions and case-insensitive search through the real run: a
// table of patterns, replacements and file bytes, each run in UTF-8 and in
// Shift-JIS files under both system code pages, the listing counting what
// the run replaces; and the patterns a run refuses before it touches a file.

#include "base/Failure.h"
#include "run/Commands.h"
#include "tests/CodePageScope.h"
#include "tests/FormFixture.h"
#include "tests/StoryHost.h"
#include "text/FileEncoding.h"
#include "text/TextCodec.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace base;
using namespace text;
using run::LetterCase;
using run::Matching;
using testing_support::CodePageScope;
using testing_support::ScratchDir;
using testing_support::StateHomeScope;
using testing_support::StoryHost;

namespace {

// UTF-8 text as the system's code page holds it (what the user types).
std::string Typed(const std::string& utf8) { return *Transcode(utf8, CodePage::Utf8, SystemCodePage()); }

// Sets up the host's run: the regular expression `search` replaced by `replace`
// in the files of `dir`, subfolders left out.
void SetUpRegexRun(StoryHost& host, const ScratchDir& dir, const std::string& search, const std::string& replace) {
  host.directory = dir.Path();
  host.subDir = false;
  host.search = search;
  host.replace = replace;
  host.options.matching = Matching::RegularExpression;
}

struct RegexCase {
  const char* name;
  Matching matching;
  LetterCase letterCase;
  const char* search;
  const char* replace;
  const char* before;  // UTF-8
  const char* after;   // UTF-8
};

constexpr Matching kRegex = Matching::RegularExpression;
constexpr Matching kLiteral = Matching::Literal;
constexpr LetterCase kCase = LetterCase::Sensitive;
constexpr LetterCase kNoCase = LetterCase::Insensitive;

const RegexCase kCases[] = {
    {"groups", kRegex, kCase, R"((\w+)@old\.example)", "$1@new.example", "me@old.example, you@old.example\n",
     "me@new.example, you@new.example\n"},
    {"named_groups", kRegex, kCase, R"((?<user>\w+)@(?<host>\w+))", "${host}:${user}", "a@b c@d\n", "b:a d:c\n"},
    {"dollar_dollar", kRegex, kCase, R"((\d+)円)", "$$$1", "100円と20円\n", "$100と$20\n"},
    {"line_break_in_pattern_lf", kRegex, kCase, R"(end\nstart)", "joined", "end\nstart\n", "joined\n"},
    {"line_break_in_pattern_crlf", kRegex, kCase, R"(end\nstart)", "joined", "end\r\nstart\r\n", "joined\r\n"},
    {"line_break_in_lookbehind", kRegex, kCase, R"((?<=end\n)start|(?<!\n)x)", "-", "end\nstart\nx\nyx\n",
     "end\n-\nx\ny-\n"},
    {"no_line_break_in_class", kRegex, kCase, R"([^\n]+)", "<$0>", "ab\r\ncd\r\n", "<ab>\r\n<cd>\r\n"},
    {"line_break_in_replacement_lf", kRegex, kCase, ", ", R"(\n)", "a, b\n", "a\nb\n"},
    {"line_break_in_replacement_crlf", kRegex, kCase, ", ", R"(\n)", "a, b\r\n", "a\r\nb\r\n"},
    {"tab_and_backslash_in_replacement", kRegex, kCase, "=", R"(\t\\)", "a=b\n", "a\t\\b\n"},
    {"empty_matches", kRegex, kCase, "x*", "-", "axxb\n", "-a--b-\n-"},
    {"empty_matches_crlf", kRegex, kCase, "x*", "-", "ab\r\nc", "-a-b-\r\n-c-"},
    {"line_starts", kRegex, kCase, "^", "> ", "one\ntwo\n", "> one\n> two\n"},
    {"line_ends_crlf", kRegex, kCase, "$", ";", "one\r\ntwo", "one;\r\ntwo;"},
    {"dot_stops_at_line_break", kRegex, kCase, "o.", "0", "o\r\nox", "o\r\n0"},
    {"regex_case_folded", kRegex, kNoCase, "[a-c]+", "*", "ABC abc xyz", "* * xyz"},
    {"ascii_case_folded", kLiteral, kNoCase, "a.c", "X", "A.C abc a.C", "X abc X"},
    {"full_width_case_folded", kLiteral, kNoCase, "ａｂ", "ok", "ＡＢ ａｂ Ａｂ", "ok ok ok"},
    {"literal_case_folded_keeps_dollar", kLiteral, kNoCase, "(a)", "$1", "(A) (a)", "$1 $1"},
    {"kanji_class", kRegex, kCase, "[一-龠]+", "<$0>", "これは日本語のテキスト\n", "これは<日本語>のテキスト\n"},
    {"groups_swapped", kRegex, kCase, "(日)(本)", "$2$1", "日本\n", "本日\n"},
    // Two digits name one group: $10 is the tenth, not $1 and a 0; ${1}0 is.
    {"two_digit_groups", kRegex, kCase, "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "$11$10${1}0", "abcdefghijk\n",
     "kja0\n"},
    {"dot_takes_whole_characters", kRegex, kCase, "^.", "[$0]", "表x\nソ\n", "[表]x\n[ソ]\n"},
    {"backslash_not_inside_a_character", kRegex, kCase, R"(\\)", "/", "表\\ソ\\\n", "表/ソ/\n"},
    // Behind a replacement the search judges the text as it stood before,
    // as sed and perl do: an anchor, a word boundary or a lookbehind does
    // not hold anew because of what the run has put in.
    {"anchor_behind_a_replacement", kRegex, kCase, "^a", "", "aaa\naa\n", "aa\na\n"},
    {"word_boundary_behind_a_replacement", kRegex, kCase, R"(\ba)", " ", "aa ab\n", " a  b\n"},
    {"lookbehind_behind_a_replacement", kRegex, kCase, "(?<=a)b", "", "abb ab\n", "ab a\n"},
    {"line_start_put_in_by_a_replacement", kRegex, kCase, "^x|,", R"(\n)", "x,x\n", "\n\nx\n"},
    // A line break is one character, the file's own, to every part of a
    // pattern; a group gives back the file's own bytes.
    {"space_takes_a_line_break_whole_lf", kRegex, kCase, R"(\s)", "_", "a b\nc\n", "a_b_c_"},
    {"space_takes_a_line_break_whole_crlf", kRegex, kCase, R"(\s)", "_", "a b\r\nc\r\n", "a_b_c_"},
    {"vertical_space_is_the_files_line_break_lf", kRegex, kCase, R"(\v)", "<$0>", "x\ny\n", "x<\n>y<\n>"},
    {"vertical_space_is_the_files_line_break_crlf", kRegex, kCase, R"(\v)", "<$0>", "x\r\ny\r\n",
     "x<\r\n>y<\r\n>"},
    {"dot_all_group_across_a_line_break", kRegex, kCase, "((?s)b.)c", "[$1]", "ab\r\ncd\r\n", "a[b\r\n]d\r\n"},
    // After an empty match the same place is tried for a longer one first;
    // \G stays there.
    {"lazy_empty_match_then_a_longer_one", kRegex, kCase, "a*?", "<$0>", "aab\n", "<><a><><a><>b<>\n<>"},
    {"empty_lookahead_match_then_a_longer_one", kRegex, kCase, "(.*?)(?=b|c)", "<$1>", "abcd\n",
     "<a><><b><>cd\n"},
    {"search_start_stays_behind_an_empty_match", kRegex, kCase, R"(\G|b)", "<$0>", "aab\n", "<>aa<b><>\n"},
    // What a Perl user writes.
    {"whole_match_as_dollar_ampersand", kRegex, kCase, "b+", "<$&>", "abbc\n", "a<bb>c\n"},
    {"quantifier_without_lower_bound", kRegex, kCase, "^a{,2}$", "X", "aa\naaa\n", "X\naaa\n"},
    {"brace_comma_kept_in_a_class", kRegex, kCase, "x[{,2}]+", "-", "x{,2}x0\n", "-x0\n"},
    {"brace_comma_kept_quoted", kRegex, kCase, R"(a\Q{,2}\E)", "-", "a{,2} aa\n", "- aa\n"},
    {"duplicate_group_names", kRegex, kCase, "(?<n>x)|(?<n>y)", "<${n}>", "xy\n", "<x><y>\n"},
};

void PrintTo(const RegexCase& c, std::ostream* os) { *os << c.name; }

struct FileCase {
  const char* name;
  CodePage system;
  FileEncoding file;
};

const FileCase kFiles[] = {
    {"utf8_file_under_utf8", CodePage::Utf8, FileEncoding::Utf8},
    {"sjis_file_under_utf8", CodePage::Utf8, FileEncoding::ShiftJis},
    {"utf8_file_under_cp932", CodePage::Cp932, FileEncoding::Utf8},
    {"sjis_file_under_cp932", CodePage::Cp932, FileEncoding::ShiftJis},
    {"eucjp_file_under_utf8", CodePage::Utf8, FileEncoding::EucJp},
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

std::string InFile(const std::string& utf8, FileEncoding file) {
  switch (file) {
    case FileEncoding::ShiftJis: return *Transcode(utf8, CodePage::Utf8, CodePage::Cp932);
    case FileEncoding::EucJp: return *Transcode(utf8, CodePage::Utf8, CodePage::EucJp);
    default: return utf8;
  }
}

using Param = std::tuple<RegexCase, FileCase>;

class RegexTable : public testing::TestWithParam<Param> {
 protected:
  RegexTable() : scope_(std::get<1>(GetParam()).system), state_(dir_ / "state") {
    const RegexCase& c = std::get<0>(GetParam());
    host_.directory = dir_.Path();
    host_.subDir = false;
    host_.search = Typed(c.search);
    host_.replace = Typed(c.replace);
    host_.options.matching = c.matching;
    host_.options.letterCase = c.letterCase;
  }

  ScratchDir dir_;
  CodePageScope scope_;
  StateHomeScope state_;
  StoryHost host_;
};

TEST_P(RegexTable, ReplacesAsTheTableSaysAndTheListingCountsAlike) {
  const auto& [c, files] = GetParam();
  dir_.Write("a.txt", InFile(c.before, files.file));
  host_.run.List();
  const std::int64_t listed = host_.run.Counters().ReplaceCount;
  host_.Execute();
  EXPECT_EQ(host_.FailureText(), "");
  EXPECT_EQ(dir_.Read("a.txt"), InFile(c.after, files.file));
  EXPECT_GT(host_.run.Counters().ReplaceCount, 0);
  EXPECT_EQ(listed, host_.run.Counters().ReplaceCount);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegexTable, testing::Combine(testing::ValuesIn(kCases), testing::ValuesIn(kFiles)),
                         [](const testing::TestParamInfo<Param>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

struct RefusedCase {
  const char* name;
  const char* search;
  const char* replace;
  const char* message;  // a part of the box's text
};

const RefusedCase kRefused[] = {
    {"unclosed_group", "(ab", "x", "正規表現の誤り（4 文字目）: ( を閉じる ) がありません"},
    {"bad_class", "ab[", "x", "正規表現の誤り（4 文字目）: 文字クラスの [ を閉じる ] がありません"},
    {"unknown_group_number", "(a)b", "$2", "置換文字列のグループ $2 は検索する文字列にありません"},
    {"unknown_group_name", "(?<a>x)", "${b}", "置換文字列のグループ ${b} は検索する文字列にありません"},
    {"unclosed_group_name", "(?<a>x)", "<${a", "置換文字列の誤り（2 文字目）: ${ を閉じる } がありません"},
    {"unclosed_group_number", "(a)", "${1", "置換文字列の誤り（1 文字目）: ${ を閉じる } がありません"},
    {"position_behind_an_up_to_quantifier", "a{,2}[b-a]", "x",
     "正規表現の誤り（9 文字目）: range out of order in character class"},
    {"lone_backslash_at_the_end", "a", "x\\", "置換文字列の誤り（2 文字目）: \\ の後に文字がありません"},
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedPattern : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedPattern, IsRefusedBeforeAnyFileIsTouched) {
  ScratchDir dir;
  const StateHomeScope state(dir / "state");
  dir.Write("a.txt", "(ab ab[ ab x\n");
  StoryHost host;
  SetUpRegexRun(host, dir, GetParam().search, GetParam().replace);
  host.Execute();
  EXPECT_NE(host.FailureText().find(GetParam().message), std::string::npos) << host.FailureText();
  EXPECT_EQ(host.run.Counters().FileCount, 0);
  EXPECT_EQ(dir.Read("a.txt"), "(ab ab[ ab x\n");
  EXPECT_FALSE(run::Commands::CanUndo());
  EXPECT_TRUE(host.CommandsEnabled());
  EXPECT_THROW(host.run.List(), Failure);
  EXPECT_EQ(host.run.Counters().FileCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedPattern, testing::ValuesIn(kRefused),
                         [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// The message of a refused pattern names the character where it fails and
// says what is wrong in Japanese for the errors one meets while typing;
// the rest keep the engine's words. An escape is named by its "\\". It is the failure's own text (the box
// adds its "." by the usual rule; the terminal prints it as it is).
TEST(RefusedPatternMessage, NamesThePlaceAndWhatIsWrong) {
  const CodePageScope scope(CodePage::Utf8);
  struct Case {
    const char* pattern;
    const char* message;
  } cases[] = {
      {"(abc", "正規表現の誤り（5 文字目）: ( を閉じる ) がありません"},
      {"日本語(", "正規表現の誤り（5 文字目）: ( を閉じる ) がありません"},
      {"ab)", "正規表現の誤り（3 文字目）: 対応する ( のない ) があります"},
      {"ab[c", "正規表現の誤り（5 文字目）: 文字クラスの [ を閉じる ] がありません"},
      {"*a", "正規表現の誤り（1 文字目）: 繰り返しの指定の前に、繰り返せるものがありません"},
      {"a**", "正規表現の誤り（3 文字目）: 繰り返しの指定の前に、繰り返せるものがありません"},
      {"a\\", "正規表現の誤り（3 文字目）: \\ の後に文字がありません"},
      {"\\i", "正規表現の誤り（1 文字目）: \\ の後の文字は使えません"},
      {"[\\B]", "正規表現の誤り（2 文字目）: この \\ の指定は文字クラスの中では使えません"},
      {"(a)\\2", "正規表現の誤り（4 文字目）: 参照するグループがありません"},
      {"(?<a>x)\\k<b>", "正規表現の誤り（11 文字目）: 参照するグループがありません"},
      {"a{3,1}", "正規表現の誤り（6 文字目）: numbers out of order in {} quantifier"},
  };
  const ScratchDir dir;
  const StateHomeScope state(dir / "state");
  dir.Write("a.txt", "abc\n");
  for (const auto& c : cases) {
    StoryHost host;
    SetUpRegexRun(host, dir, c.pattern, "x");
    std::string message = "(accepted)";
    try {
      host.run.List();
    } catch (const Failure& failure) {
      message = failure.what();
    }
    EXPECT_EQ(message, c.message) << c.pattern;
  }
}

// Without the option, the same text is searched for as it stands.
TEST(LiteralSearch, TakesPatternCharactersAsThemselves) {
  ScratchDir dir;
  const StateHomeScope state(dir / "state");
  dir.Write("a.txt", "(ab x* AB\n");
  StoryHost host;
  host.directory = dir.Path();
  host.subDir = false;
  host.search = "(ab";
  host.replace = "$1";
  host.Execute();
  EXPECT_EQ(host.FailureText(), "");
  EXPECT_EQ(dir.Read("a.txt"), "$1 x* AB\n");
}

// A pattern whose backtracking explodes fails the file with a message
// that names it; nothing is written.
TEST(RegexSearch, AMatchPastTheEnginesLimitFailsTheFile) {
  ScratchDir dir;
  const StateHomeScope state(dir / "state");
  const std::string text = std::string(40, 'a') + "!\n";
  dir.Write("a.txt", text);
  StoryHost host;
  SetUpRegexRun(host, dir, "(a+)+$", "x");
  host.Execute();
  EXPECT_NE(host.FailureText().find("a.txt で正規表現の照合が限度を越えました"), std::string::npos)
      << host.FailureText();
  EXPECT_EQ(dir.Read("a.txt"), text);
}


// The pattern and the replacement are read anew at each use: what the
// user retypes during a wait holds from the next match on, and an edit of
// the text is searched as it stands.
TEST(RegexSearch, WhatTheUserTypesDuringAWaitHoldsFromTheNextMatchOn) {
  ScratchDir dir;
  const StateHomeScope state(dir / "state");
  dir.Write("a.txt", "a1 a2 a3 a4\n");
  StoryHost host;
  SetUpRegexRun(host, dir, R"(a(\d))", "<$1>");
  host.confirm = true;
  host.answers = {
      {run::Decision::Replace, [](StoryHost& h) { h.replace = "[$1]"; }},
      {run::Decision::Skip, [](StoryHost& h) { h.search = "a([34])"; }},
      {run::Decision::Replace,
       [](StoryHost& h) {
         TextBuffer& memo = h.Memo();
         memo.ReplaceByUser(std::string(memo.Text()).find("a4"), 2, "a5 a4");
         const std::size_t a3 = std::string(memo.Text()).find("a3");
         memo.Select(a3, a3 + 2);
       }},
      {run::Decision::Replace},
  };
  host.Execute();
  EXPECT_EQ(host.FailureText(), "");
  EXPECT_EQ(host.Waits(), (std::vector<std::string>{"a.txt: a1", "a.txt: a2", "a.txt: a3", "a.txt: a4"}));
  EXPECT_EQ(dir.Read("a.txt"), "[1] a2 [3] a5 [4]\n");
}

// An empty match moves on by one character as the text decodes: a lead
// byte without its second byte is a character of its own, and so is the
// byte behind it (in EUC-JP a placeholder, in Shift-JIS read anew).
TEST(RegexSearch, AnEmptyMatchMovesOnByOneCharacterOverBrokenBytes) {
  const struct {
    CodePage system;
    const char* bytes;
    const char* after;
  } cases[] = {
      {CodePage::Cp932, "\x81 a", "-\x81- -a-"},
      {CodePage::EucJp, "\xA1 a", "-\xA1- -a-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const CodePageScope scope(c.system);
    ScratchDir dir;
    const StateHomeScope state(dir / "state");
    dir.Write("a.txt", c.bytes);
    StoryHost host;
    SetUpRegexRun(host, dir, "x*", "-");
    host.options.encodings = EncodingChoice::SystemCodePage;
    host.Execute();
    EXPECT_EQ(host.FailureText(), "");
    EXPECT_EQ(dir.Read("a.txt"), c.after);
  }
}

// A file's byte order mark is no part of its text: a line starts behind
// it, and no class takes it, in UTF-8 and UTF-16 files.
TEST(RegexSearch, AByteOrderMarkIsNoPartOfTheText) {
  const struct {
    const char* search;
    const char* replace;
    const char* after;
  } cases[] = {{"^", "> ", "> a b\n> c\n"}, {R"(\W)", "_", "a_b_c_"}, {"x*", "-", "-a- -b-\n-c-\n-"}};
  for (const FileEncoding encoding : {FileEncoding::Utf8Bom, FileEncoding::Utf16Le, FileEncoding::Utf16Be}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.search) + " " + EncodingName(encoding));
      auto inFile = [encoding](const std::string& utf8) {
        const std::string bom = "\xEF\xBB\xBF";
        return encoding == FileEncoding::Utf8Bom ? bom + utf8 : Utf8ToUtf16(bom + utf8, encoding);
      };
      ScratchDir dir;
      const StateHomeScope state(dir / "state");
      dir.Write("a.txt", inFile("a b\nc\n"));
      StoryHost host;
      SetUpRegexRun(host, dir, c.search, c.replace);
      host.Execute();
      EXPECT_EQ(host.FailureText(), "");
      EXPECT_EQ(dir.Read("a.txt"), inFile(c.after));
    }
  }
}

// A lone CR, which only an edit during a wait can put in, is a character
// like any other, as in perl: `.` takes it and no line ends there.
TEST(RegexSearch, ALoneCrIsACharacterOfItsOwn) {
  ScratchDir dir;
  const StateHomeScope state(dir / "state");
  dir.Write("a.txt", "q\na\n");
  StoryHost host;
  SetUpRegexRun(host, dir, "^q|a(.)|a$", "<$1>");
  host.confirm = true;
  host.answers = {
      {run::Decision::Skip,
       [](StoryHost& h) {
         TextBuffer& memo = h.Memo();
         memo.ReplaceByUser(std::string(memo.Text()).find('a') + 1, 0, "\rz");
         memo.Select(0, 1);
       }},
      {run::Decision::Replace},
  };
  host.Execute();
  EXPECT_EQ(host.FailureText(), "");
  EXPECT_EQ(host.Waits(), (std::vector<std::string>{"a.txt: q", "a.txt: a\r"}));
  EXPECT_EQ(dir.Read("a.txt"), "q\n<\r>z\n");
}

// After an edit during a wait the search starts afresh where it resumes;
// a lookbehind there still sees the line before, in a Shift-JIS file too.
TEST(RegexSearch, ALookbehindAfterAnEditSeesTheLineBefore) {
  const CodePageScope scope(CodePage::Utf8);
  ScratchDir dir;
  const StateHomeScope state(dir / "state");
  dir.Write("a.txt", InFile("表a\nb\n", FileEncoding::ShiftJis));
  StoryHost host;
  SetUpRegexRun(host, dir, R"(\n|(?<=a\n)b)", "x");
  host.confirm = true;
  host.answers = {
      {run::Decision::Skip,
       [](StoryHost& h) {
         TextBuffer& memo = h.Memo();
         const std::size_t start = memo.SelStart();
         const std::size_t end = start + memo.SelLength();
         memo.ReplaceByUser(memo.Size(), 0, "z");
         memo.Select(start, end);
       }},
      {run::Decision::Replace},
      {run::Decision::Skip},
      {run::Decision::Skip},
  };
  host.Execute();
  EXPECT_EQ(host.FailureText(), "");
  EXPECT_EQ(dir.Read("a.txt"), InFile("表a\nx\nz", FileEncoding::ShiftJis));
}

// A text far longer than the part decoded at once, in UTF-8 and in
// Shift-JIS files: matches run across those parts, no character is ever
// cut in two, and an anchor still judges the text as it stood.
class LongText : public testing::TestWithParam<FileCase> {};

TEST_P(LongText, MatchesAcrossDecodedSpans) {
  const CodePageScope scope(GetParam().system);
  const FileEncoding file = GetParam().file;
  ScratchDir dir;
  const StateHomeScope state(dir / "state");
  constexpr int kLength = 60001;  // characters; 120 KB in Shift-JIS
  std::string line;
  for (int i = 0; i < kLength; ++i) line += "表";
  const std::string before = line + "\r\n" + line + "ソ\r\n";
  const std::string half(kLength / 2, 'x');
  const std::string rest = line.substr(3);  // all but one character
  struct {
    const char* search;
    const char* replace;
    std::string after;
  } cases[] = {
      {"表+", "<$0>", "<" + line + ">\r\n<" + line + ">ソ\r\n"},
      {"表表", "x", half + "表\r\n" + half + "表ソ\r\n"},
      {R"(.\n.)", "-", line.substr(0, line.size() - 3) + "-" + rest + "ソ\r\n"},
      {"^表", "", rest + "\r\n" + rest + "ソ\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    dir.Write("a.txt", InFile(before, file));
    StoryHost host;
    SetUpRegexRun(host, dir, Typed(c.search), Typed(c.replace));
    host.run.List();
    const std::int64_t listed = host.run.Counters().ReplaceCount;
    host.Execute();
    EXPECT_EQ(host.FailureText(), "");
    EXPECT_TRUE(dir.Read("a.txt") == InFile(c.after, file));
    EXPECT_EQ(listed, host.run.Counters().ReplaceCount);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, LongText, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

}  // namespace
