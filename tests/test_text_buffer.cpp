// The byte model alone: search by characters, capacity, the user's undo,
// observers, and a long random walk against a plain string.

#include "base/Failure.h"
#include "tests/CodePageScope.h"
#include "text/TextBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace base;
using namespace text;

using testing_support::CodePageScope;

namespace {

// Cp932 is the only value with a label of its own; anything else prints as UTF-8, which is enough
// while the tests loop over just those two.
const char* Name(CodePage cp) { return cp == CodePage::Cp932 ? "932" : "UTF-8"; }

std::string Repeat(std::string_view unit, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

// Every occurrence the search yields, resuming behind each one as a run
// that skips them does.
std::vector<std::size_t> AllFinds(TextBuffer& buffer, std::string_view needle, std::size_t from) {
  std::vector<std::size_t> found;
  // Resumes a whole needle behind the last match, so overlapping matches are not reported. A
  // needle that matched without having a length would never move on.
  for (std::size_t at = buffer.Find(needle, from); at != TextBuffer::npos; at = buffer.Find(needle, at + needle.size())) {
    found.push_back(at);
  }
  return found;
}

// Each row's bytes are searched twice, once in each code page. In code page 932 a match that
// begins on the second byte of a double-byte character must be passed over; in UTF-8 the same
// bytes match wherever they stand.
TEST(TextBufferFind, NeverBeginsOnASecondByte) {
  // Both bytes of 亜, 0x88 and 0x9F, can begin a double-byte character. Inside such a run a byte's
  // neighbour does not tell which half it is; that takes the count of bytes from the run's start.
  const std::string kanjiRun = Repeat("\x88\x9f", 500);  // 亜 x 500: 1000 lead bytes
  struct Case {
    const char* what;
    std::string text;
    std::string needle;
    std::size_t from;
    // Expected positions are byte offsets. For "x", 0x83, 0x41, "A" the needle "A" is found at 3
    // only in code page 932, because offset 2 is the second half of ア; in UTF-8 it is found at 2
    // and 3. The two lead-run rows differ by one byte: a backslash behind 1001 lead bytes
    // completes a pair, one behind 1000 stands alone.
    std::vector<std::size_t> in932;
    std::vector<std::size_t> inUtf8;
  } cases[] = {
      {"A inside ア", "\x83\x41", "A", 0, {}, {1}},
      {"backslash inside ソ", "\x83\x5c", "\\", 0, {}, {1}},
      {"offset inside ソ", "\x83\x5c", "\\", 1, {}, {1}},
      {"true occurrence right behind ソ", "\x83\x5c\x5c", "\\", 0, {2}, {1, 2}},
      {"true occurrence right behind ア", "x\x83\x41" "A", "A", 0, {3}, {2, 3}},
      {"two lead bytes are one character", "\x83\x83\x5c", "\\", 0, {2}, {2}},
      {"may end on a first byte", "a\x83\x5c", "a\x83", 0, {0}, {0}},
      {"lead run before the offset, odd", "\x88" + kanjiRun + "\\", "\\", 990, {}, {1001}},
      {"lead run before the offset, even", kanjiRun + "\\", "\\", 990, {1000}, {1000}},
      {"second byte of every 亜", "a" + kanjiRun, "\x9f\x88", 0, {}, {}},
      {"亜 itself, every one", kanjiRun, "\x88\x9f", 0, {}, {}},
  };
  // The last two rows hold many occurrences: filled in here.
  std::vector<std::size_t> everyKanji, everyJoint;
  for (std::size_t i = 0; i < 500; ++i) everyKanji.push_back(2 * i);
  // One fewer than the characters: a joint needs a following 亜. Behind the leading "a" the joints
  // lie at 2, 4 and so on up to 998, and the final 0x9F at 1000 has nothing after it.
  for (std::size_t i = 0; i + 1 < 500; ++i) everyJoint.push_back(2 + 2 * i);
  // The rows are reached by index, so a row added above them shifts these numbers. Row 9 keeps its
  // empty list for code page 932, where each 0x9F in it is a second byte.
  cases[9].inUtf8 = everyJoint;
  cases[10].in932 = everyKanji;
  cases[10].inUtf8 = everyKanji;
  for (const auto& c : cases) {
    for (CodePage cp : {CodePage::Cp932, CodePage::Utf8}) {
      // The scope has to be set before SystemCodePage() is read, since the buffer takes its home
      // code page when it is made and does not follow the process afterwards.
      CodePageScope scope(cp);
      TextBuffer buffer(text::SystemCodePage());
      buffer.SetText(c.text);
      const auto& expected = cp == CodePage::Cp932 ? c.in932 : c.inUtf8;
      EXPECT_EQ(AllFinds(buffer, c.needle, c.from), expected) << c.what << " in " << Name(cp);
    }
  }
}

TEST(TextBufferFind, JudgesAgainAfterAnEditInFrontOfTheSearch) {
  CodePageScope scope(CodePage::Cp932);
  TextBuffer buffer(text::SystemCodePage());
  buffer.SetText("x\\ y\\");
  EXPECT_EQ(buffer.Find("\\", 0), 1u);
  EXPECT_EQ(buffer.Find("\\", 2), 4u);
  buffer.Replace(0, 1, "\x83");  // the first backslash becomes part of ソ
  buffer.Replace(2, 2, "\x83");  // and so does the second
  EXPECT_EQ(buffer.Text(), "\x83\\\x83\\");
  EXPECT_EQ(buffer.Find("\\", 0), TextBuffer::npos);
  EXPECT_EQ(buffer.Find("\\", 3), TextBuffer::npos);
  // Overwriting the lead byte at 2 frees the backslash at 3, while the one at 1 still belongs to
  // its 0x83. The user's edits must therefore renew the judgement just as the program's do.
  buffer.ReplaceByUser(2, 1, "z");  // the user breaks the second one up
  EXPECT_EQ(buffer.Find("\\", 0), 3u);
}

TEST(TextBufferFind, ReplacingAsARunDoesKeepTheCharacters) {
  // "\" -> "/" over a text of ソ and backslashes: only the backslashes go.
  CodePageScope scope(CodePage::Cp932);
  TextBuffer buffer(text::SystemCodePage());
  // The lone backslashes stand at 2, 7 and 8; those at 1, 4, 6 and 10 are second bytes. The text
  // begins and ends with ソ, so both edges are covered.
  buffer.SetText("\x83\x5c\\\x83\x5c\x83\x5c\\\\\x83\x5c");
  // After a replacement the selection is empty and sits behind the new text, so start plus length
  // is where the search goes on. The inserted text is not searched again.
  for (std::size_t at = buffer.Find("\\", 0); at != TextBuffer::npos;
       at = buffer.Find("\\", buffer.SelStart() + buffer.SelLength())) {
    buffer.SetCaret(at);
    buffer.SetSelLength(1);
    buffer.ReplaceSelection("/");
  }
  EXPECT_EQ(buffer.Text(), "\x83\x5c/\x83\x5c\x83\x5c//\x83\x5c");
}

// Text set without a code page is in the buffer's home code page, whatever
// the code page of the process.
TEST(TextBufferFind, FollowsItsHomeCodePage) {
  // The buffers inside give the same answers in both rounds; only the process code page changes,
  // and it must have no say.
  for (CodePage process : {CodePage::Utf8, CodePage::Cp932}) {
    CodePageScope scope(process);
    TextBuffer utf8(CodePage::Utf8);
    utf8.SetText("\x83\x5c");
    EXPECT_EQ(utf8.Find("\\", 0), 1u);
    TextBuffer cp932(CodePage::Cp932);
    cp932.SetText("\x83\x5c");
    EXPECT_EQ(cp932.Find("\\", 0), TextBuffer::npos);
    // A code page passed with the text outranks the buffer's home for that text alone: the same
    // two bytes now hold a backslash at 1. Clear() then drops the override.
    cp932.SetText("\x83\x5c", CodePage::Utf8);
    EXPECT_EQ(cp932.Find("\\", 0), 1u) << "the code page given with the text";
    cp932.Clear();
    EXPECT_EQ(cp932.TextCodePage(), CodePage::Cp932) << "home again";
  }
}

// The buffer holds 6 of 8 bytes with one selected, and each edit would go past 8: replacing one
// byte by four gives 9, inserting three gives 9, the new text is 9 long, and "z" with its line
// break needs at least 9. A failed edit must leave text, selection and revision as they were,
// which also lets the rows share one buffer.
TEST(TextBufferCapacity, TheProgramsEditsFailPastIt) {
  TextBuffer buffer(text::SystemCodePage(), 8);
  buffer.SetText("abcdef");
  buffer.SetCaret(2);
  buffer.SetSelLength(1);
  const std::uint64_t revision = buffer.Revision();
  struct Case { const char* what; std::function<void()> edit; } cases[] = {
      {"replace selection", [&] { buffer.ReplaceSelection("XYZW"); }},
      {"replace", [&] { buffer.Replace(0, 0, "123"); }},
      {"append line", [&] { buffer.AppendLine("z"); }},
      {"set text", [&] { buffer.SetText("123456789"); }},
  };
  for (const auto& c : cases) {
    try {
      c.edit();
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(std::string(failure.what()), MemoCapacityMessage()) << c.what;
    }
    EXPECT_EQ(buffer.Text(), "abcdef") << c.what;
    EXPECT_EQ(buffer.SelStart(), 2u) << c.what;
    EXPECT_EQ(buffer.SelLength(), 1u) << c.what;
    EXPECT_EQ(buffer.Revision(), revision) << c.what;
  }
  // The selection has survived the four failures: 6 - 1 + 3 = 8, so a buffer filled to the last
  // byte is still accepted.
  buffer.ReplaceSelection("XYZ");  // exactly the capacity
  EXPECT_EQ(buffer.Text(), "abXYZdef");
}

// Unlike the program's edits, the user's report a full buffer by their result and do not throw.
// Inserting two bytes into three would make 5 of 4; replacing one by two makes exactly 4. The
// refused edit must set neither the modified flag nor an undo step.
TEST(TextBufferCapacity, TheUsersEditsAreRefusedPastIt) {
  TextBuffer buffer(text::SystemCodePage(), 4);
  buffer.SetText("abc");
  EXPECT_EQ(buffer.ReplaceByUser(1, 0, "XY"), EditResult::Refused);
  EXPECT_EQ(buffer.Text(), "abc");
  EXPECT_FALSE(buffer.Modified());
  EXPECT_FALSE(buffer.CanUndo());
  EXPECT_EQ(buffer.ReplaceByUser(1, 1, "XY"), EditResult::Done);
  EXPECT_EQ(buffer.Text(), "aXYc");
}

// A default string_view has a null data pointer as well as no length, so each way of editing must
// cope with a null source, here while the buffer itself is empty.
TEST(TextBuffer, InsertingNothingIntoAnEmptyBuffer) {
  TextBuffer buffer(text::SystemCodePage());
  buffer.Replace(0, 0, std::string_view());
  buffer.ReplaceSelection(std::string_view());
  EXPECT_EQ(buffer.ReplaceByUser(0, 0, std::string_view()), EditResult::Done);
  EXPECT_EQ(buffer.Size(), 0u);
  EXPECT_EQ(buffer.Text(), "");
}

// Undo ----------------------------------------------------------------------

struct UserStep {
  std::size_t from, length;
  std::string text;
};

TEST(TextBufferUndo, TakesBackTheLastEditAsTheEditControlGroupsIt) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<UserStep> steps;
    std::string afterUndo;
    // The selection the undo leaves: text it brings back is selected, and text it takes away
    // leaves a bare caret. Typing X over "bc" and then Y gives "aXYd"; undone, "bc" is back and
    // selected, at 1 with length 2. Three Backspaces step down from 3 to 1 and come back as one
    // selection.
    std::size_t selStart, selLength;
  } cases[] = {
      {"typing goes back as one", "ab", {{1, 0, "x"}, {2, 0, "y"}, {3, 0, "z"}}, "ab", 1, 0},
      {"Backspace again and again", "abcd", {{3, 1, ""}, {2, 1, ""}, {1, 1, ""}}, "abcd", 1, 3},
      {"Delete again and again", "abcd", {{1, 1, ""}, {1, 1, ""}}, "abcd", 1, 2},
      {"typing over a selection", "abcd", {{1, 2, "X"}, {2, 0, "Y"}}, "abcd", 1, 2},
      {"a deletion after typing stands alone", "ab", {{1, 0, "xyz"}, {3, 1, ""}}, "axyzb", 3, 1},
      {"typing elsewhere starts anew", "abcd", {{1, 0, "x"}, {4, 0, "y"}}, "axbcd", 4, 0},
  };
  for (const auto& c : cases) {
    TextBuffer buffer(text::SystemCodePage());
    buffer.SetText(c.text);
    for (const auto& step : c.steps) ASSERT_EQ(buffer.ReplaceByUser(step.from, step.length, step.text), EditResult::Done);
    const std::string edited(buffer.Text());
    // Cleared so that the check behind the undo shows the undo itself setting the flag, and not a
    // leftover from the steps.
    buffer.SetModified(false);
    ASSERT_TRUE(buffer.CanUndo()) << c.what;
    EXPECT_EQ(buffer.Undo(), EditResult::Done) << c.what;
    EXPECT_EQ(buffer.Text(), c.afterUndo) << c.what;
    EXPECT_EQ(buffer.SelStart(), c.selStart) << c.what;
    EXPECT_EQ(buffer.SelLength(), c.selLength) << c.what;
    EXPECT_TRUE(buffer.Modified()) << c.what;
    // There is one level of history and the undo swaps it round: a second call brings the edit
    // back instead of reaching an earlier one.
    EXPECT_EQ(buffer.Undo(), EditResult::Done) << c.what;  // redoes
    EXPECT_EQ(buffer.Text(), edited) << c.what;
  }
}

