// A run over a tree whose files are in different encodings: each file is
// searched and written back in its own, every other byte as it was; with
// the option off, every file is read in the system's code page.

#include "run/Commands.h"
#include "tests/CodePageScope.h"
#include "tests/FormFixture.h"
#include "tests/StoryHost.h"
#include "text/FileEncoding.h"
#include "text/TextCodec.h"
#include "widgets/Memo.h"
#include "widgets/MemoView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>

#include <map>

using namespace text;
using testing_support::InEncoding;
using testing_support::CodePageCase;
using testing_support::CodePageScope;
using testing_support::ScratchDir;
using testing_support::StoryHost;
using testing_support::StateHomeScope;

namespace {

// UTF-8 text as the system's code page holds it (what the user types).
std::string Typed(const std::string& utf8) { return *Transcode(utf8, CodePage::Utf8, SystemCodePage()); }

// The tests count on these six entries, each holding kBefore: a new one changes the totals of 6
// and 18 expected below.
const std::map<std::string, FileEncoding> kMixedTree = {
    {"utf8.txt", FileEncoding::Utf8},       {"bom.txt", FileEncoding::Utf8Bom},
    {"utf16le.txt", FileEncoding::Utf16Le}, {"utf16be.txt", FileEncoding::Utf16Be},
    {"sjis.txt", FileEncoding::ShiftJis},   {"euc.txt", FileEncoding::EucJp},
};

// LF line breaks, so that the files also show that their style is kept.
const std::string kBefore = "ソ表 日本の日本語\n二行目 日本\n";
// The search text 日本 stands three times in kBefore: before の, at the head of 日本語 and at the end of
// the second line. The leading ソ表 has backslash bytes inside its Shift-JIS characters, which must
// come through unchanged.
const std::string kAfter = "ソ表 和国の和国語\n二行目 和国\n";

// ascii.txt has no match and ends in CRLF, so it shows that a file without a match keeps its bytes
// and its own line break.
void WriteMixedTree(const ScratchDir& dir) {
  for (const auto& [name, encoding] : kMixedTree) dir.Write(name, InEncoding(kBefore, encoding));
  dir.Write("ascii.txt", "nothing to find\r\n");
}

class MixedTree : public testing::TestWithParam<CodePageCase> {
 protected:
  // The order of the members matters: dir_ has to exist before state_ takes a path in it, and
  // scope_ has to be set before Typed() asks for the system's code page in the body.
  MixedTree() : scope_(GetParam().cp), state_(dir_ / "state") {
    host_.directory = dir_.Path();
    host_.wildcard = "*.txt";
    // The state directory lies inside the searched tree, so subfolders are left out.
    host_.subDir = false;
    host_.search = Typed("日本");
    host_.replace = Typed("和国");
  }

