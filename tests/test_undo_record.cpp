// The undo record and the undo: runs recorded as the save records them,
// then taken back in a fresh record object (as after a restart), with the
// tree disturbed in between in the ways users and other programs do.

#include "tests/ChildProcess.h"
#include "tests/UndoFixture.h"

#include "files/FileSave.h"
#include "files/FileStream.h"
#include "tests/FileFaults.h"
#include "tests/TestNames.h"
#include "undo/UndoLog.h"

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

using namespace undo;

using namespace testing_support;
using undo::UndoRecord;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kSomeoneElse = 12345;  // a user who is not the one the tests run as

// One run over nested folders, both ways of saving, odd bytes and names.
const std::vector<FileChange> kRun = {
    {"top.txt", "x top\r\nend\r\n", "y top\r\nend\r\n", SaveWay::ByRename},
    {"a/1.txt", std::string("bin\0x\xFF\n", 7), "y", SaveWay::InPlace},
    {"a/b/2.txt", "x two", "y TWO", SaveWay::ByRename},
    {"a/b/c/日 name\n.txt", "", "y new", SaveWay::InPlace},
};

// Lines follow the order in which kRun saves its files, not the order of paths, so a change to
// kRun has to be made here and in the outcomes below as well.
const std::string kAllRestored =
    "top.txt: restored\na/1.txt: restored\na/b/2.txt: restored\na/b/c/日 name\n.txt: restored\n";

// A file that cannot be opened reads as an empty string, so a wrong path does not show up here as
// an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes an expected tree in the form TreeText() gives the real one. The map sorts by path, which
// is why tree listings are in path order while the undo's report is not.
std::string TextOf(const std::map<std::string, std::string>& files) {
  std::string text;
  for (const auto& [path, content] : files) text += path + ": " + Visible(content) + "\n";
  return text;
}

// The tree before the run, with some files otherwise.
std::map<std::string, std::string> Before(std::map<std::string, std::string> otherwise = {}) {
  // Starts from the content each file had before the run and then lays the exceptions over it. An
  // exception may also add a file the run never touched; a file expected to be missing has to be
  // erased by the caller.
  std::map<std::string, std::string> files;
  for (const FileChange& change : kRun) files[change.path] = change.before;
  for (auto& [path, content] : otherwise) files[path] = content;
  return files;
}

struct AfterRun {
  const char* name;
  std::function<void(UndoTest&)> disturb;
  // The undo's whole report. A closing "record kept" also says that the run must still be undoable
  // afterwards: a failed restore or an unreadable old copy keeps it, whereas files changed, gone
  // or in a replaced folder do not.
  std::string outcome;
  std::map<std::string, std::string> files;  // the tree after the undo
  std::set<std::string> refused = {};        // restores that fail
};

// GoogleTest finds this by argument-dependent lookup and prints the story's name instead of the
// raw bytes of the struct.
void PrintTo(const AfterRun& after, std::ostream* out) { *out << after.name; }

void Rename(const ScratchDir& tree, const std::string& from, const std::string& to) {
  fs::rename(tree / from, tree / to);
}

const AfterRun kAfterRuns[] = {
    {"untouched files all come back byte for byte", [](UndoTest&) {}, kAllRestored, Before()},
    {"a file edited since is left as edited",
     [](UndoTest& t) { t.tree.Write("a/1.txt", "edited by hand"); },
     "top.txt: restored\na/1.txt: changed since\na/b/2.txt: restored\na/b/c/日 name\n.txt: restored\n",
     Before({{"a/1.txt", "edited by hand"}})},
    {"an edit of the same size is told by the checksum",
     [](UndoTest& t) { t.tree.Write("a/b/2.txt", "y TW0"); },
     "top.txt: restored\na/1.txt: restored\na/b/2.txt: changed since\na/b/c/日 name\n.txt: restored\n",
     Before({{"a/b/2.txt", "y TW0"}})},
    {"new times alone do not stop a file coming back",
     [](UndoTest& t) {
       // Sets both the access and the modification time to 1970 and leaves the content alone. Size
       // and checksum still match, so the file must be restored.
       const timespec epoch[2] = {{0, 0}, {0, 0}};
       ::utimensat(AT_FDCWD, (t.tree / "top.txt").c_str(), epoch, 0);
     },
     kAllRestored, Before()},
    {"a file removed since is reported gone",
     [](UndoTest& t) { fs::remove(t.tree / "a/b/2.txt"); },
     "top.txt: restored\na/1.txt: restored\na/b/2.txt: gone\na/b/c/日 name\n.txt: restored\n",
     [] { auto files = Before(); files.erase("a/b/2.txt"); return files; }()},
    {"a folder swapped for a link is not followed",
     [](UndoTest& t) {
       // The old path still leads to the same files, now through a link, so opening by path would
       // succeed. The undo must notice that a/b is no longer a folder, and pass over what lies
       // deeper, under a/b/c, too.
       Rename(t.tree, "a/b", "a/moved");
       fs::create_directory_symlink("moved", t.tree / "a/b");
     },
     "top.txt: restored\na/1.txt: restored\na/b/2.txt: folder moved or replaced\n"
     "a/b/c/日 name\n.txt: folder moved or replaced\n",
     [] {
       // The files stay in the moved folder with the content the run gave them. Nothing may be
       // written there through the link.
       auto files = Before();
       files.erase("a/b/2.txt");
       files.erase("a/b/c/日 name\n.txt");
       files["a/moved/2.txt"] = "y TWO";
       files["a/moved/c/日 name\n.txt"] = "y new";
       return files;
     }()},
    {"a folder replaced by a copy of itself is not the one the run saw",
     [](UndoTest& t) {
       // The copy has the same names and contents, but its folders are new inodes, and the record
       // holds each folder's device and inode. The files in a.old are not looked for either; only
       // top.txt, directly in the unchanged root, comes back.
       Rename(t.tree, "a", "a.old");
       fs::copy(t.tree / "a.old", t.tree / "a", fs::copy_options::recursive);
     },
     "top.txt: restored\na/1.txt: folder moved or replaced\na/b/2.txt: folder moved or replaced\n"
     "a/b/c/日 name\n.txt: folder moved or replaced\n",
     {{"top.txt", "x top\r\nend\r\n"},
      {"a/1.txt", "y"}, {"a/b/2.txt", "y TWO"}, {"a/b/c/日 name\n.txt", "y new"},
      {"a.old/1.txt", "y"}, {"a.old/b/2.txt", "y TWO"}, {"a.old/b/c/日 name\n.txt", "y new"}}},
    {"a file swapped for a link to the same content is left",
     [](UndoTest& t) {
       // The link leads to the same five bytes the run wrote, so a check that followed it would
       // find size and checksum matching and restore through the link.
       t.tree.Write("elsewhere.txt", "y TWO");
       fs::remove(t.tree / "a/b/2.txt");
       fs::create_symlink("../../elsewhere.txt", t.tree / "a/b/2.txt");
     },
     "top.txt: restored\na/1.txt: restored\na/b/2.txt: changed since\na/b/c/日 name\n.txt: restored\n",
     [] {
       // The link's target must keep its content, and the link itself does not appear in the
       // expected listing.
       auto files = Before({{"elsewhere.txt", "y TWO"}});
       files.erase("a/b/2.txt");
       return files;
     }()},
    {"a failed restore is listed with its message and the others go on", [](UndoTest&) {},
     "top.txt: restored\na/1.txt: restore failed (refused a/1.txt)\na/b/2.txt: restored\n"
     "a/b/c/日 name\n.txt: restored\nrecord kept\n",
     Before({{"a/1.txt", "y"}}), {"a/1.txt"}},
    {"a damaged copy in the record is reported and the file left",
     [](UndoTest& t) { fs::resize_file(t.StatePath() + "/runs/1/old/0/2", 1); },
     "top.txt: restored\na/1.txt: restored\na/b/2.txt: cannot read (" +
         base::CannotOpenMessage("<state>/runs/1/old/0/2") + ")\na/b/c/日 name\n.txt: restored\nrecord kept\n",
     Before({{"a/b/2.txt", "y TWO"}})},
    {"a file already given back counts as restored",
     [](UndoTest& t) { t.tree.Write("top.txt", "x top\r\nend\r\n"); }, kAllRestored, Before()},
};