TEST(TextBufferUndo, TheProgramsEditsEmptyTheHistory) {
  struct Case { const char* what; std::function<void(TextBuffer&)> edit; } cases[] = {
      {"set text", [](TextBuffer& b) { b.SetText("other file"); }},
      {"clear", [](TextBuffer& b) { b.Clear(); }},
      {"replace", [](TextBuffer& b) { b.Replace(0, 1, "Q"); }},
      {"replace selection", [](TextBuffer& b) { b.ReplaceSelection("Q"); }},
      {"append line", [](TextBuffer& b) { b.AppendLine("total 3"); }},
      {"a load that finds the same text", [](TextBuffer& b) { b.ClearUndo(); }},
  };
  for (const auto& c : cases) {
    TextBuffer buffer(text::SystemCodePage());
    buffer.SetText("abc");
    // A step by the user first, so that there is a history to lose; otherwise the checks below
    // would hold without the edit doing anything.
    buffer.ReplaceByUser(3, 0, "typed");
    ASSERT_TRUE(buffer.CanUndo());
    c.edit(buffer);
    const std::string after(buffer.Text());
    EXPECT_FALSE(buffer.CanUndo()) << c.what;
    EXPECT_EQ(buffer.Undo(), EditResult::Refused) << c.what;
    EXPECT_EQ(buffer.Text(), after) << c.what;
  }
}

