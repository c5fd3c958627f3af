// Passing over a file whose raw bytes cannot hold an occurrence: every run
// and every listing must come out byte for byte as when each file is made
// text and searched, in every encoding a file may be in.

#include "files/SaveNames.h"
#include "tests/ChildProcess.h"
#include "tests/CodePageScope.h"
#include "tests/FileFaults.h"
#include "tests/StoryHost.h"
#include "text/CodePage.h"
#include "text/FileEncoding.h"
#include "text/RawNeedles.h"
#include "text/TextCodec.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <dirent.h>

#include <map>
#include <string>
#include <vector>

using namespace testing_support;
using text::CodePage;
using text::FileEncoding;

namespace {

using Files = std::map<std::string, std::string>;

// The result is dereferenced as it is, so the text passed in has to consist of characters the
// target encoding holds.
std::string ShiftJis(const std::string& utf8) { return *text::Transcode(utf8, CodePage::Utf8, CodePage::Cp932); }
std::string EucJp(const std::string& utf8) { return *text::Transcode(utf8, CodePage::Utf8, CodePage::EucJp); }
// The three bytes put in front are U+FEFF in UTF-8, so the converted file begins with a byte order
// mark.
std::string Utf16Le(const std::string& utf8) { return text::Utf8ToUtf16("\xEF\xBB\xBF" + utf8, FileEncoding::Utf16Le); }
std::string Utf16Be(const std::string& utf8) { return text::Utf8ToUtf16("\xEF\xBB\xBF" + utf8, FileEncoding::Utf16Be); }

run::SearchOptions Options(run::Matching matching, run::LetterCase letterCase,
                           text::EncodingChoice encodings = text::EncodingChoice::DetectPerFile) {
  // The fields are filled by position, and the encodings come first here though they are the last
  // parameter.
  return {encodings, matching, letterCase};
}
const run::SearchOptions kLiteral = Options(run::Matching::Literal, run::LetterCase::Sensitive);
const run::SearchOptions kCaseless = Options(run::Matching::Literal, run::LetterCase::Insensitive);
const run::SearchOptions kRegex = Options(run::Matching::RegularExpression, run::LetterCase::Sensitive);

// A folder of many files, where the run and the read-ahead's thread
// overtake each other: every seventeenth holds the word, some a NUL byte,
// one a dead save's new file beside it.
Files ManyFiles() {
  Files files;
  for (int i = 0; i < 150; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d.txt", i);
    std::string bytes = "line " + std::to_string(i) + "\n";
    // True for 0, 17 and so on up to 136, nine files, which is the number the row below expects to
    // be made text.
    if (i % 17 == 0) bytes += "a WORD\n";
    // The length is given because the literal starts with a NUL, at which a plain C string would
    // end. File 85 gets both the word and the NUL.
    if (i % 40 == 5) bytes += std::string("\0bin", 4);
    files[name] = bytes;
  }
  files[files::NewFileNameFor("f007.txt")] = "line 7, half saved\n";
  return files;
}

struct Row {
  const char* name;
  CodePage system;
  Files files;
  std::string search, replace;
  run::SearchOptions options;
  // Can be more than the files with an occurrence, as raw bytes may only look like one: ソ is 83 5C
  // in Shift-JIS, so a search for a backslash has to load so.txt too and that row expects 2. A
  // search that gives no bytes to look for, such as \d+x?, loads every file.
  int loaded;  // the files a run with the prefilter makes text
};

// Each row is run and listed with and without the prefilter. A new row has to state its count by
// hand, as nothing derives it from the files.
const Row kRows[] = {
    {"an ASCII word in every encoding",
     CodePage::Utf8,
     {{"u8.txt", "one WORD\n"},
      {"bom.txt", "\xEF\xBB\xBFWORD\n"},
      {"le.txt", Utf16Le("WORD\r\n")},
      {"be.txt", Utf16Be("WORD\n")},
      {"sj.txt", ShiftJis("表WORD\n")},
      {"euc.txt", EucJp("表WORD\n")},
      {"none.txt", "nothing\n"},
      {"sj-none.txt", ShiftJis("表示\n")},
      {"le-none.txt", Utf16Le("WOR D\n")}},
     "WORD", "NEW", kLiteral, 6},
    {"a Japanese word in every encoding",
     CodePage::Utf8,
     {{"u8.txt", "表示\n"},
      {"sj.txt", ShiftJis("x表示\n")},
      {"euc.txt", EucJp("表示\n")},
      {"le.txt", Utf16Le("表示")},
      {"be.txt", Utf16Be("表示\r\n")},
      {"none.txt", "表\n"},
      {"sj-none.txt", ShiftJis("示表")}},
     "表示", "ひょうじ", kLiteral, 5},
    {"a backslash that is the second byte of a Shift-JIS character",
     CodePage::Cp932,
     {{"so.txt", ShiftJis("ソ\n")}, {"real.txt", ShiftJis("ソ\\\n")}, {"plain.txt", "plain\n"}},
     "\\", "/", kLiteral, 2},
    {"a search text with a line break",
     CodePage::Utf8,
     {{"lf.txt", "a\nb\n"}, {"crlf.txt", "a\r\nb\r\n"}, {"cr.txt", "a\rb\r"}, {"none.txt", "zz\n"}},
     "a\r\nb", "c", kLiteral, 3},
    {"files with a NUL byte",
     CodePage::Utf8,
     {{"bin.txt", std::string("WORD\0", 5)}, {"bin-none.txt", std::string("\0none", 5)}, {"u8.txt", "WORD"}},
     "WORD", "NEW", kLiteral, 2},
    {"bytes that no encoding reads",
     CodePage::Utf8,
     {{"bad.txt", "\xFF\xFE\xFDWORD\x80\n"}, {"bad-none.txt", "\x80\x81\xFF none\n"}},
     "WORD", "NEW", kLiteral, 1},
    {"a replacement that Shift-JIS cannot hold",
     CodePage::Utf8,
     {{"u8.txt", "WORD"}, {"sj.txt", ShiftJis("表WORD")}, {"sj-none.txt", ShiftJis("表")}},
     "WORD", "😀", kLiteral, 2},
    {"letter case folded",
     CodePage::Utf8,
     {{"a.txt", "a WORD b"}, {"b.txt", "word"}, {"le.txt", Utf16Le("wOrD")}, {"sj.txt", ShiftJis("表WORD")},
      {"none.txt", "wor d"}},
     "Word", "X", kCaseless, 4},
    {"letter case folded, where K and S have signs of their own",
     CodePage::Utf8,
     {{"a.txt", "KISS"}, {"kelvin.txt", "\u212Aiss"}, {"ks.txt", "\u212A\u017F"}, {"none.txt", "xyz"}},
     "kiss", "X", kCaseless, 2},
    {"a regular expression with a literal",
     CodePage::Utf8,
     {{"a.txt", "Word1"}, {"le.txt", Utf16Le("Word2")}, {"sj.txt", ShiftJis("表Word3")}, {"none.txt", "none"},
      {"w.txt", "W only"}},
     "W(or)d\\d", "X$1", kRegex, 3},
    {"a regular expression without a literal",
     CodePage::Utf8,
     {{"a.txt", "a1"}, {"b.txt", "b"}, {"c.txt", "c"}},
     "\\d+x?", "N", kRegex, 3},
    {"a regular expression that folds case itself",
     CodePage::Utf8,
     {{"a.txt", "HELLO"}, {"b.txt", "hello"}, {"none.txt", "none"}},
     "(?i)hello", "bye", kRegex, 2},
    {"a Japanese word typed in Shift-JIS",
     CodePage::Cp932,
     {{"u8.txt", "表示"}, {"sj.txt", ShiftJis("表示")}, {"euc.txt", EucJp("表示")}, {"le.txt", Utf16Le("表示")},
      {"none.txt", ShiftJis("表")}},
     ShiftJis("表示"), ShiftJis("ひょうじ"), kLiteral, 4},
    {"letter case folded, a word without ASCII",
     CodePage::Utf8,
     {{"u8.txt", "表示"}, {"none.txt", "表"}},
     "表示", "X", kCaseless, 2},
    {"every file read in the system's code page",
     CodePage::Utf8,
     {{"u8.txt", "表"}, {"sj.txt", ShiftJis("表")}, {"none.txt", "x"}},
     "表", "X", Options(run::Matching::Literal, run::LetterCase::Sensitive, text::EncodingChoice::SystemCodePage), 2},
    {"a dead save's new file beside a file without an occurrence",
     CodePage::Utf8,
     {{"a.txt", "nothing\n"}, {files::NewFileNameFor("a.txt"), "nothing at all\n"}, {"b.txt", "WORD"}},
     "WORD", "NEW", kLiteral, 1},
    {"a dead save's copy of the old content beside a file without an occurrence",
     CodePage::Utf8,
     {{"a.txt", "nothing\n"}, {files::BackupNameFor("a.txt"), "nothing at all\n"}},
     "WORD", "NEW", kLiteral, 0},
    {"many files, a few holding the word", CodePage::Utf8, ManyFiles(), "WORD", "NEW", kLiteral, 9},
};

// Everything a run or a listing leaves: the files, the counts, the
// working buffer's text (summary and omissions), the caption.
struct Observed {
  std::string run, listing;
  int loaded = 0;
};

// Has to come before Execute or List. It hands back the same host, so the call can follow in one
// expression.
StoryHost& Prepared(StoryHost& host, const Row& row, const ScratchDir& tree) {
  host.directory = tree.Path();
  host.search = row.search;
  host.replace = row.replace;
  host.options = row.options;
  return host;
}

// The same story in another scratch folder tells the same.
std::string Everything(const ScratchDir& tree, StoryHost& host) {
  std::string all =
      RenderOutcome(tree, host) + "buffer " + std::string(host.Memo().Text()) + "\ncaption " + host.Target();
  // Every search starts from the front again; the loop ends because the text put in does not
  // contain the folder's path.
  for (std::size_t at; (at = all.find(tree.Path())) != std::string::npos;) all.replace(at, tree.Path().size(), "<tree>/");
  return all;
}

// Run and listing each get a folder and a state home of their own, since the run rewrites files
// that the listing has to find untouched. The inner block ends the first state home before the
// second is set.
Observed Observe(const Row& row, run::ReadAheadUse readAhead, run::PrefilterUse prefilter) {
  Observed observed;
  {
    ScratchDir tree, state;
    for (const auto& [name, bytes] : row.files) tree.Write(name, bytes);
    const StateHomeScope home(state.Path());
    WaitForTheFileClockToTick();  // stamped before the read-ahead reads
    StoryHost host(text::kWorkingBufferCapacity, readAhead, prefilter);
    Prepared(host, row, tree).Execute();
    observed.run = Everything(tree, host);
    // Each file made text is shown once, and a run without a failure shows its summary as well.
    // Seven shows thus mean six files, or seven if the run failed.
    observed.loaded = host.Shows() - (host.FailureText().empty() ? 1 : 0);  // and the summary
  }
  ScratchDir tree, state;
  for (const auto& [name, bytes] : row.files) tree.Write(name, bytes);
  const StateHomeScope home(state.Path());
  WaitForTheFileClockToTick();
  StoryHost host(text::kWorkingBufferCapacity, readAhead, prefilter);
  Prepared(host, row, tree).run.List();
  observed.listing = Everything(tree, host);
  return observed;
}

// Leftovers of a save are in the folder but are not searched, so the 151 entries of the large row
// count as 150.
int FilesToSearch(const Row& row) {
  int count = 0;
  for (const auto& [name, bytes] : row.files) count += files::IsSaveLeftoverName(name) ? 0 : 1;
  return count;
}

TEST(Prefilter, EveryRunAndListingIsAsWithoutIt) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    const CodePageScope scope(row.system);
    // The reference: no reading ahead and every file made text. Both ways of reading are compared
    // with it.
    const Observed plain = Observe(row, run::ReadAheadUse::LoadOnly, run::PrefilterUse::LoadEvery);
    // Without it, every file is made text, where the run comes to them all.
    if (plain.run.find("\nfailure ") == std::string::npos) {
      // Skipped after a failure, because such a run may stop before it has come to every file.
      EXPECT_EQ(plain.loaded, FilesToSearch(row)) << plain.run;
    }
    for (run::ReadAheadUse readAhead : {run::ReadAheadUse::LoadOnly, run::ReadAheadUse::ReadAhead}) {
      SCOPED_TRACE(readAhead == run::ReadAheadUse::ReadAhead ? "read ahead" : "loaded as met");
      const Observed filtered = Observe(row, readAhead, run::PrefilterUse::Prefilter);
      EXPECT_EQ(filtered.run, plain.run);
      EXPECT_EQ(filtered.listing, plain.listing);
      // The check that the prefilter does anything: if it passed over nothing, the run and the
      // listing would still agree with the reference and only this number would differ.
      EXPECT_EQ(filtered.loaded, row.loaded) << filtered.run;
    }
  }
}