class UndoAfterRun : public UndoTest, public ::testing::WithParamInterface<AfterRun> {};

TEST_P(UndoAfterRun, RestoresExactlyWhatIsStillAsTheRunLeftIt) {
  const AfterRun& story = GetParam();
  PrepareAndRecord(kRun);
  story.disturb(*this);
  // Handed to the fixture before the undo runs; a restore of a path in this set is made to fail.
  refused = story.refused;
  const std::string outcome = Undo();
  // Report and tree are joined into one string on both sides, so a failure shows what the undo
  // claimed next to what it really did.
  EXPECT_EQ(outcome + TreeText(), story.outcome + TextOf(story.files));
  // Only what another undo could still give back keeps the record.
  EXPECT_EQ(UndoRecord::HasUndoableRun(), story.outcome.ends_with("record kept\n"));
}

INSTANTIATE_TEST_SUITE_P(Stories, UndoAfterRun, ::testing::ValuesIn(kAfterRuns),
                         testing_support::NameFromDescription());

TEST_F(UndoTest, EachFileIsShownAndEventsPumpedBeforeItIsRestored) {
  PrepareAndRecord(kRun);
  Undo();
  // The name is shown before events are pumped, so whatever the pump handles, a repaint included,
  // already finds the file that is next.
  EXPECT_EQ(trace, "show top.txt\npump\nshow a/1.txt\npump\nshow a/b/2.txt\npump\nshow a/b/c/日 name\n.txt\npump\n");
}

TEST_F(UndoTest, TheFileStreamsSafeSaveCanGiveTheOldContentBack) {
  PrepareAndRecord(kRun);
  undo::UndoHooks hooks = Hooks();
  // This restore goes by the display path and leaves the folder, the checked identity and the
  // witness unused. The undo must still count the file as restored when the hook merely returns
  // without throwing.
  hooks.restore = [](const files::Folder&, const std::string&, const std::string& displayPath,
                     const files::FileIdentity&, std::string_view oldContent, files::SaveWitness*) {
    files::SaveFileSafely(displayPath, oldContent, {}, nullptr);
  };
  EXPECT_EQ(undo::UndoLastRun(hooks).RestoredCount(), kRun.size());
  EXPECT_EQ(TreeText(), TextOf(Before()));
}

TEST_F(UndoTest, UndoingAgainGoesOneRunFurtherBack) {
  tree.Write("a.txt", "one");
  tree.Write("b.txt", "bee");
  RecordRun({{"a.txt", "one", "two"}});
  // The second run finds a.txt as the first one left it, so the records form a chain: "three" goes
  // back to "two" and only the next undo reaches "one". Undoing a run uses its record up.
  RecordRun({{"a.txt", "two", "three", SaveWay::InPlace}, {"b.txt", "bee", "BEE"}});
  EXPECT_TRUE(UndoRecord::HasUndoableRun());

  std::string story = UndoThenTree();
  story += UndoThenTree();
  story += Undo();
  EXPECT_EQ(story,
            "a.txt: restored\nb.txt: restored\na.txt: two\nb.txt: bee\n"
            "a.txt: restored\na.txt: one\nb.txt: bee\n"
            "nothing to undo\n");
  EXPECT_FALSE(UndoRecord::HasUndoableRun());
}

TEST_F(UndoTest, ARunThatRewritesNothingLeavesNoRecord) {
  EXPECT_FALSE(UndoRecord::HasUndoableRun());
  { UndoRecord record; }
  EXPECT_FALSE(UndoRecord::HasUndoableRun());
  {
    // The one save of the run fails after its entry was begun.
    tree.Write("a.txt", "old");
    UndoRecord record;
    // The numbers are size and checksum of the old content, then of the new. The returned slot is
    // dropped at once without holding any old content, so the pending entry alone must not make
    // the run undoable.
    record.BeginFile(LocationOf("a.txt"), 3, base::ChecksumOf("old"), 3, base::ChecksumOf("new"));
  }
  EXPECT_FALSE(UndoRecord::HasUndoableRun());
  EXPECT_EQ(Undo(), "nothing to undo\n");
}

// Four fates of an entry without a done record or with one: finished saves come back, a save that
// went through unreported comes back as well, one edited later is left, and one whose save never
// touched the file is not mentioned.
TEST_F(UndoTest, AnEntryNeverDoneIsGivenBackWhenItsSaveWentThroughAndOtherwisePassedOver) {
  for (const char* name : {"done.txt", "crashed.txt", "untouched.txt", "edited.txt", "after.txt"})
    tree.Write(name, "old");
  {
    UndoRecord record;
    RecordSave(record, {"done.txt", "old", "new"});
    // The program died between swapping the new file in and telling the
    // record the save was done; the record object dies without EndRun.
    RecordSave(record, {"crashed.txt", "old", "new"}, SaveEnd::Crashed);
    // Died before its save touched the file.
    record.BeginFile(LocationOf("untouched.txt"), 3, base::ChecksumOf("old"), 3, base::ChecksumOf("new"));
    RecordSave(record, {"edited.txt", "old", "new"}, SaveEnd::Crashed);
    RecordSave(record, {"after.txt", "old", "new", SaveWay::InPlace});
  }
  // Written only after the record is closed, so this save did go through and its new content was
  // replaced later. Neither the old nor the new checksum fits any more.
  tree.Write("edited.txt", "edited since");
  // Finished entries are reported first, in the order of the log, and those left pending after
  // them. That puts after.txt ahead of crashed.txt although it was recorded later. The tree below
  // it is sorted by name.
  EXPECT_EQ(UndoThenTree(),
            "done.txt: restored\nafter.txt: restored\ncrashed.txt: restored\nedited.txt: changed since\n"
            "after.txt: old\ncrashed.txt: old\ndone.txt: old\nedited.txt: edited since\nuntouched.txt: old\n");
}

TEST_F(UndoTest, ATornLastRecordIsIgnored) {
  for (const char* name : {"a.txt", "b.txt"}) tree.Write(name, "old");
  RecordRun({{"a.txt", "old", "new"}, {"b.txt", "old", "new"}});
  // A crash in the middle of writing b's "done" record: the run never
  // reached its end. b's pending entry still says what its save wrote, and
  // the record holds its old file.
  fs::resize_file(StatePath() + "/runs/1/entries", static_cast<std::uintmax_t>(spans.back().end - 5));
  // The size file is written at a run's end. Left in place it would tell the undo that the log
  // once had a closing record, and the torn tail would count as damage instead of a crash.
  fs::remove(StatePath() + "/runs/1/size");
  EXPECT_EQ(UndoThenTree(), "a.txt: restored\nb.txt: restored\na.txt: old\nb.txt: old\n");
}

// ---- A damaged log ----

// A run of six files whose log is then damaged. The damage is placed by
// where each record went, noted while recording.
struct LogDamage {
  // One story of damage; it doubles as the source of the test's name, so it has to stay unique
  // within the table.
  const char* name;
  std::function<void(UndoTest&, const std::string& log)> damage;
  // Per file f0..f5: r restored, P named by its path as damaged, D named by
  // its old content as damaged, - not listed (a save the run never
  // finished); K: the record is kept.
  std::string expected;
};