// Observers -----------------------------------------------------------------

struct CountingObserver : TextBufferObserver {
  void BufferChanged(BufferChange) override { ++changes; }
  int changes = 0;
};

TEST(TextBufferObservers, ASubscriptionEndsWithItsOwner) {
  TextBuffer buffer(text::SystemCodePage());
  CountingObserver kept, dropped;
  auto keep = buffer.Subscribe(kept);
  {
    auto drop = buffer.Subscribe(dropped);
    buffer.SetText("a");
  }
  buffer.SetText("b");
  EXPECT_EQ(kept.changes, 2);
  EXPECT_EQ(dropped.changes, 1);
  // Moving hands the registration over: the observer must go on being told once per change, and
  // the emptied source must not end it.
  TextBuffer::Subscription moved = std::move(keep);
  buffer.SetText("c");
  EXPECT_EQ(kept.changes, 3);
}

// The subscription is declared outside the buffer's scope and so outlives it. Its destructor then
// runs with no buffer left and must not reach for one.
TEST(TextBufferObservers, TheBufferMayGoFirst) {
  CountingObserver observer;
  TextBuffer::Subscription subscription;
  {
    auto buffer = std::make_unique<TextBuffer>(text::SystemCodePage());
    subscription = buffer->Subscribe(observer);
    buffer->SetText("a");
  }
  EXPECT_EQ(observer.changes, 1);  // and the subscription's end touches nothing
}

