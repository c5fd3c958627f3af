// The regular expression run against perl: each pattern through the real
// run on LF and CR LF files in UTF-8 (with and without a BOM), Shift-JIS
// and UTF-16, byte for byte against `perl -0777 -pe 's/PATTERN/REPL/g'`
// on the UTF-8, LF form of the text, turned back into the file's own
// encoding and line breaks.

#include "tests/CodePageScope.h"
#include "tests/FormFixture.h"
#include "tests/StoryHost.h"
#include "text/FileEncoding.h"
#include "text/TextCodec.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

// Each test crosses one row of the case table with one kind of file. Perl makes the model from the
// UTF-8, LF text, and the host then runs the same pattern over a real file holding that text in
// the kind's form. The model goes through the same conversion as the input before the two are
// compared, so perl never sees the file's encoding or its CR LF. The spawned perl inherits this
// process's environment through `environ`.
extern char** environ;

using namespace text;
using namespace files;
using testing_support::CodePageScope;
using testing_support::ScratchDir;
using testing_support::StateHomeScope;
using testing_support::StoryHost;

namespace {

struct PerlCase {
  const char* name;
  const char* search;
  const char* replace;
  // In perl `${v}` is the scalar variable v, so a named group has to be written `$+{v}` there.
  const char* perlReplace = nullptr;  // where perl writes it otherwise
  const char* text = nullptr;         // UTF-8 with LF; the common text where none
};

// Spaces of three kinds, a full-width digit, an empty line, kanji and kana.
constexpr const char* kText = "日本語 a1 b２\nｃ　d\n\nxy表ソ\tz\n";

// Search and replacement are put between the slashes of perl's `s///`, so a bare `/` in either
// would end it early. Each row has to change its text, or the test stops before the run.
const PerlCase kCases[] = {
    {"space", R"(\s)", "_"},
    {"vertical_space", R"(\v)", "<$&>"},
    {"horizontal_space", R"(\h+)", "_"},
    {"any_line_break", R"(\R)", "|"},
    {"not_word", R"(\W)", "<$&>"},
    {"not_digit", R"(\D+)", "#"},
    {"negated_class", "[^a-z表]+", "<$&>"},
    {"line_break_in_pattern", R"(\n\n|\r?\n)", "|"},
    {"dot_all_pairs_swapped", "(?s)(.)(.)", "$2$1"},
    {"dot_all_lazy", "(?s)d.+?x", "[$&]"},
    {"dot_stops_at_line_break", "(?m).$", "<$&>"},
    {"behind_a_line_break", R"((?<=\n)\S)", "[$&]"},
    {"whole_lines", "(?m)^(.*)$", "<$1>"},
    {"line_ends", "(?m)$", ";"},
    {"line_starts", "(?m)^", "> "},
    {"short_lines", "(?m)^.{,2}$", "*"},
    {"empty_and_more", "x*", "-"},
    {"lazy_empty", "a*?", "<$&>", nullptr, "aab\n表a\n"},
    {"empty_alternative", "(|a)", "<$1>", nullptr, "aab\n表a\n"},
    {"lazy_optional", "a??", "<$&>", nullptr, "aab\n表a\n"},
    {"lazy_before_lookahead", "(.*?)(?=b|c)", "<$1>", nullptr, "abcd\n表c\n"},
    {"search_start_behind_an_empty_match", R"(\Ga*?)", "<$&>", nullptr, "aab\n表a\n"},
    {"word_boundaries", R"(\b)", "|"},
    {"groups_swapped", R"((\w+) (\w+))", "$2 $1"},
    {"named_groups", R"((?<k>[a-z])(?<v>\d))", "${v}${k}", "$+{v}$+{k}"},
    {"duplicate_names", "(?<n>x)|(?<n>y)", "<${n}>", "<$+{n}>"},
    {"line_break_in_replacement", " ", R"(\n)"},
    {"whole_match_with_a_line_break", R"(表.\t|d\n)", "<$&>"},
};

// googletest finds this by the argument's type and shows the row's name in place of its bytes.
void PrintTo(const PerlCase& c, std::ostream* os) { *os << c.name; }

enum class Breaks { Lf, CrLf };

struct FileKind {
  const char* name;
  FileEncoding encoding;
  Breaks breaks;
  // The code page in force during the run, which is also the one the pattern is typed in; it is
  // independent of the file's encoding.
  CodePage system;
};

const FileKind kKinds[] = {
    {"utf8_lf", FileEncoding::Utf8, Breaks::Lf, CodePage::Utf8},
    {"utf8_crlf", FileEncoding::Utf8, Breaks::CrLf, CodePage::Utf8},
    {"sjis_lf", FileEncoding::ShiftJis, Breaks::Lf, CodePage::Utf8},
    {"sjis_crlf_under_cp932", FileEncoding::ShiftJis, Breaks::CrLf, CodePage::Cp932},
    {"utf8_bom_crlf", FileEncoding::Utf8Bom, Breaks::CrLf, CodePage::Utf8},
    {"utf16le_crlf", FileEncoding::Utf16Le, Breaks::CrLf, CodePage::Utf8},
    {"utf16be_lf", FileEncoding::Utf16Be, Breaks::Lf, CodePage::Utf8},
};

void PrintTo(const FileKind& k, std::ostream* os) { *os << k.name; }

// UTF-8 text with LF as the bytes of a file of the kind.
std::string InFile(std::string utf8, const FileKind& kind) {
  // The insert moves the LF to at + 1, so the search goes on at + 2: "a\nb" becomes "a\r\nb" and
  // resumes at index 3. A smaller step would find the same LF again without end.
  if (kind.breaks == Breaks::CrLf)
    for (std::size_t at = 0; (at = utf8.find('\n', at)) != std::string::npos; at += 2) utf8.insert(at, "\r");
  switch (kind.encoding) {
    case FileEncoding::Utf8Bom: return "\xEF\xBB\xBF" + utf8;
    case FileEncoding::ShiftJis: return *Transcode(utf8, CodePage::Utf8, CodePage::Cp932);
    case FileEncoding::Utf16Le:
    // The mark is put on before the conversion, so it comes out in the file's own byte order.
    case FileEncoding::Utf16Be: return Utf8ToUtf16("\xEF\xBB\xBF" + utf8, kind.encoding);
    default: return utf8;
  }
}

// The child's writes moved the offset, which the duplicated descriptor shares, hence the rewind
// before reading.
std::string ReadAll(int fd) {
  std::string bytes;
  ::lseek(fd, 0, SEEK_SET);
  char chunk[4096];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<std::size_t>(n));
  return bytes;
}