void PrintTo(const LogDamage& damage, std::ostream* out) { *out << damage.name; }

// The expectation strings are indexed by file number up to this count, with the optional K behind
// it, so each needs at least this many letters.
constexpr int kDamagedRunFiles = 6;

std::string FileName(int i) { return "f" + std::to_string(i) + ".txt"; }

// Inverts one bit, so the byte is sure to change whatever it was, and the file keeps its length.
// The seek between reading and writing is required: a file stream may not switch from one to the
// other without it.
void FlipByte(const std::string& path, off_t at) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(at);
  const char byte = static_cast<char>(file.get());
  file.seekp(at);
  file.put(static_cast<char>(byte ^ 0x10));
}

void CutAt(const std::string& path, off_t size) { fs::resize_file(path, static_cast<std::uintmax_t>(size)); }

// As a run killed before its end leaves its record: no closing record, no size.
void ForgetTheEnd(UndoTest& t, const std::string& log) {
  // Ends the log right behind the last done record, which takes the closing record away. Call this
  // before any shorter cut: on a log already cut below that point it would lengthen the file
  // again, filling it with zeros.
  CutAt(log, t.spans.back().end);
  fs::remove(fs::path(log).parent_path() / "size");
}

// An entry's pending record runs from begin to done and its done record from done to end, so the
// halfway points fall inside one record and never on a boundary.
off_t MiddleOfPending(const UndoTest& t, int i) { return (t.spans[i].begin + t.spans[i].done) / 2; }
off_t MiddleOfDone(const UndoTest& t, int i) { return (t.spans[i].done + t.spans[i].end) / 2; }

// What is lost decides the letter. Without its pending record an entry has no path and is known
// only by its old content's file, D. With the pending record intact but the done record unreadable
// the path is known, P. A damaged header makes the whole log unreadable, so six D.
const LogDamage kLogDamages[] = {
    {"a byte flipped in the header", [](UndoTest&, const std::string& log) { FlipByte(log, 3); }, "DDDDDDK"},
    {"a byte flipped in a pending record",
     [](UndoTest& t, const std::string& log) { FlipByte(log, MiddleOfPending(t, 2)); }, "rrDrrrK"},
    {"a byte flipped in a done record", [](UndoTest& t, const std::string& log) { FlipByte(log, MiddleOfDone(t, 3)); },
     "rrrPrrK"},
    {"a byte flipped in a record's length",
     [](UndoTest& t, const std::string& log) { FlipByte(log, t.spans[4].begin + 5); }, "rrrrDrK"},
    {"two records damaged far apart",
     [](UndoTest& t, const std::string& log) {
       // Two separate damages show that the reader finds its place again after each: entries 0, 2,
       // 3 and 5 are still restored.
       FlipByte(log, MiddleOfPending(t, 1));
       FlipByte(log, MiddleOfDone(t, 4));
     },
     "rDrrPrK"},
    {"the first record damaged",
     [](UndoTest& t, const std::string& log) { FlipByte(log, MiddleOfPending(t, 0)); }, "DrrrrrK"},
    {"the log cut in half", [](UndoTest& t, const std::string& log) { CutAt(log, MiddleOfPending(t, 3)); },
     "rrrDDDK"},
    {"the log cut after a done record", [](UndoTest& t, const std::string& log) { CutAt(log, t.spans[2].end); },
     "rrrDDDK"},
    {"the log cut between a pending record and its done record",
     [](UndoTest& t, const std::string& log) { CutAt(log, t.spans[3].done); }, "rrrPDDK"},
    {"the log of a killed run cut in half",
     [](UndoTest& t, const std::string& log) {
       // The run has no end, yet this is not just a torn tail: the old contents of entries 3 to 5
       // are in the record, so the log must once have gone further. Entry 2 keeps its pending
       // record and is named by path, the later three by their old contents.
       ForgetTheEnd(t, log);
       CutAt(log, MiddleOfDone(t, 2));
     },
     "rrPDDDK"},
    // The run wrote its size at its end, so the log lost its closing
    // record and whatever came before it: the last done record, too.
    {"the log of a run that wrote its size cut before its last done record",
     [](UndoTest& t, const std::string& log) { CutAt(log, t.spans[5].done); }, "rrrrrPK"},
    // The torn entry's pending record says what its save wrote: given back.
    {"a killed run's last record torn by the crash",
     [](UndoTest& t, const std::string& log) {
       // Here no later old content exists, so the torn record can be the last one the run wrote,
       // and the log is taken as complete up to there. No damage is reported and the record is
       // used up.
       ForgetTheEnd(t, log);
       CutAt(log, MiddleOfDone(t, 5));
     },
     "rrrrrr"},
    {"zeros after a killed run's last record, as a power loss leaves them",
     [](UndoTest& t, const std::string& log) {
       // The end is removed first so that the zeros follow directly on the last done record. They
       // contain no record and must be read as an unfinished tail, not as damage.
       ForgetTheEnd(t, log);
       std::ofstream(log, std::ios::app | std::ios::binary) << std::string(100, '\0');
     },
     "rrrrrr"},
};

// The undo's report and the tree as the expectation says them.
std::string ExpectedAfterDamage(const std::string& expected) {
  // Turns a story's letters into the exact text of UndoThenTree(). For "rrrPrrK" that is the
  // damaged-log line, three restored files, f3.txt as damaged, two more restored, "record kept",
  // and then the tree with f3.txt alone still new.
  std::string report, files;
  const bool damaged = expected.find_first_of("PD") != std::string::npos;
  if (damaged) report += "damaged log <state>/runs/1/entries\n";
  for (int i = 0; i < kDamagedRunFiles; ++i) {
    switch (expected[i]) {
      case 'r': report += FileName(i) + ": restored\n"; break;
      case 'P': report += FileName(i) + ": record damaged\n"; break;
      // With its path lost, an entry is named by where its old content lies. The file there
      // carries the entry's number, which equals the file's number because the files are saved in
      // order.
      case 'D': report += "<state>/runs/1/old/0/" + std::to_string(i) + ": record damaged\n"; break;
    }
  }
  if (expected.ends_with('K')) report += "record kept\n";
  for (int i = 0; i < kDamagedRunFiles; ++i)
    files += FileName(i) + ": " + (expected[i] == 'r' ? "old " : "new ") + std::to_string(i) + "\n";
  return report + files;
}

class UndoOfDamagedLog : public UndoTest, public ::testing::WithParamInterface<LogDamage> {};

TEST_P(UndoOfDamagedLog, NamesEveryEntryItCannotReadAndKeepsTheRecord) {
  // Even files are saved by rename and odd ones in place, so the damages fall on entries of both
  // kinds.
  std::vector<FileChange> changes;
  for (int i = 0; i < kDamagedRunFiles; ++i)
    changes.push_back({FileName(i), "old " + std::to_string(i), "new " + std::to_string(i),
                       i % 2 ? SaveWay::InPlace : SaveWay::ByRename});
  PrepareAndRecord(changes);
  GetParam().damage(*this, StatePath() + "/runs/1/entries");

  EXPECT_EQ(UndoThenTree(), ExpectedAfterDamage(GetParam().expected));
  // A record with damage in it stays until someone deals with it, even though the readable files
  // have been given back.
  EXPECT_EQ(UndoRecord::HasUndoableRun(), GetParam().expected.ends_with('K'));
}

INSTANTIATE_TEST_SUITE_P(Damages, UndoOfDamagedLog, ::testing::ValuesIn(kLogDamages),
                         testing_support::NameFromDescription());