// An observer that ends its own subscription while it is told: the next
// one is still told, and the one that left is not told again.
TEST(TextBufferObservers, OneThatLeavesWhileToldDoesNotHideTheNext) {
  TextBuffer buffer(text::SystemCodePage());
  struct Leaving : TextBufferObserver {
    void BufferChanged(BufferChange) override {
      ++changes;
      // Ends the subscription from inside the notification, while the buffer is still going
      // through its observers. The buffer must bear its list changing at that point.
      subscription = {};
    }
    TextBuffer::Subscription subscription;
    int changes = 0;
  } leaving;
  CountingObserver next;
  // The leaving observer is subscribed in front of the other one, so a list that simply closed up
  // behind it could make the round skip the next.
  leaving.subscription = buffer.Subscribe(leaving);
  auto keep = buffer.Subscribe(next);
  buffer.SetText("a");
  buffer.SetText("b");
  EXPECT_EQ(leaving.changes, 1);
  EXPECT_EQ(next.changes, 2);
}

// A random walk --------------------------------------------------------------

// The gap buffer against a plain string, in both code pages: every edit,
// selection and search must agree with the obvious implementation.
class Reference {
 public:
  std::size_t Find(std::string_view needle, std::size_t from, CodePage cp) const {
    // The standard search finds an empty needle at any offset within the text, but the buffer is
    // expected to find nothing, so that case is settled first.
    if (needle.empty()) return std::string::npos;
    // Goes on one byte behind a rejected match, not a needle's length, because a true match can
    // overlap it. In code page 932 with 0x88 0x83 0x83 0x83 and the needle 0x83 0x83, offset 1 is
    // a second byte and the answer is 2, which a step of two would miss.
    for (std::size_t at = text.find(needle, from); at != std::string::npos; at = text.find(needle, at + 1)) {
      if (!IsSecondByte(text, at, cp)) return at;
    }
    return std::string::npos;
  }
  std::string text;
};

