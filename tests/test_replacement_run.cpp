// The replacement run with confirmation off, driven through the real form.

#include "tests/FormFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>

using namespace text;

using namespace testing_support;
using text::CodePage;

namespace {

// Drives the form's replacement run over scratch folders and checks what it leaves behind: file
// contents, counters, memo text, caption and message boxes. A test writes its files, fills in the
// form with SetRun and then calls Execute, which returns when the run is over. Tests that must act
// in the middle of a run hand AtNextPump a callback first, and the run calls it while pumping
// events. The expected Counters list folders, files, rewrites and replacements in that order, and
// the fifth value stays 0 throughout.
class ReplacementRun : public FormTest {};

struct TextCase {
  const char* name;
  std::string before, search, replace, after;
  // The order here is the reverse of the one in Counters, where rewrites come before replaces, so
  // the check below names both fields instead of copying them across in sequence.
  int replaces, rewrites;
};

TEST_F(ReplacementRun, ReplacesEveryOccurrenceOfOneFile) {
  // Searching goes on behind the inserted text. In "aaa" with "a" to "aa" each original letter is
  // replaced once, giving six letters and 3 replacements. In "aabb" removing the inner "ab" leaves
  // a new "ab", which stays because the search has already passed its first letter.
  const TextCase cases[] = {
      {"no overlap", "aaaa", "aa", "b", "bb", 2, 1},
      {"inserted text not searched again", "aaa", "a", "aa", "aaaaaa", 3, 1},
      {"deletion forms no new occurrence", "aabb", "ab", "", "ab", 1, 1},
      {"case matters", "ABC abc", "abc", "x", "ABC x", 1, 1},
      {"no occurrence, lone LF kept", "x\ny\n", "zz", "q", "x\ny\n", 0, 0},
      {"a file with a CR is written with CR LF throughout", "a\nb\rc\r\nd", "b", "B", "a\r\nB\r\nc\r\nd", 1, 1},
      {"a file without CR keeps its LF breaks", "a\nb\nc", "b", "B", "a\nB\nc", 1, 1},
      {"same text still rewrites", "a\r\nb", "a", "a", "a\r\nb", 1, 1},
      {"empty file", "", "a", "b", "", 0, 0},
      {"no final line break added", "end", "e", "E", "End", 1, 1},
      {"empty search text", "abc", "", "x", "abc", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case overwrites the same file, so exactly one file is counted each time, even where
    // the search text is empty or nothing is found.
    dir.Write("f.txt", c.before);
    SetRun(dir.Path(), "*.txt", c.search, c.replace);
    Execute();
    EXPECT_EQ(dir.Read("f.txt"), c.after);
    EXPECT_EQ(CurrentCounters(), (Counters{1, 1, c.rewrites, c.replaces, 0}));
    EXPECT_TRUE(boxes->Texts().empty());
  }
}

// A list with exclusions through the wildcard field: exactly the files it
// names change; an excluded folder is neither entered nor counted.
TEST_F(ReplacementRun, AWildcardListWithExclusionsSelectsExactlyItsFiles) {
  for (const char* name : {"a.c", "b.h", "c.txt", "d.min.c", "sub/e.c", "sub/f.min.c", "build/g.c", "sub/build/h.c"})
    dir.Write(name, "x");
  SetRun(dir.Path(), "*.c;*.h !*.min.c;!build/", "x", "y");
  Execute();
  // Comparing the whole map also catches a stray file left behind by a save. Each file holds a
  // single "x", so three selected files give 3 rewrites and 3 replacements; the two folders are
  // the start and sub.
  const std::map<std::string, std::string> expected = {
      {"a.c", "y"},       {"b.h", "y"},         {"c.txt", "x"},       {"d.min.c", "x"},
      {"sub/e.c", "y"},   {"sub/f.min.c", "x"}, {"build/g.c", "x"},   {"sub/build/h.c", "x"}};
  EXPECT_EQ(dir.Files(), expected);
  EXPECT_EQ(CurrentCounters(), (Counters{2, 3, 3, 3, 0}));
  EXPECT_TRUE(boxes->Texts().empty());
}

// The write calls the process has made so far (all of its threads).
long WriteCallsSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  // Each line is a key with its colon attached, then a number, so the pair is read by whitespace
  // and the key compared as "syscw:".
  while (io >> key >> value)
    if (key == "syscw:") return value;
  // The failure is recorded without ending the test; the 0 only lets the caller carry on.
  ADD_FAILURE() << "no syscw in /proc/self/io";
  return 0;
}

// A run pumps the event queue after every occurrence. A pump that made a
// system call each time (a wake-up of the queue, say) would cost more than
// the replacement it follows.
TEST_F(ReplacementRun, PumpsMakeNoWriteCallPerOccurrence) {
  constexpr int kOccurrences = 20000;
  std::string text;
  for (int i = 0; i < kOccurrences; ++i) text += "ab\n";
  dir.Write("f.txt", text);
  SetRun(dir.Path(), "*.txt", "ab", "cd");
  const long before = WriteCallsSoFar();
  Execute();
  const long writes = WriteCallsSoFar() - before;
  // Guards the next check: a run that did nothing would make few write calls too.
  EXPECT_EQ(CurrentCounters().replaces, kOccurrences);
  // The limit is 1000 calls for 20000 occurrences. A single write per pump would exceed it
  // twentyfold, while reading, saving and showing the file have ample room.
  EXPECT_LT(writes, kOccurrences / 20);
}

// An occurrence never begins on the second byte of a double-byte
// character: replacing there would corrupt the character.
TEST_F(ReplacementRun, NoOccurrenceBeginsOnASecondByte) {
  CodePageScope cp(CodePage::Cp932);
  // The first character ends in 0x5c, the same byte as the backslash. A bytewise search would find
  // two occurrences; only the last byte is a real one, hence the count of 1.
  dir.Write("so.txt", "\x83\x5c\x83\x74\x83\x67\\");  // ソフト and a true backslash
  // The literal is split because a hex escape takes in every hex digit that follows, so "\x41A"
  // would be read as one oversized escape. The second byte 0x41 equals "A", and only the separate
  // "A" may change.
  dir.Write("a.txt", "\x83\x41" "A");  // アA
  SetRun(dir.Path(), "so.txt", "\\", "/");
  Execute();
  EXPECT_EQ(dir.Read("so.txt"), "\x83\x5c\x83\x74\x83\x67/");
  EXPECT_EQ(CurrentCounters().replaces, 1);
  SetRun(dir.Path(), "a.txt", "A", "B");
  Execute();
  EXPECT_EQ(dir.Read("a.txt"), "\x83\x41" "B");
}

TEST_F(ReplacementRun, EndsWithCaptionAndSummary) {
  for (CodePage cp : {CodePage::Cp932, CodePage::Utf8}) {
    CodePageScope scope(cp);
    // Both files are written anew for each code page, since the previous pass has already turned
    // every "x" into "y".
    dir.Write("a.txt", "x x");
    dir.Write("sub/b.txt", "x");
    SetRun(dir.Path(), "*.txt", "x", "y");
    Execute();
    EXPECT_EQ(form->Target->Caption(), "置換えが終了しました。");
    EXPECT_EQ(MemoText(), SummaryText({2, 2, 2, 3, 0}));
    EXPECT_FALSE(form->RunUnderWay());
    EXPECT_TRUE(form->SaveBtn->Enabled());
    EXPECT_TRUE(form->FileMenu->Enabled());
  }
}

TEST_F(ReplacementRun, SummaryLabelsAreTwentyOneBytesInCodePage932) {
  CodePageScope scope(CodePage::Cp932);
  for (int i = 0; i < 12; ++i) dir.Write("f" + std::to_string(i) + ".txt", "-");
  SetRun(dir.Path(), "*.txt", "x", "y");
  Execute();
  const std::string text = MemoText();
  const std::string line3 = testing_support::Ansi("検索ファイル数　　＝ ") + "12\r\n";
  // Nine double-byte characters would make 18 bytes; this label has ten, seven of text, two wide
  // spaces and the wide equals sign, so 20 bytes plus one plain space.
  EXPECT_EQ(testing_support::Ansi("検索ファイル数　　＝ ").size(), 21u);
  // The leading line break in the pattern makes sure that the label starts its line and is not
  // merely the tail of a longer one.
  EXPECT_NE(text.find("\r\n" + line3), std::string::npos) << text;
}

TEST_F(ReplacementRun, CountersStartAtZeroInEveryRun) {
  for (int i = 0; i < 3; ++i) dir.Write("f" + std::to_string(i) + ".txt", "x");
  SetRun(dir.Path(), "*.txt", "x", "y");
  Execute();
  EXPECT_EQ(CurrentCounters(), (Counters{1, 3, 3, 3, 0}));
  // The form keeps its inputs, but the files now hold "y", so three files are searched and none
  // changes. Counters carried over from the first run would show 2 folders and 6 files.
  Execute();
  EXPECT_EQ(CurrentCounters(), (Counters{1, 3, 0, 0, 0}));
}

TEST_F(ReplacementRun, WalksDepthFirstAndSkipsHiddenAndSpecialEntries) {
  dir.Write("top.txt", "x");
  dir.Write("a/one.txt", "x");
  dir.Write("a/deep/two.txt", "x");
  dir.Write("b.txt/inner.txt", "x");  // a folder named like a match
  dir.Write(".git/hidden.txt", "x");
  dir.Write(".dot.txt", "x");         // hidden files are processed
  dir.Write("other.dat", "x");
  dir.Write("target.txt", "x");
  // The link's name matches the mask. Following it would count the target's file a second time.
  ASSERT_EQ(symlink((dir / "target.txt").c_str(), (dir / "link.txt").c_str()), 0);
  // Following this link would visit the folder a twice and raise the folder count above 4.
  ASSERT_EQ(symlink((dir / "a").c_str(), (dir / "linkdir").c_str()), 0);
  // Opening a pipe for reading normally blocks until a writer appears, so a run that took this
  // entry for a file could hang.
  ASSERT_EQ(mkfifo((dir / "pipe.txt").c_str(), 0644), 0);
  SetRun(dir.Path(), "*.txt", "x", "y");
  Execute();
  EXPECT_TRUE(boxes->Texts().empty());
  const auto files = dir.Files();
  EXPECT_EQ(files.at("top.txt"), "y");
  EXPECT_EQ(files.at("a/one.txt"), "y");
  EXPECT_EQ(files.at("a/deep/two.txt"), "y");
  EXPECT_EQ(files.at("b.txt/inner.txt"), "y");
  EXPECT_EQ(files.at(".git/hidden.txt"), "x");
  EXPECT_EQ(files.at(".dot.txt"), "y");
  EXPECT_EQ(files.at("other.dat"), "x");
  EXPECT_EQ(files.at("target.txt"), "y");  // once, by its own name
  // start, a, a/deep, b.txt
  EXPECT_EQ(CurrentCounters(), (Counters{4, 6, 6, 6, 0}));
}

TEST_F(ReplacementRun, SubDirOffSearchesOnlyTheStartDirectory) {
  dir.Write("sub/f.txt", "x");
  SetRun(dir.Path(), "*.txt", "x", "y", false, false);
  Execute();
  // The subfolder is not even counted, and its file does not appear among the files searched.
  EXPECT_EQ(CurrentCounters(), (Counters{1, 0, 0, 0, 0}));
  EXPECT_EQ(MemoText(), SummaryText({1, 0, 0, 0, 0}));
}

TEST_F(ReplacementRun, EmptyWildcardFindsNoFileButDescends) {
  dir.Write("f.txt", "x");
  dir.Write("sub/g.txt", "x");
  SetRun(dir.Path(), "", "x", "y");
  Execute();
  // The wildcard restricts files only, so the subfolder is still entered and counted.
  EXPECT_EQ(CurrentCounters(), (Counters{2, 0, 0, 0, 0}));
  EXPECT_EQ(dir.Read("f.txt"), "x");
}

TEST_F(ReplacementRun, MissingDirectoryCountsOneAndFindsNothing) {
  SetRun(dir / "absent/", "*.txt", "x", "y");
  Execute();
  EXPECT_EQ(MemoText(), SummaryText({1, 0, 0, 0, 0}) + "\r\n" + testing_support::Ansi("ﾌｫﾙﾀﾞ ") + (dir / "absent/") +
                            testing_support::Ansi(" はありません") + "\r\n");
}

TEST_F(ReplacementRun, FileWithNulIsCountedShownAndNeverWritten) {
  // The explicit length is needed because construction from the literal alone would stop at the
  // NUL and drop the last three bytes.
  const std::string bytes("x\nx\0x\n", 6);
  dir.Write("bin.txt", bytes);
  SetRun(dir.Path(), "*.txt", "x", "y");
  Execute();
  EXPECT_EQ(dir.Read("bin.txt"), bytes);
  EXPECT_EQ(CurrentCounters(), (Counters{1, 1, 0, 0, 0}));
}

TEST_F(ReplacementRun, HardLinkedFileIsChangedOnce) {
  dir.Write("a.txt", "x");
  ASSERT_EQ(link((dir / "a.txt").c_str(), (dir / "b.txt").c_str()), 0);
  // The replacement contains the search text, so a second visit through the other name would show
  // up as "xxxx".
  SetRun(dir.Path(), "*.txt", "x", "xx");
  Execute();
  EXPECT_EQ(dir.Read("a.txt"), "xx");
  EXPECT_EQ(dir.Read("b.txt"), "xx");
  EXPECT_EQ(CurrentCounters().files, 1);
}

TEST_F(ReplacementRun, NoFileIsChangedTwiceInABigFolder) {
  // Saves put new files into the folder while it is being enumerated.
  for (int i = 0; i < 300; ++i) dir.Write("f" + std::to_string(i) + ".txt", "x");
  // As the new text contains the old, a file met again under its own name would end as "xxxx" and
  // push the counts past 300.
  SetRun(dir.Path(), "*.txt", "x", "xx");
  Execute();
  for (const auto& [name, content] : dir.Files()) EXPECT_EQ(content, "xx") << name;
  EXPECT_EQ(CurrentCounters(), (Counters{1, 300, 300, 300, 0}));
}

TEST_F(ReplacementRun, DirectoryTextWithoutSeparatorFailsWithoutTouchingOtherFiles) {
  // "/scratch/data" + "*.txt" lists "data1.txt" beside the folder; the path
  // the walk forms, "/scratch/datadata1.txt", exists as another file.
  dir.Write("data/in.txt", "x");
  dir.Write("data1.txt", "x");
  dir.Write("datadata1.txt", "x");
  // The question mark keeps the listing to "data1.txt". With "*.txt" the pattern would begin with
  // "data" and match "datadata1.txt" as well.
  SetRun(dir / "data", "?.txt", "x", "y");
  Execute();
  ASSERT_EQ(boxes->Texts().size(), 1u);
  EXPECT_EQ(boxes->Texts()[0], "ﾌｧｲﾙ " + (dir / "datadata1.txt") + " は開けません.");
  EXPECT_EQ(dir.Read("datadata1.txt"), "x");
  EXPECT_EQ(dir.Read("data1.txt"), "x");
  EXPECT_EQ(form->Target->Caption(), dir / "datadata1.txt");
}

TEST_F(ReplacementRun, FailureEndsTheRunWithoutSummary) {
  dir.Write("a.txt", "x");
  // The file stays readable, so it is searched and its text processed; only the save fails. That
  // is why the counters below show 1 replacement but 0 rewrites.
  ASSERT_EQ(chmod((dir / "a.txt").c_str(), 0444), 0);
  SetRun(dir.Path(), "*.txt", "x", "y");
  Execute();
  ASSERT_EQ(boxes->Texts().size(), 1u);
  EXPECT_EQ(boxes->Texts()[0], "ﾌｧｲﾙ " + (dir / "a.txt") + " を作成できません.");
  EXPECT_EQ(dir.Read("a.txt"), "x");
  EXPECT_EQ(form->Target->Caption(), dir / "a.txt");
  EXPECT_EQ(MemoText(), "y");  // the processed text stays
  EXPECT_TRUE(form->Memo->Modified());
  EXPECT_EQ(CurrentCounters(), (Counters{1, 1, 0, 1, 0}));
  EXPECT_FALSE(form->RunUnderWay());
  EXPECT_TRUE(form->OpenBtn->Enabled());
  EXPECT_TRUE(form->SaveBtn->Enabled());
  EXPECT_TRUE(form->FileMenu->Enabled());
  EXPECT_TRUE(form->HelpMenu->Enabled());

  ASSERT_EQ(chmod((dir / "a.txt").c_str(), 0644), 0);
  Execute();  // a new run starts at once
  EXPECT_EQ(dir.Read("a.txt"), "y");
  EXPECT_EQ(MemoText(), SummaryText({1, 1, 1, 1, 0}));
}

TEST_F(ReplacementRun, ExecuteDuringARunChangesNothing) {
  dir.Write("a.txt", "x x");
  dir.Write("b.txt", "x");
  SetRun(dir.Path(), "*.txt", "x", "y");
  Counters before{}, after{};
  bool disabled = false;
  AtNextPump([&] {
    disabled = !form->SaveBtn->Enabled() && !form->OpenBtn->Enabled() && !form->FileMenu->Enabled() &&
               !form->HelpMenu->Enabled();
    before = CurrentCounters();
    // Calling the handler directly bypasses the disabled button, so the run must refuse a second
    // start by itself.
    form->SaveBtnClick(nullptr);
    form->ReplaceRunItem->Click();
    after = CurrentCounters();
  });
  Execute();
  // The flag starts as false, so this also proves that the callback ran.
  EXPECT_TRUE(disabled);
  EXPECT_EQ(before, after);
  EXPECT_EQ(CurrentCounters(), (Counters{1, 2, 2, 3, 0}));
}

TEST_F(ReplacementRun, InputsAreReadAtTheirMoment) {
  // The scope is read once; the search and replacement texts at each use.
  dir.Write("a.txt", "x x x");
  SetRun(dir.Path(), "*.txt", "x", "y");
  AtNextPump([&] {
    form->PathName->SetText("/nonexistent/");
    form->Replace->SetText("z");
  });
  Execute();
  // The pump comes after the first replacement, so that one used "y" and the remaining two use
  // "z". The changed path does not disturb the save.
  EXPECT_EQ(dir.Read("a.txt"), "y z z");
}

TEST_F(ReplacementRun, SwitchingSubDirOffDuringTheRunStopsTheDescent) {
  dir.Write("a.txt", "x");
  dir.Write("sub/b.txt", "x");
  SetRun(dir.Path(), "*.txt", "x", "y");
  // The callback fires while a.txt is being processed, before the walk has gone down into sub, so
  // the option must be looked at again at that point.
  AtNextPump([&] { form->SubDir->SetChecked(false); });
  Execute();
  EXPECT_EQ(dir.Read("sub/b.txt"), "x");
  EXPECT_EQ(CurrentCounters(), (Counters{1, 1, 1, 1, 0}));
}

TEST_F(ReplacementRun, FileChangedOnDiskDuringTheRunIsNotOverwritten) {
  dir.Write("a.txt", "x x");
  SetRun(dir.Path(), "*.txt", "x", "y");
  // The first "x" has been replaced in memory and the second is still to come, so the file changes
  // on disk between its loading and its saving.
  AtNextPump([&] { dir.Write("a.txt", "edited elsewhere, longer"); });
  Execute();
  // The run reports the conflict in one box, and the other content stays as it was written.
  ASSERT_EQ(boxes->Texts().size(), 1u);
  EXPECT_EQ(dir.Read("a.txt"), "edited elsewhere, longer");
}

}  // namespace