// Damage after an entry whose save kept no old content cannot have hidden
// that entry's done record: the entry is a save that never happened, not a
// damaged one, and the undo says it has nothing to give back.
TEST_F(UndoTest, DamageAfterASaveThatKeptNoOldContentLeavesThatEntryPending) {
  std::vector<FileChange> changes;
  for (int i = 0; i < kDamagedRunFiles; ++i) changes.push_back({FileName(i), "old " + std::to_string(i), "new " + std::to_string(i)});
  PrepareAndRecord(changes);
  const std::string log = StatePath() + "/runs/1/entries";
  // Taking the old content away makes entry 4 look like a save that never got as far as keeping
  // it. Only then is its done record damaged, so its pending record and the missing copy are what
  // the undo has to judge by.
  fs::remove(StatePath() + "/runs/1/old/0/4");
  FlipByte(log, MiddleOfDone(*this, 4));
  // There is no damaged-log line. The entry counts as pending, which is why f4.txt comes behind
  // f5.txt, and it keeps its new content because there is nothing to restore it from.
  EXPECT_EQ(UndoThenTree(),
            "f0.txt: restored\nf1.txt: restored\nf2.txt: restored\nf3.txt: restored\nf5.txt: restored\n"
            "f4.txt: cannot read (ﾌｧｲﾙ <state>/runs/1/old/0/4 は開けません)\nrecord kept\n"
            "f0.txt: old 0\nf1.txt: old 1\nf2.txt: old 2\nf3.txt: old 3\nf4.txt: new 4\nf5.txt: old 5\n");
}

TEST_F(UndoTest, ADamagedNewestRunIsReportedAndNoOlderRunUndoneInItsPlace) {
  std::vector<FileChange> first;
  for (int i = 0; i < 6; ++i) first.push_back({FileName(i), "old", "first"});
  PrepareAndRecord(first);
  RecordRun({{"f0.txt", "first", "second"}});
  // Byte 2 lies in the header, so no entry of the second run can be read; its single old content
  // is what the report can still name.
  FlipByte(StatePath() + "/runs/2/entries", 2);
  // Hides the fixture's folder of the same name: from here on tree is a snapshot of the listing,
  // not the scratch folder.
  const std::string tree = TreeText();

  const std::string report =
      "damaged log <state>/runs/2/entries\n<state>/runs/2/old/0/0: record damaged\nrecord kept\n";
  // The first run is intact and could be undone, but f0.txt now holds the second run's content.
  // Falling back to the older record would undo out of order, so the report names the newest run
  // and stops there.
  EXPECT_EQ(Undo(), report);
  EXPECT_EQ(TreeText(), tree);
  EXPECT_EQ(Undo(), report) << "the damaged run stays in the way until it is dealt with";
  EXPECT_EQ(TreeText(), tree);
}

TEST_F(UndoTest, ARunCutOffBeforeItsLogWasBegunIsPassedOverSilently) {
  tree.Write("a.txt", "old");
  RecordRun({{"a.txt", "old", "new"}});
  // A later run killed while it wrote its log's header.
  fs::create_directories(StatePath() + "/runs/2/old");
  // Four bytes of the eight-byte header, and no old content beside it. No file can have been
  // rewritten under this record, so the undo goes on to the run before it without a word.
  std::ofstream(StatePath() + "/runs/2/entries") << "numu";
  EXPECT_EQ(Undo(), "a.txt: restored\n");
}

TEST_F(UndoTest, AFileChangedAfterTheCheckIsNotOverwritten) {
  tree.Write("a.txt", "old");
  RecordRun({{"a.txt", "old", "new"}});
  undo::UndoHooks hooks = Hooks();
  // Another program writes the file between the undo's check and its save.
  hooks.restore = [&](const files::Folder& folder, const std::string& name, const std::string& displayPath,
                      const files::FileIdentity& checked, std::string_view oldContent,
                      files::SaveWitness* witness) {
    // The undo has already compared the file with the record by the time the hook is called. The
    // identity it passes on describes the file as checked, and the safe save must refuse once the
    // file no longer fits it.
    tree.Write("a.txt", "edited");
    undo::RestoreBySafeSave(folder, name, displayPath, checked, oldContent, witness);
  };
  const undo::UndoOutcome outcome = undo::UndoLastRun(hooks);
  ASSERT_EQ(outcome.files.size(), 1u);
  // The result is a failed restore and not "changed since", because the comparison had already
  // passed. A failed restore also keeps the record, so the user can try again.
  EXPECT_EQ(outcome.files[0].result, undo::UndoResult::RestoreFailed);
  EXPECT_EQ(outcome.files[0].message, base::CannotCreateMessage(tree / "a.txt"));
  EXPECT_EQ(tree.Read("a.txt"), "edited");
  EXPECT_TRUE(UndoRecord::HasUndoableRun());
}

TEST_F(UndoTest, KeepsTheLastTenRuns) {
  // Makes files f0.txt to f10.txt, one per run. The eleventh run pushes out the first, so ten
  // undos succeed, the next finds nothing, and f0.txt stays as the run left it.
  RecordRunsOfOneFileEach(11);
  std::string story;
  for (int i = 0; i < 11; ++i) story += Undo();
  EXPECT_EQ(story,
            "f10.txt: restored\nf9.txt: restored\nf8.txt: restored\nf7.txt: restored\nf6.txt: restored\n"
            "f5.txt: restored\nf4.txt: restored\nf3.txt: restored\nf2.txt: restored\nf1.txt: restored\n"
            "nothing to undo\n");
  EXPECT_EQ(tree.Read("f0.txt"), "new");
}

TEST_F(UndoTest, ARunPastTheSizeLimitIsKeptWholeAndTheOlderOnesDropped) {
  tree.Write("small.txt", "old");
  RecordRun({{"small.txt", "old", "new"}});
  RecordRun({{"small.txt", "new", "newer"}});
  // A sparse file: a gigabyte and a byte of size, no room on disk.
  tree.Write("big.bin", "");
  fs::resize_file(tree / "big.bin", (std::uintmax_t{1} << 30) + 1);
  {
    UndoRecord record;
    // The old size given here, one byte over 2^30, is what puts the run past the limit. The old
    // checksum is passed as 0; it plays no part, because the edit further down stops the undo
    // before it needs the old content.
    undo::UndoSlot slot = record.BeginFile(LocationOf("big.bin"), (off_t{1} << 30) + 1, 0, 9, base::ChecksumOf("small now"));
    tree.Write("big.tmp", "small now");
    const int folder = ::open(tree.Path().c_str(), O_RDONLY | O_DIRECTORY);
    // Exchanges the two names in one step: big.bin now holds the small new content, and big.tmp is
    // the sparse old file, which the slot is then given by that name.
    ASSERT_EQ(::renameat2(folder, "big.tmp", folder, "big.bin", RENAME_EXCHANGE), 0);
    ASSERT_TRUE(slot.KeepOldFile(folder, "big.tmp"));
    ::close(folder);
    record.Commit(slot, 9, base::ChecksumOf("small now"));
    record.EndRun();
  }
  EXPECT_TRUE(UndoRecord::HasUndoableRun());
  // Edited, so the undo has no reason to read the gigabyte back.
  tree.Write("big.bin", "edited");
  std::string story = Undo();
  story += Undo();
  // The big run was kept although it alone is over the limit, and the two small ones were dropped
  // to make room. That is why the second undo finds nothing and small.txt stays "newer".
  EXPECT_EQ(story, "big.bin: changed since\nnothing to undo\n");
  EXPECT_EQ(tree.Read("small.txt"), "newer");
}