  ScratchDir dir_;
  CodePageScope scope_;
  StateHomeScope state_;
  StoryHost host_;
};

TEST_P(MixedTree, EveryFileIsRewrittenInItsOwnEncoding) {
  const ScratchDir& tree = dir_;
  WriteMixedTree(tree);
  host_.Execute();
  EXPECT_EQ(host_.FailureText(), "");
  for (const auto& [name, encoding] : kMixedTree) EXPECT_EQ(tree.Read(name), InEncoding(kAfter, encoding)) << name;
  EXPECT_EQ(tree.Read("ascii.txt"), "nothing to find\r\n");
  // The six files of kMixedTree with three matches each make 18; ascii.txt adds to neither count.
  EXPECT_EQ(host_.run.Counters().RewriteCount, 6);
  EXPECT_EQ(host_.run.Counters().ReplaceCount, 18);

  // The undo gives every byte back.
  host_.run.Undo();
  for (const auto& [name, encoding] : kMixedTree) EXPECT_EQ(tree.Read(name), InEncoding(kBefore, encoding)) << name;
}

TEST_P(MixedTree, WithTheOptionOffOnlyTheSystemsCodePageIsRead) {
  const ScratchDir& tree = dir_;
  WriteMixedTree(tree);
  host_.options.encodings = EncodingChoice::SystemCodePage;
  host_.Execute();
  for (const auto& [name, encoding] : kMixedTree) {
    // Equal code pages are not enough: the UTF-16 files are ruled out by name, whatever
    // BufferCodePage gives for them, and are expected unchanged under both parameters.
    const bool systems = BufferCodePage(encoding) == SystemCodePage() && encoding != FileEncoding::Utf16Le &&
                         encoding != FileEncoding::Utf16Be;
    EXPECT_EQ(tree.Read(name), InEncoding(systems ? kAfter : kBefore, encoding)) << name;
  }
}

TEST_P(MixedTree, TheListingCountsAsTheRunAndNamesEachEncoding) {
  const ScratchDir& tree = dir_;
  WriteMixedTree(tree);
  host_.run.List();
  const std::string listing(host_.Memo().Text());
  for (const auto& [name, encoding] : kMixedTree) {
    std::string line = "     3 箇所　" + name;
    // EUC-JP and UTF-16 files are named under either code page, the others only where their
    // buffer's code page differs from the system's.
    if (encoding == FileEncoding::EucJp || BufferCodePage(encoding) != SystemCodePage() ||
        encoding == FileEncoding::Utf16Le || encoding == FileEncoding::Utf16Be)
      line += std::string("　［") + EncodingName(encoding) + "］";
    // The memo's text is in the system's code page, so the expected line is converted too. The
    // line break behind it pins the end: an encoding named where none is expected would make the
    // search fail.
    EXPECT_NE(listing.find(Typed(line) + "\r\n"), std::string::npos) << name << "\n" << listing;
  }
  // A listing counts the matches but leaves each file as it was.
  for (const auto& [name, encoding] : kMixedTree) EXPECT_EQ(tree.Read(name), InEncoding(kBefore, encoding));
}

// A byte-order mark is no text: no search sees it, and it stays first.
TEST(ByteOrderMark, NoSearchSeesItAndItStaysFirst) {
  const CodePageScope scope(CodePage::Utf8);
  // Were the mark part of the text, ^foo would match only the second line (1, not 2) and \Afoo
  // nothing at all. The empty place after the last line break is no line, so ^ counts 2 and not 3.
  struct Case {
    const char* search;
    const char* after;
    int replaced;
  } cases[] = {
      {"^", "Xfoo\nXfoo\n", 2},
      {"\\A", "Xfoo\nfoo\n", 1},
      {"^foo", "X\nX\n", 2},
      {"\\Afoo", "X\nfoo\n", 1},
  };
  const FileEncoding marked[] = {FileEncoding::Utf8Bom, FileEncoding::Utf16Le, FileEncoding::Utf16Be};
  for (const Case& c : cases) {
    for (FileEncoding encoding : marked) {
      for (EncodingChoice choice : {EncodingChoice::DetectPerFile, EncodingChoice::SystemCodePage}) {
        // Unless detected, only the UTF-8 mark is read as one.
        if (choice == EncodingChoice::SystemCodePage && encoding != FileEncoding::Utf8Bom) continue;
        SCOPED_TRACE(std::string(c.search) + " in " + EncodingName(encoding));
        // A new tree for each combination, since the run rewrites f.txt.
        ScratchDir tree;
        const StateHomeScope state(tree / "state");
        tree.Write("f.txt", InEncoding("foo\nfoo\n", encoding));
        StoryHost host;
        host.directory = tree.Path();
        host.search = c.search;
        host.replace = "X";
        host.options.matching = run::Matching::RegularExpression;
        host.options.encodings = choice;
        host.run.List();
        EXPECT_EQ(host.run.Counters().ReplaceCount, c.replaced);
        host.Execute();
        EXPECT_EQ(host.FailureText(), "");
        // The same number as after the listing and not its double: the run counts from zero again.
        EXPECT_EQ(host.run.Counters().ReplaceCount, c.replaced);
        EXPECT_EQ(tree.Read("f.txt"), InEncoding(c.after, encoding));
      }
    }
  }
}

// The parameter's name becomes part of the test's name, where GoogleTest takes only letters,
// digits and underscores; hence utf_8 without a hyphen.
INSTANTIATE_TEST_SUITE_P(CodePages, MixedTree,
                         testing::Values(CodePageCase{"utf_8", CodePage::Utf8}, CodePageCase{"cp932", CodePage::Cp932}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MixedTreeUnderUtf8, AReplacementShiftJisCannotHoldLeavesThatFileAndTheListingSaysSo) {
  const CodePageScope scope(CodePage::Utf8);
  ScratchDir tree;
  const StateHomeScope state(tree / "state");
  tree.Write("utf8.txt", "日本");
  // Shift-JIS has a code for 日本 but none for 😀, so the match is found here while its replacement
  // cannot be written.
  tree.Write("sjis.txt", InEncoding("ソ日本", FileEncoding::ShiftJis));
  StoryHost host;
  host.directory = tree.Path();
  host.subDir = false;
  host.search = "日本";
  host.replace = "😀";
  host.run.List();
  const std::string listing(host.Memo().Text());
  EXPECT_NE(listing.find("対象外　Shift_JIS で表せない文字があります　sjis.txt"), std::string::npos) << listing;
  host.Execute();
  // The refusal holds for one file only: the run still rewrites the other.
  EXPECT_EQ(tree.Read("utf8.txt"), "😀");
  EXPECT_EQ(tree.Read("sjis.txt"), InEncoding("ソ日本", FileEncoding::ShiftJis));
}

class MixedTreeWindow : public testing_support::FormTest {};

// Through the window, under each locale: the mixed tree, every file
// rewritten in its own encoding.
TEST_F(MixedTreeWindow, RewritesEveryFileInItsOwnEncodingUnderEitherLocale) {
  for (const CodePage cp : {CodePage::Utf8, CodePage::Cp932}) {
    SCOPED_TRACE(cp == CodePage::Utf8 ? "utf-8" : "cp932");
    // Has to be in place before Typed() below, which converts to the code page in force at that
    // moment.
    const CodePageScope scope(cp);
    const ScratchDir tree;
    const StateHomeScope state(tree / "state");
    WriteMixedTree(tree);
    SetRun(tree.Path(), "*.txt", Typed("日本"), Typed("和国"), /*confirm=*/false, /*subDirs=*/false);
    Execute();
    // No message box may have opened during the run.
    EXPECT_TRUE(boxes->Texts().empty());
    for (const auto& [name, encoding] : kMixedTree) EXPECT_EQ(tree.Read(name), InEncoding(kAfter, encoding)) << name;
    EXPECT_EQ(tree.Read("ascii.txt"), "nothing to find\r\n");
  }
}

// Through the window: the memo shows a Shift-JIS file readably under a
// UTF-8 locale, and an edit typed during a wait in an EUC-JP file is
// saved in EUC-JP.

TEST_F(MixedTreeWindow, ShowsEachFileDecodedAndSavesEditsInItsEncoding) {
  const CodePageScope scope(CodePage::Utf8);
  const StateHomeScope state(dir / "state");
  const ScratchDir& tree = dir;
  // The prefixes a- and b- stand for the order in which the files are expected, which seen[0],
  // seen[1] and the edit at the second wait rely on.
  tree.Write("a-sjis.txt", InEncoding("表の日本", FileEncoding::ShiftJis));
  tree.Write("b-euc.txt", InEncoding("日本です", FileEncoding::EucJp));
  SetRun(dir.Path(), "*.txt", "日本", "和国", /*confirm=*/true, /*subDirs=*/false);
  std::vector<std::string> seen;
  // The function queues itself again until the confirmation shows. It is captured by reference, so
  // it has to live until Execute() returns.
  std::function<void()> answer = [&] {
    if (!form->ConfirmBox->Visible()) return AtNextPump(answer);
    // Taken before the click below, which lets the run go on.
    seen.push_back(form->Target->Caption() + " | " + form->Memo->View()->VisibleText().toStdString());
    if (seen.size() == 2) {
      // In the EUC-JP file: the user types 漢 at the text's end, then 置換.
      const std::size_t start = form->Memo->SelStart(), length = form->Memo->SelLength();
      form->Memo->View()->setFocus();
      form->Memo->SetCaret(form->Memo->Text().size());
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("漢"));
      QCoreApplication::sendEvent(form->Memo->View(), &press);
      form->Memo->SetCaret(start);
      form->Memo->SetSelLength(length);
    }
    form->BtnDo->Click();
    // After the second answer nothing is queued, as one match in each of two files makes two
    // waits.
    if (seen.size() < 2) AtNextPump(answer);
  };
  // Queued before Execute(), which returns only when the run is over; the answers come from within
  // it.
  AtNextPump(answer);
  Execute();
  // An assertion that ends the test, since the lines below index into seen.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (dir / "a-sjis.txt") + "　［Shift_JIS］ | 表の日本");
  EXPECT_EQ(seen[1], (dir / "b-euc.txt") + "　［EUC-JP］ | 日本です");
  EXPECT_EQ(tree.Read("a-sjis.txt"), InEncoding("表の和国", FileEncoding::ShiftJis));
  // The replacement and the typed 漢 both reach the file, in EUC-JP.
  EXPECT_EQ(tree.Read("b-euc.txt"), InEncoding("和国です漢", FileEncoding::EucJp));
}

}  // namespace