std::string RandomBytes(std::mt19937& rng, std::size_t maxLength) {
  // Few distinct bytes, lead bytes and backslashes among them, so that
  // occurrences and double-byte characters are common.
  static const char kAlphabet[] = {'a', 'b', '\\', '\r', '\n', '\x83', '\x88', '\x9f', '\x41'};
  // Both ranges include their ends. Length 0 is drawn too, so empty insertions and empty needles
  // take part in the walk.
  std::uniform_int_distribution<std::size_t> length(0, maxLength), pick(0, sizeof kAlphabet - 1);
  std::string out(length(rng), 'a');
  for (char& c : out) c = kAlphabet[pick(rng)];
  return out;
}

TEST(TextBufferRandom, AgreesWithAPlainString) {
  for (CodePage cp : {CodePage::Cp932, CodePage::Utf8}) {
    CodePageScope scope(cp);
    // The seed is fixed and set anew for each code page, so a step number in a failure message can
    // be reached again.
    std::mt19937 rng(20261217);
    TextBuffer buffer(text::SystemCodePage());
    Reference reference;
    // Includes the position behind the last byte, so edits also append and searches also begin at
    // the end.
    auto position = [&] { return std::uniform_int_distribution<std::size_t>(0, reference.text.size())(rng); };
    for (int step = 0; step < 6000; ++step) {
      const std::size_t from = position();
      const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 6)(rng);
      // The buffer is handed the raw length and must cut it at the end of the text itself. With 10
      // bytes, from 8 and length 6, the selection may only be 2 long.
      const std::size_t clamped = std::min(length, reference.text.size() - from);
      const std::string bytes = RandomBytes(rng, 8);
      switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
        case 0:  // the program's replacement
          buffer.Replace(from, length, bytes);
          reference.text.replace(from, clamped, bytes);
          break;
        case 1:  // the user's
          ASSERT_EQ(buffer.ReplaceByUser(from, length, bytes), EditResult::Done);
          reference.text.replace(from, clamped, bytes);
          break;
        case 2: {  // select, then replace the selection
          buffer.Select(from, from + length);
          EXPECT_EQ(buffer.SelStart(), from);
          EXPECT_EQ(buffer.SelLength(), clamped);
          buffer.ReplaceSelection(bytes);
          reference.text.replace(from, clamped, bytes);
          EXPECT_EQ(buffer.Caret(), from + bytes.size());
          break;
        }
        case 3:
        case 4: {  // search, from anywhere
          const std::string needle = RandomBytes(rng, 3);
          EXPECT_EQ(buffer.Find(needle, from), reference.Find(needle, from, cp))
              << "step " << step << " needle size " << needle.size() << " from " << from;
          break;
        }
        case 5:
          if (reference.text.size() > 4000) {
            // Sometimes with room behind it, as a load leaves it, for the
            // gap to grow into.
            std::string text = RandomBytes(rng, 64);
            text.reserve(text.size() + std::uniform_int_distribution<std::size_t>(0, 40)(rng));
            buffer.SetText(std::move(text));
            reference.text.assign(buffer.Copy(0, buffer.Size()));
          }
          break;
      }
      ASSERT_EQ(buffer.Size(), reference.text.size()) << "step " << step;
      // The size is compared after each step but the content only on every 97th, so a content
      // mismatch may stem from any step since the last full comparison.
      if (step % 97 == 0) {
        ASSERT_EQ(buffer.Copy(0, buffer.Size()), reference.text) << "step " << step;
      }
    }
    EXPECT_EQ(buffer.Text(), reference.text) << Name(cp);
  }
}

}  // namespace