TEST_F(UndoTest, ARunOfManyFilesComesBackWholeAcrossItsGroupsOfOldContents) {
  std::vector<FileChange> changes;
  // Old contents lie in numbered folders below old/, where the small runs of the other tests only
  // ever use folder 0. Both ways of saving alternate so that each has entries spread over the
  // whole run.
  for (int i = 0; i < 300; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    changes.push_back({name, "old " + std::to_string(i), "new", i % 2 ? SaveWay::InPlace : SaveWay::ByRename});
  }
  PrepareAndRecord(changes);
  const std::string story = Undo();
  std::size_t restored = 0;
  // The number of restored lines is counted instead of comparing the long report; the loop below
  // then checks that each file got its own content back and not a neighbour's.
  for (std::size_t at = story.find(": restored\n"); at != std::string::npos; at = story.find(": restored\n", at + 1))
    ++restored;
  EXPECT_EQ(restored, changes.size());
  for (int i = 0; i < 300; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    EXPECT_EQ(tree.Read(name), "old " + std::to_string(i)) << name;
  }
}

TEST_F(UndoTest, ARunRecordedWithAllOldContentsInOneFolderIsStillUndone) {
  PrepareAndRecord({{"a.txt", "old a", "new a"}, {"b/c.txt", "old c", "new c", SaveWay::InPlace}});
  // As earlier versions kept it: old/<n>, and the log's first header.
  const std::string run = StatePath() + "/runs/1";
  // Goes through a temporary name because old/0 is still the folder when the file "0" is to take
  // that place. The folder can only be removed once it is empty, so both files must leave it
  // first.
  for (const char* n : {"0", "1"}) fs::rename(run + "/old/0/" + n, run + "/old/" + n + ".moved");
  fs::remove(run + "/old/0");
  for (const char* n : {"0", "1"}) fs::rename(run + "/old/" + n + ".moved", run + "/old/" + n);
  // Their records had no marker.
  const std::string log = ReplaceAll(ReplaceAll(ReadFile(run + "/entries"), "\xA7NuR", ""), "numundo3", "numundo1");
  // Rewrites the log with the older header and without the marker in front of each record. The
  // file gets shorter, so it has to be truncated and not just overwritten.
  std::ofstream(run + "/entries", std::ios::trunc | std::ios::binary) << log;
  EXPECT_EQ(UndoThenTree(), "a.txt: restored\nb/c.txt: restored\na.txt: old a\nb/c.txt: old c\n");
}

// A log as builds before this one wrote it, spelled out byte by byte: the
// reader must go on reading the logs users already have.
TEST(UndoLogFormat, ALogWrittenByAnEarlierBuildReadsAsItDid) {
  // Eight bytes, lowest first, whatever the machine's own order: 0x1234 becomes 34 12 and six zero
  // bytes.
  const auto number = [](std::uint64_t value) {
    std::string bytes;
    for (int i = 0; i < 8; ++i) bytes += static_cast<char>(value >> (8 * i));
    return bytes;
  };
  // Strings are stored as their length in bytes and then the bytes, with no terminator, so names
  // may contain line breaks or odd bytes.
  const auto text = [&](const std::string& bytes) { return number(bytes.size()) + bytes; };
  const auto record = [&](const std::string& payload) {
    // The marker, the payload's length, its checksum, then the payload. The checksum covers the
    // payload alone.
    return "\xA7NuR" + number(payload.size()) + number(base::ChecksumOf(payload)) + payload;
  };
  // Kind 1 is a pending record. In order: the entry's number, the root's path, device and inode,
  // the count of folders below it with name, device and inode for each, the file's name, the
  // display path, and size and checksum of the old and then the new content.
  const std::string pending = number(1) + number(0) + text("/home/u/tree/") + number(0x801) + number(77) + number(1) +
                              text("b") + number(0x801) + number(78) + text("c.txt") + text("/home/u/tree/b/c.txt") +
                              number(5) + number(0x1234) + number(6) + number(0x5678);
  // Kind 2, done, repeats the entry's number with the size and checksum actually written; kind 3
  // closes the log with the number of entries, here 1.
  const std::string log = "numundo3" + record(pending) + record(number(2) + number(0) + number(6) + number(0x5678)) +
                          record(number(3) + number(1));
  const std::optional<undo::LogContents> read = undo::ReadLog(log);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->ended);
  // The done record has settled entry 0, so it moves from the pending list to the finished one and
  // must not appear in both.
  EXPECT_TRUE(read->pending.empty());
  EXPECT_TRUE(read->damaged.empty());
  ASSERT_EQ(read->done.size(), 1u);
  const undo::RecordedFile& file = read->done.front();
  const undo::FileLocation& where = file.location;
  EXPECT_EQ(where.root, "/home/u/tree/");
  EXPECT_EQ(where.rootDevice, 0x801u);
  EXPECT_EQ(where.rootInode, 77u);
  ASSERT_EQ(where.folders.size(), 1u);
  EXPECT_EQ(where.folders[0].name, "b");
  EXPECT_EQ(where.folders[0].inode, 78u);
  EXPECT_EQ(where.name, "c.txt");
  EXPECT_EQ(where.displayPath, "/home/u/tree/b/c.txt");
  EXPECT_EQ(file.oldSize, 5);
  EXPECT_EQ(file.oldChecksum, 0x1234u);
  EXPECT_EQ(file.newSize, 6);
  EXPECT_EQ(file.newChecksum, 0x5678u);
  // And this build writes the same bytes.
  EXPECT_EQ(undo::LogHeader() + undo::PendingRecord(0, where, 5, 0x1234, 6, 0x5678) + undo::DoneRecord(0, 6, 0x5678) +
                undo::EndRecord(1),
            log);
}

TEST_F(UndoTest, RunsPushedOutOfTheLimitsGoOnceTheNewRunHasAFileDone) {
  RecordRunsOfOneFileEach(10);
  const auto runs = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(StatePath() + "/runs")) names.insert(entry.path().filename());
    return names;
  };
  ASSERT_EQ(runs().size(), 10u);
  tree.Write("g.txt", "old");
  {
    UndoRecord record;
    // The slot stays open while the same file gets a second entry below. This first entry holds no
    // old content and is passed over later, so the undo reports g.txt once.
    undo::UndoSlot pending = record.BeginFile(LocationOf("g.txt"), 3, base::ChecksumOf("old"), 3, base::ChecksumOf("new"));
    EXPECT_EQ(runs().count("1"), 1u) << "nothing is dropped for a run that may yet record nothing";
    RecordSave(record, {"g.txt", "old", "new"});
    EXPECT_EQ(runs().count("1"), 0u) << "the eleventh run pushes the first out while it goes on";
    EXPECT_EQ(runs().size(), 10u);
    record.EndRun();
  }
  // Dropped runs are moved to the trash and removed from there in the background. Without waiting
  // for the sweeper the next check could look too early.
  undo::RecordSweeper::Instance().Drain();
  EXPECT_TRUE(fs::is_empty(StatePath() + "/trash"));
  EXPECT_EQ(Undo(), "g.txt: restored\n");
}

TEST_F(UndoTest, WhatAnEarlierProgramLeftInTheTrashIsRemoved) {
  tree.Write("a.txt", "old");
  RecordRun({{"a.txt", "old", "new"}});
  undo::RecordSweeper::Instance().Drain();  // the run's sweep would meet the folders half made
  // Placed by hand the way a program that ended before its sweep would leave it. Merely opening a
  // record below, without saving anything, must be enough to have it removed.
  const std::string left = StatePath() + "/trash/7.123.0";
  fs::create_directories(left + "/old/0");
  std::ofstream(left + "/old/0/0") << "old content";
  { UndoRecord record; }
  undo::RecordSweeper::Instance().Drain();
  EXPECT_TRUE(fs::is_empty(StatePath() + "/trash"));
  EXPECT_EQ(Undo(), "a.txt: restored\n");
}