// ---- Files passed over by the read-ahead ---------------------------------------------

// The names in the order the folder lists them: the order the run visits them.
std::vector<std::string> ListingOrder(const ScratchDir& tree) {
  // readdir gives the names in the folder's own order, which need not be sorted, so a test cannot
  // take p.txt to be the first. The ending keeps "." and ".." out.
  std::vector<std::string> names;
  DIR* dir = ::opendir(tree.Path().c_str());
  while (const dirent* d = ::readdir(dir))
    if (std::string(d->d_name).ends_with(".txt")) names.push_back(d->d_name);
  ::closedir(dir);
  return names;
}

// Two files, then `first` in the one the run visits first and `second` in
// the other; the read-ahead may read both at once. The names, in order.
std::vector<std::string> TwoFiles(const ScratchDir& tree, const std::string& first, const std::string& second) {
  // Both files have to exist before their order can be read; only then is it known which of them
  // gets the second content.
  tree.Write("p.txt", first);
  tree.Write("q.txt", first);
  std::vector<std::string> order = ListingOrder(tree);
  EXPECT_EQ(order.size(), 2u);
  tree.Write(order[0], first);
  tree.Write(order[1], second);
  WaitForTheFileClockToTick();
  return order;
}

// The second file holds only "new", so it is passed over while the search is for "old". That
// verdict belongs to the old text and has to be dropped when the text changes, or the file would
// keep "new".
TEST(Prefilter, TextTypedBetweenFilesIsLookedForInTheFilesReadAheadForTheTextBefore) {
  ScratchDir tree, state;
  const StateHomeScope home(state.Path());
  const std::vector<std::string> order = TwoFiles(tree, "old", "new");
  StoryHost host;
  host.directory = tree.Path();
  host.search = "old";
  host.replace = "done";
  bool typed = false;
  host.atPump = [&](StoryHost& h) {
    // The hook may be called many times; the flag makes the change happen once, at the first call.
    if (typed) return;
    typed = true;
    h.run.WaitUntilReadAheadIdle();  // the second file read and passed over for "old"
    h.search = "new";
  };
  host.Execute();
  EXPECT_EQ(host.FailureText(), "");
  EXPECT_EQ(tree.Read(order[0]), "done");
  EXPECT_EQ(tree.Read(order[1]), "done");
}