// The listing's lines go in by the block: the same text, caret and flags
// as line by line, behind an open line and where the capacity stops them.
TEST(TextBuffer, AppendingLinesByTheBlockIsAppendingThemOneByOne) {
  struct Case {
    const char* name;
    std::string start;
    std::size_t capacity;
  };
  const std::vector<Case> cases = {
      {"empty", "", TextBuffer::npos},
      {"behind a line break", "head\r\n", TextBuffer::npos},
      {"behind a CR", "head\r", TextBuffer::npos},
      {"behind an open line", "head", TextBuffer::npos},
      {"past the capacity", "head\r\n", 20},
  };
  const std::vector<std::string> lines = {"one", "two", "", "three"};
  std::string block;
  for (const std::string& line : lines) block += line + "\r\n";
  for (const Case& c : cases) {
    TextBuffer byLine(CodePage::Utf8, c.capacity), byBlock(CodePage::Utf8, c.capacity);
    byLine.SetText(c.start);
    byBlock.SetText(c.start);
    // One edit by the user gives both buffers a modified flag and an undo step, so the comparisons
    // of those below have something to lose.
    byLine.ReplaceByUser(0, 0, "x");
    byBlock.ReplaceByUser(0, 0, "x");
    bool lineThrew = false, blockThrew = false;
    try {
      for (const std::string& line : lines) byLine.AppendLine(line);
    } catch (const base::Failure&) {
      lineThrew = true;
    }
    try {
      // The block must not be all or nothing. With capacity 20 the start is "xhead" and its break,
      // 7 bytes; "one", "two" and the empty line bring it to 12, 17 and 19, and "three" would make
      // 26. Both buffers must keep the first three lines and then throw.
      byBlock.AppendLines(block);
    } catch (const base::Failure&) {
      blockThrew = true;
    }
    EXPECT_EQ(byBlock.Text(), byLine.Text()) << c.name;
    EXPECT_EQ(blockThrew, lineThrew) << c.name;
    EXPECT_EQ(byBlock.Modified(), byLine.Modified()) << c.name;
    EXPECT_EQ(byBlock.SelStart(), byLine.SelStart()) << c.name;
    EXPECT_EQ(byBlock.CanUndo(), byLine.CanUndo()) << c.name;
  }
}