// For a forked child of root.
bool BecomeSomeoneElse() {
  // The user id has to go last: once it is given up the process may no longer change its groups.
  // Real, effective and saved ids are all set, so there is no way back, and only a child process
  // may call this.
  return ::setgroups(0, nullptr) == 0 && ::setresgid(kSomeoneElse, kSomeoneElse, kSomeoneElse) == 0 &&
         ::setresuid(kSomeoneElse, kSomeoneElse, kSomeoneElse) == 0;
}

// A run's size file as a crash, a full disk or another program may leave it.
struct DamagedSize {
  const char* name;
  std::function<void(const std::string& path)> damage;
};

// The first number has 23 digits, more than 64 bits can hold. The last two rows put something
// other than a regular file in the place; an ordinary open for reading of a FIFO waits for a
// writer, so code that did so would hang the test instead of failing it.
const DamagedSize kDamagedSizes[] = {
    {"PastTheLargestNumber", [](const std::string& path) { std::ofstream(path) << "99999999999999999999999"; }},
    {"Empty", [](const std::string& path) { std::ofstream(path, std::ios::trunc); }},
    {"NotANumber", [](const std::string& path) { std::ofstream(path) << "12 bytes"; }},
    {"AFolder", [](const std::string& path) { fs::remove(path), fs::create_directory(path); }},
    {"AFifoNobodyWrites", [](const std::string& path) { fs::remove(path), ::mkfifo(path.c_str(), 0600); }},
};

void PrintTo(const DamagedSize& size, std::ostream* out) { *out << size.name; }

class UndoWithDamagedSize : public UndoTest, public ::testing::WithParamInterface<DamagedSize> {};