// The second file has no x when it is read ahead, and gets one afterwards.
TEST(Prefilter, AFilePassedOverAndRewrittenBehindItsTimesIsSearchedAsItIsNow) {
  for (const bool listing : {false, true}) {
    SCOPED_TRACE(listing ? "the listing" : "the run");
    ScratchDir tree, state;
    const StateHomeScope home(state.Path());
    const std::vector<std::string> order = TwoFiles(tree, "x tail", "y tail");
    StoryHost host;
    host.directory = tree.Path();
    host.search = "x";
    host.replace = "z";
    bool rewritten = false;
    host.atPump = [&](StoryHost& h) {
      if (rewritten) return;
      rewritten = true;
      h.run.WaitUntilReadAheadIdle();  // the second file read and passed over
      // The new content is six bytes long like the old and the times are put back, so neither size
      // nor times show the change.
      RewriteWithItsTimesPutBack(tree / order[1], "x TAIL");
    };
    if (listing) {
      host.run.List();
      EXPECT_EQ(host.run.Counters(), (run::RunCounters{1, 2, 2, 2, 0}));
      // A listing is judged by its counters alone; the checks of replaced content below are for
      // the run.
      continue;
    }
    host.Execute();
    EXPECT_EQ(host.FailureText(), "");
    EXPECT_EQ(tree.Read(order[0]), "z tail");
    // The capitals show that the content of this moment was searched and written, not the "y tail"
    // read ahead.
    EXPECT_EQ(tree.Read(order[1]), "z TAIL");
  }
}

}  // namespace