// What `perl -0777 -pe 's/search/replace/g'` makes of the UTF-8 text,
// characters read as UTF-8; empty with the failure noted where perl fails.
std::string Perl(const std::string& search, const std::string& replace, const std::string& text) {
  // With files in place of pipes, neither side can block on a full pipe while the other waits.
  FILE* in = std::tmpfile();
  FILE* out = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), in);
  // The child gets the descriptor but not the stdio buffer, so the text must be flushed, and the
  // shared offset set back to the start.
  std::fflush(in);
  ::lseek(::fileno(in), 0, SEEK_SET);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ::fileno(in), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ::fileno(out), STDOUT_FILENO);
  // No shell is involved, so `$` and `\` reach perl as written. Without the two UTF-8 switches `.`
  // would take single bytes of the text and of the pattern.
  std::vector<std::string> arguments = {"perl", "-CSD", "-Mutf8", "-0777", "-pe", "s/" + search + "/" + replace + "/g"};
  // These pointers borrow from `arguments`, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "perl", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // Waiting first means that the output is complete when it is read. If the spawn failed, status
  // stays 0 and only the check of `spawned` reports it.
  if (spawned == 0) ::waitpid(child, &status, 0);
  const std::string result = ReadAll(::fileno(out));
  std::fclose(in);
  std::fclose(out);
  EXPECT_EQ(spawned, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << arguments[5];
  return result;
}

using Param = std::tuple<PerlCase, FileKind>;

class RegexAgainstPerl : public testing::TestWithParam<Param> {
 protected:
  // `state_` is built from `dir_`, so `dir_` must stay declared before it.
  RegexAgainstPerl() : scope_(std::get<1>(GetParam()).system), state_(dir_ / "state") {}

  ScratchDir dir_;
  CodePageScope scope_;
  StateHomeScope state_;
};

TEST_P(RegexAgainstPerl, WritesWhatPerlWrites) {
  const auto& [c, kind] = GetParam();
  const std::string text = c.text ? c.text : kText;
  const std::string model = Perl(c.search, c.perlReplace ? c.perlReplace : c.replace, text);
  // Where perl changes nothing, a run that did nothing would pass too.
  ASSERT_NE(model, text) << "the case changes nothing";
  dir_.Write("a.txt", InFile(text, kind));
  StoryHost host;
  host.directory = dir_.Path();
  // The state folder lies inside the searched directory; this keeps the run out of it.
  host.subDir = false;
  // The host takes the pattern in the system's code page, as if typed, whatever the file's
  // encoding is.
  host.search = *Transcode(c.search, CodePage::Utf8, SystemCodePage());
  host.replace = *Transcode(c.replace, CodePage::Utf8, SystemCodePage());
  host.options.matching = run::Matching::RegularExpression;
  host.Execute();
  EXPECT_EQ(host.FailureText(), "");
  // Line breaks in perl's output become the file's own here: for `\v` the model's "<\n>" is
  // expected as "<\r\n>" in a CR LF file.
  EXPECT_EQ(dir_.Read("a.txt"), InFile(model, kind)) << "perl: " << model;
}

INSTANTIATE_TEST_SUITE_P(Cases, RegexAgainstPerl,
                         testing::Combine(testing::ValuesIn(kCases), testing::ValuesIn(kKinds)),
                         [](const testing::TestParamInfo<Param>& info) {
                           // Gives names such as space_utf8_lf; googletest wants them unique and
                           // made of letters, digits and underscores, which binds the names in
                           // both tables.
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