TEST_P(UndoWithDamagedSize, TheRunIsMeasuredByItsFilesAndTheRecordGoesOn) {
  RecordRunsOfOneFileEach(2);
  // Damaged after the runs are complete and before the next one, because older runs are measured
  // against the size limit when a new one is recorded.
  GetParam().damage(StatePath() + "/runs/1/size");
  tree.Write("g.txt", "old");
  try {
    RecordRun({{"g.txt", "old", "new"}});
  } catch (const std::exception& error) {
    FAIL() << "recording beside a damaged size file failed: " << error.what();
  }
  std::set<std::string> runs;
  for (const auto& entry : fs::directory_iterator(StatePath() + "/runs")) runs.insert(entry.path().filename());
  // A size that cannot be read must not count as a huge one, or the first run would be dropped
  // here. The three undos below show that its old content is still usable.
  EXPECT_EQ(runs, (std::set<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Undo(), "g.txt: restored\n");
  EXPECT_EQ(Undo(), "f1.txt: restored\n");
  EXPECT_EQ(Undo(), "f0.txt: restored\n");
}

INSTANTIATE_TEST_SUITE_P(Damages, UndoWithDamagedSize, ::testing::ValuesIn(kDamagedSizes),
                         testing_support::NameFromDescription());

// A trash as an interrupted program or the user may leave it: a link to a
// folder outside, a FIFO, a folder the sweeper may not empty (root's, the
// sweeper another user's), an ordinary dropped run.
TEST(RecordSweeperTrash, WhatCannotGoStaysAndNothingOutsideIsTouched) {
  if (::geteuid() != 0) GTEST_SKIP() << "a folder the sweeper may not empty needs root";
  ScratchDir scratch;
  scratch.Write("outside/kept.txt", "kept");
  scratch.Write("trash/1.1.0/old/0/0", "old");
  scratch.Write("trash/2.1.0/old/0/0", "root's");
  ASSERT_EQ(::symlink((scratch / "outside").c_str(), (scratch / "trash/3.1.0").c_str()), 0);
  ASSERT_EQ(::mkfifo((scratch / "trash/4.1.0").c_str(), 0600), 0);
  // Changes the owner of the links themselves and not of what they lead to. 2.1.0 is missing from
  // the list on purpose: it stays root's, so the sweeper may not take anything out of it, although
  // the trash around it is its own.
  for (const char* mine : {"trash", "trash/1.1.0", "trash/1.1.0/old", "trash/1.1.0/old/0", "trash/1.1.0/old/0/0",
                           "trash/3.1.0", "trash/4.1.0"})
    ASSERT_EQ(::lchown((scratch / mine).c_str(), kSomeoneElse, kSomeoneElse), 0);
  const int trash = ::open((scratch / "trash").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(trash, 0);
  // Runs in a child because the change of user cannot be reversed; the test itself goes on as root
  // and can still inspect and clean up the folder. The outcome comes back as text.
  const std::string text = TextFromChild([&] {
    if (!BecomeSomeoneElse()) return std::string("cannot become another user");
    undo::RecordSweeper sweeper;
    sweeper.Sweep(trash);
    sweeper.Drain();
    // The folder that could not be removed is met again here. The first failure must not have
    // ended the sweeper or left the wait hanging.
    sweeper.Sweep(trash);  // and again: it goes on working
    sweeper.Drain();
    return std::string("drained");
  });
  ::close(trash);
  EXPECT_EQ(text, "drained");
  std::set<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(scratch / "trash"))
    left.insert(fs::relative(entry.path(), scratch / "trash"));
  // The link and the FIFO are removed as names, without the link being followed or the FIFO opened
  // for a wait. What remains is root's folder, complete down to its file.
  EXPECT_EQ(left, (std::set<std::string>{"2.1.0", "2.1.0/old", "2.1.0/old/0", "2.1.0/old/0/0"}));
  EXPECT_EQ(scratch.Read("outside/kept.txt"), "kept");
}

// Under a limit on processes no thread can be started: the trash waits for
// the next time, and neither the sweep nor the wait for it fails.
TEST(RecordSweeperTrash, NoThreadToBeHadLeavesTheTrashForLater) {
  ScratchDir scratch;
  scratch.Write("trash/1.1.0/old/0/0", "old");
  const int trash = ::open((scratch / "trash").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(trash, 0);
  const std::string text = TextFromChild([&] {
    // Root is not held to the limit: the child becomes another user first.
    if (::geteuid() == 0 && !BecomeSomeoneElse()) return std::string("cannot become another user");
    // Both limits are 0, so for an ordinary user any new thread is refused with an error. The
    // sweeper has to take that without letting the exception out.
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) return std::string("cannot limit processes");
    try {
      undo::RecordSweeper sweeper;
      sweeper.Sweep(trash);
      sweeper.Drain();
      return std::string("swept");
    } catch (const std::exception& error) {
      return std::string("threw: ") + error.what();
    }
  });
  ::close(trash);
  EXPECT_EQ(text, "swept");
  // No thread means no sweep, not a sweep done by the caller: the dropped run is still there in
  // full.
  EXPECT_EQ(scratch.Read("trash/1.1.0/old/0/0"), "old");
}

TEST_F(UndoTest, AnotherHolderOfTheLockKeepsARunOrUndoOut) {
  tree.Write("a.txt", "old");
  RecordRun({{"a.txt", "old", "new"}});
  // The child writes one byte into ready once it holds the lock, and the parent lets it go by
  // closing its end of release. For that each side must close the ends it does not use, or a read
  // would never see the end of the pipe.
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  undo::RecordSweeper::Instance().Drain();  // no lock held across the fork
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // another instance of the program
    ::close(ready[0]);
    ::close(release[1]);
    // The record lives until the read below returns, which happens when the parent closes release.
    // Exceptions are caught here so that the child cannot run on into the rest of the test
    // program; it leaves by _exit, without the parent's cleanup.
    try {
      UndoRecord held;
      (void)!::write(ready[1], "!", 1);
      char byte;
      (void)!::read(release[0], &byte, 1);
    } catch (...) {
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char byte = 0;
  // If the child failed to open the record it ends without writing, its end of the pipe closes,
  // and this read returns 0 instead of waiting for ever.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the other instance could not take the lock";

  // Says so, instead of blaming the folder.
  const std::string expected = base::RecordInUseMessage();
  std::string messages;
  try {
    UndoRecord second;
  } catch (const base::Failure& failure) {
    messages += std::string(failure.what()) + "\n";
  }
  try {
    undo::UndoLastRun(Hooks());
  } catch (const base::Failure& failure) {
    messages += std::string(failure.what()) + "\n";
  }
  // Read while the child still holds the lock; the comparison comes only after the child is gone,
  // so that a failed check cannot leave it waiting.
  const std::string whileHeld = tree.Read("a.txt");

  ::close(release[1]);
  testing_support::WaitForChild(child, "the process that held the record");
  ::close(ready[0]);
  EXPECT_EQ(messages, expected + "\n" + expected + "\n");
  EXPECT_EQ(whileHeld, "new") << "nothing is written while another instance holds the record";
  EXPECT_EQ(Undo(), "a.txt: restored\n") << "the lock ends with its holder";
}

TEST_F(UndoTest, TwoRecordsInOneProcessExcludeEachOther) {
  UndoRecord first;
  // A lock that belongs to the process, such as a POSIX record lock, would be granted a second
  // time here, so the exclusion must not depend on the two holders being different processes.
  EXPECT_THROW(UndoRecord second, base::Failure);
}

TEST_F(UndoTest, OldFileOnAnotherFileSystemIsRefusedSoTheCallerCopies) {
  struct stat shm, here;
  // The test needs two file systems. Where /dev/shm is missing or shares a device with the scratch
  // folder, keeping the old file could succeed and the refusal would not be seen.
  if (::stat("/dev/shm", &shm) != 0 || ::stat(tree.Path().c_str(), &here) != 0 || shm.st_dev == here.st_dev)
    GTEST_SKIP() << "needs /dev/shm on a file system of its own";
  tree.Write("a.txt", "new");
  char otherPath[] = "/dev/shm/numoria-undo-XXXXXX";
  const int other = ::mkstemp(otherPath);
  ASSERT_GE(other, 0);
  // Leaves the descriptor's position at the end of the file. The copy below still has to get the
  // three bytes, so it may not rely on where the descriptor stands.
  ASSERT_EQ(::write(other, "old", 3), 3);
  const std::string otherName = fs::path(otherPath).filename();
  const int shmFolder = ::open("/dev/shm", O_RDONLY | O_DIRECTORY);
  {
    UndoRecord record;
    undo::UndoSlot slot =
        record.BeginFile(LocationOf("a.txt"), 3, base::ChecksumOf("old"), 3, base::ChecksumOf("new"));
    // A file cannot be renamed or linked across file systems, so the slot answers false and holds
    // nothing. That is not a failure: the caller is expected to copy through the open descriptor
    // next, and the entry is then as good as any other.
    EXPECT_FALSE(slot.KeepOldFile(shmFolder, otherName));
    EXPECT_FALSE(slot.Holds());
    slot.CopyOldContent(other, 3);
    EXPECT_TRUE(slot.Holds());
    record.Commit(slot, 3, base::ChecksumOf("new"));
  }
  ::close(shmFolder);
  ::close(other);
  ::unlink(otherPath);
  EXPECT_EQ(UndoThenTree(), "a.txt: restored\na.txt: old\n");
}

TEST_F(UndoTest, AFullDiskStopsTheSaveAndLeavesNothingRestorable) {
  const std::string old(64 * 1024, 'o');
  tree.Write("a.txt", old);
  const int fd = ::open((tree / "a.txt").c_str(), O_RDONLY);
  std::string message;
  {
    UndoRecord record;
    undo::UndoSlot slot =
        record.BeginFile(LocationOf("a.txt"), static_cast<off_t>(old.size()), base::ChecksumOf(old), 3,
                         base::ChecksumOf("new"));
    // A file-size limit runs out as a full disk would.
    rlimit saved;
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered; an ordinary process could not raise the hard one again. At
    // 4096 bytes the 64 KiB copy is stopped part way. The write returns an error only if SIGXFSZ
    // is not left at its default, which ends the process.
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    try {
      slot.CopyOldContent(fd, static_cast<off_t>(old.size()));
    } catch (const base::Failure& failure) {
      message = failure.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // After the failure the slot must hold nothing and the partial copy must be gone. Even the
    // Commit below must then not turn the entry into one that could be undone.
    EXPECT_FALSE(slot.Holds());
    EXPECT_TRUE(fs::is_empty(StatePath() + "/runs/1/old/0")) << "no part of the copy stays";
    record.Commit(slot, 3, base::ChecksumOf("new"));
  }
  ::close(fd);
  EXPECT_EQ(message, base::CannotCreateMessage(StatePath()));
  EXPECT_FALSE(UndoRecord::HasUndoableRun());
}

// ---- Where the record lives ----

enum class Owner { User, SomeoneElse };

// A symbolic link planted below the scratch folder, pointing at a path
// below it.
struct PlantedLink {
  // Both paths are taken below the scratch folder and the link is made with the absolute target.
  // The target is created as a folder if need be.
  std::string at, target;
  Owner owner = Owner::User;
};

struct StatePlace {
  const char* name;
  bool needsRoot;
  // Paths below the scratch folder but for those beginning "relative/";
  // "" for unset.
  std::string xdg, home, account;
  // These are chowned after the links have been planted, and compared before and after: the
  // program must write nothing into them.
  std::vector<std::string> ownedByOthers;  // folders made and given to another user
  std::vector<PlantedLink> links;
  std::vector<std::string> elsewhere;  // folders (0755) that only links lead to
  std::string expected;                // the state folder
  bool fails = false;                  // with a failure naming it instead
};

// The candidates are XDG_STATE_HOME, then the home's .local/state, then the account's. One that
// belongs to another user, or is reached through another user's link, is passed over for the
// account's; one that is the user's own but cannot be used fails outright, without trying the
// next. For "other/deep/xdg" only "other" exists, so its owner decides.
const StatePlace kStatePlaces[] = {
    {"XDG_STATE_HOME when it is set", false, "xdg", "home", "account", {}, {}, {}, "xdg/numoria"},
    {"the home's .local/state otherwise", false, "", "home", "account", {}, {}, {}, "home/.local/state/numoria"},
    {"a relative XDG_STATE_HOME is ignored", false, "relative/xdg", "home", "account", {}, {}, {},
     "home/.local/state/numoria"},
    {"a file in the way fails naming the folder", false, "file", "home", "account", {}, {}, {}, "file/numoria",
     true},
    {"XDG_STATE_HOME of someone else", true, "xdg", "home", "account", {"xdg"}, {}, {},
     "account/.local/state/numoria"},
    {"the nearest existing folder on the way of someone else", true, "other/deep/xdg", "home", "account",
     {"other"}, {}, {}, "account/.local/state/numoria"},
    {"a HOME kept from another user by sudo", true, "", "home", "account", {"home"}, {}, {},
     "account/.local/state/numoria"},
    {"an account home of someone else fails", true, "", "home", "account", {"home", "account"}, {}, {},
     "account/.local/state/numoria", true},
    // Links.
    {"a link where the state folder should be fails naming it", false, "xdg", "home", "account", {},
     {{"xdg/numoria", "etc"}}, {"etc"}, "xdg/numoria", true},
    {"a link of the user's or root's on the way is followed", false, "sys/xdg", "home", "account", {},
     {{"sys", "srv"}}, {}, "sys/xdg/numoria"},
    {"a link on the way to someone else's folder", true, "sys/xdg", "home", "account", {"theirs"},
     {{"sys", "theirs"}}, {}, "account/.local/state/numoria"},
    {"XDG_STATE_HOME another user's link", true, "xdg", "home", "account", {},
     {{"xdg", "etc", Owner::SomeoneElse}}, {"etc"}, "account/.local/state/numoria"},
    {"a HOME kept by sudo whose state folder is its owner's link", true, "", "home", "account", {"home"},
     {{"home/.local/state/numoria", "etc", Owner::SomeoneElse}}, {"etc"}, "account/.local/state/numoria"},
};

// Everything below path (not followed) with its mode and owner, path's own
// first.
std::string Shape(const std::string& path) {
  const auto line = [](const fs::path& entry, const std::string& name) {
    // Zeroed, so a path that cannot be examined gives a line of zeros and not leftover memory. The
    // mode includes the file type, so a folder turned into a link shows as well.
    struct stat st{};
    ::lstat(entry.c_str(), &st);
    return name + " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + "\n";
  };
  std::string shape = line(path, ".");
  // With an error code the walk ends quietly where a folder cannot be read, and a path that is
  // missing yields just its own line. Contents and times are not part of the shape.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    shape += line(it->path(), fs::relative(it->path(), path).string());
  return shape;
}

void PrintTo(const StatePlace& place, std::ostream* out) { *out << place.name; }

class StateFolderPlace : public ::testing::TestWithParam<StatePlace> {};

TEST_P(StateFolderPlace, IsTheUsersOwnAndClosedToOthers) {
  const StatePlace& place = GetParam();
  if (place.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  ScratchDir scratch;
  scratch.Write("file", "not a folder");
  // Given mode 0755 so that closing the folder through a link, as the program does with its own
  // state folder, would show as a change to 0700.
  for (const std::string& folder : place.elsewhere) {
    scratch.MakeDir(folder);
    ASSERT_EQ(::chmod((scratch / folder).c_str(), 0755), 0);
  }
  for (const PlantedLink& link : place.links) {
    scratch.MakeDir(fs::path(link.at).parent_path());
    scratch.MakeDir(link.target);
    ASSERT_EQ(::symlink((scratch / link.target).c_str(), (scratch / link.at).c_str()), 0);
    if (link.owner == Owner::SomeoneElse) {
      ASSERT_EQ(::lchown((scratch / link.at).c_str(), kSomeoneElse, kSomeoneElse), 0);
    }
  }
  for (const std::string& folder : place.ownedByOthers) {
    scratch.MakeDir(folder);
    ASSERT_EQ(::chown((scratch / folder).c_str(), kSomeoneElse, kSomeoneElse), 0);
  }
  std::map<std::string, std::string> untouched;
  // Taken once the whole setting is in place and before the program looks at it, so the later
  // comparison shows only what the program did.
  for (const auto& folders : {place.ownedByOthers, place.elsewhere})
    for (const std::string& folder : folders) untouched[folder] = Shape(scratch / folder);
  const auto below = [&](const std::string& path) {
    // An empty string must stay empty to mean an unset variable, and a relative path must stay
    // relative, or those rows would test something else.
    return path.empty() || path.starts_with("relative/") ? path : scratch / path;
  };
  // Takes the scratch folder's own path out of results and messages, which makes them comparable
  // with the table whatever the folder is called in this run.
  const auto relative = [&](const std::string& text) { return ReplaceAll(text, scratch.Path(), ""); };
  undo::StateSources sources;
  sources.xdgStateHome = below(place.xdg);
  sources.home = below(place.home);
  sources.accountHome = below(place.account);
  sources.user = ::geteuid();

  std::string got;
  try {
    got = relative(undo::StateFolder(sources));
    struct stat st;
    ASSERT_EQ(::stat((scratch / got).c_str(), &st), 0);
    // Checks all permission bits, the set-id and sticky ones included: access for the owner and
    // nobody else.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
  } catch (const base::Failure& failure) {
    got = relative(failure.what());
  }
  // A path and a failure message both end up in the same variable, so a folder returned where a
  // failure was expected, or the reverse, shows in full.
  EXPECT_EQ(got, place.fails ? base::CannotCreateMessage(place.expected) : place.expected);
  for (const auto& [folder, shape] : untouched)
    EXPECT_EQ(Shape(scratch / folder), shape) << "nothing is written into " << folder << " or changed there";
}

INSTANTIATE_TEST_SUITE_P(Places, StateFolderPlace, ::testing::ValuesIn(kStatePlaces),
                         testing_support::NameFromDescription());

// The folder is already there, open to others, as it might be from another program. Returning it
// is not enough; its mode must be tightened from 0755 to 0700.
TEST(StateFolderMode, AnExistingFolderIsClosedToOthers) {
  ScratchDir scratch;
  scratch.MakeDir("xdg/numoria");
  ::chmod((scratch / "xdg/numoria").c_str(), 0755);
  undo::StateSources sources;
  sources.xdgStateHome = scratch / "xdg";
  sources.user = ::geteuid();
  EXPECT_EQ(undo::StateFolder(sources), scratch / "xdg/numoria");
  struct stat st;
  ::stat((scratch / "xdg/numoria").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST(StateFolderLink, ARecordThroughALinkIsRefusedBeforeAnythingIsWritten) {
  ScratchDir scratch;
  scratch.MakeDir("mine");
  ASSERT_EQ(::chmod((scratch / "mine").c_str(), 0755), 0);
  ASSERT_EQ(::symlink((scratch / "mine").c_str(), (scratch / "link").c_str()), 0);
  const std::string before = Shape(scratch / "mine");
  try {
    // The folder is given directly here, so the choice among the state places is not involved: the
    // record itself has to refuse a link, even one of the user's own.
    UndoRecord record(scratch / "link");
    ADD_FAILURE() << "opened a record through a link";
  } catch (const base::Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), base::CannotCreateMessage(scratch / "link"));
    // The failure carries two texts: the short message for the user, checked above, and a
    // diagnostic line that adds the reason behind it.
    EXPECT_EQ(base::DiagnosticLine(failure), "numoria: " + base::CannotCreateMessage(scratch / "link") +
                                                     ": not a folder that could be made, or reached without a link");
  }
  // The shape includes the mode, so the 0755 set above proves that the target was not even closed
  // to others before the refusal.
  EXPECT_EQ(Shape(scratch / "mine"), before);
  // Asking whether there is something to undo answers no for such a place and does not throw.
  EXPECT_FALSE(UndoRecord::HasUndoableRun(scratch / "link"));
}

TEST(StateFolderOwner, ARecordInSomeoneElsesFolderIsRefusedUntouched) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  ScratchDir scratch;
  scratch.MakeDir("theirs");
  ASSERT_EQ(::chown((scratch / "theirs").c_str(), kSomeoneElse, kSomeoneElse), 0);
  try {
    UndoRecord record(scratch / "theirs");
    ADD_FAILURE() << "opened a record in someone else's folder";
  } catch (const base::Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), base::CannotCreateMessage(scratch / "theirs"));
    // The reason differs from that for a link, so the two refusals can be told apart in the
    // diagnostics although the short message has the same form.
    EXPECT_EQ(base::DiagnosticLine(failure), "numoria: " + base::CannotCreateMessage(scratch / "theirs") +
                                                     ": it, or a folder on the way, belongs to someone else");
  }
  // The test runs as root, who could write here without hindrance, so the folder stays empty only
  // because ownership is checked before anything is created.
  EXPECT_TRUE(fs::is_empty(scratch / "theirs"));
}

}  // namespace
