// The regular expression's window over a text: where its bytes map back to
// in the text as it is now, across the run's own replacements and after it
// lets go of its front, in every code page; each CR LF one LF; and any
// other edit retires it.

#include "run/SearchWindow.h"
#include "tests/CodePageScope.h"
#include "text/TextBuffer.h"
#include "text/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

using namespace text;
using run::SearchWindow;
using testing_support::CodePageCase;

namespace {

class SearchWindowIn : public testing::TestWithParam<CodePageCase> {
 protected:
  // UTF-8 as the case's code page holds it.
  std::string In(const std::string& utf8) const { return *Transcode(utf8, CodePage::Utf8, GetParam().cp); }
  // The subject's bytes from the text's byte `at`, as far as `length` bytes of the text go.
  static std::string SubjectFrom(const SearchWindow& window, std::size_t at, std::size_t textLength) {
    const std::size_t from = window.SubjectOffset(at);
    const std::size_t to = window.SubjectOffset(at + textLength);
    return std::string(window.Subject().substr(from, to - from));
  }
};

TEST_P(SearchWindowIn, MapsBackAcrossReplacementsAndADroppedFront) {
  TextBuffer text(text::SystemCodePage());
  const std::string before = In("表a\r\nソb表c");
  text.SetText(before, GetParam().cp);
  SearchWindow window;
  window.Fill(text, 0, text.Size());
  ASSERT_TRUE(window.EndsText());
  EXPECT_EQ(window.Subject(), "表a\nソb表c");

  // The run replaces ソ (behind the line break) by three bytes.
  const std::size_t so = In("表a\r\n").size();
  const std::size_t soLength = In("ソ").size();
  text.Select(so, so + soLength);
  const std::uint64_t revision = text.TextRevision();
  text.ReplaceSelection("xyz");
  window.Replaced(revision, text.TextRevision(), so, soLength, 3);

  // Behind the replacement the window still mirrors the text, shifted.
  const std::size_t behind = so + 3;
  ASSERT_TRUE(window.Covers(text, behind));
  EXPECT_FALSE(window.Covers(text, so));  // inside what the run put in
  EXPECT_EQ(SubjectFrom(window, behind, text.Size() - behind), "b表c");
  const std::size_t kanji = window.Subject().find("表c");
  EXPECT_EQ(window.TextPosition(kanji), behind + 1);
  // Before the resume point the subject keeps the text as it stood.
  EXPECT_EQ(window.OwnBytes(window.SubjectOffset(behind) - std::string("ソ").size(), window.SubjectOffset(behind)),
            In("ソ"));

  // Letting go of the front keeps every position and whether a line starts there.
  window.DropBefore(behind, 2);
  EXPECT_TRUE(window.Covers(text, behind));
  EXPECT_EQ(window.TextPosition(window.Subject().find("表c")), behind + 1);
  EXPECT_EQ(SubjectFrom(window, behind, text.Size() - behind), "b表c");
  EXPECT_TRUE(window.Subject().size() < std::string("表a\nソb表c").size());

  // An edit of the user's retires it.
  text.ReplaceByUser(text.Size(), 0, "d");
  EXPECT_FALSE(window.Covers(text, behind));
}

// Long runs of ASCII between other characters, copied in bulk: every
// character's position maps to its place in the subject and back.
TEST_P(SearchWindowIn, EveryCharacterMapsToItsPlaceAndBack) {
  TextBuffer text(text::SystemCodePage());
  const std::string utf8 = "表abcdefghijklmnopqrstuvwxyzソ0123456789abcdef表x";
  text.SetText(In(utf8), GetParam().cp);
  SearchWindow window;
  window.Fill(text, 0, text.Size());
  ASSERT_EQ(window.Subject(), utf8);
  const std::string bytes(text.Text());
  std::size_t subject = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = static_cast<unsigned char>(bytes[at]) < 0x80 ? 1 : In("表").size();
    EXPECT_EQ(window.SubjectOffset(at), subject) << at;
    EXPECT_EQ(window.TextPosition(subject), at) << at;
    subject += static_cast<unsigned char>(bytes[at]) < 0x80 ? 1 : std::string("表").size();
    at += length;
  }
}

// A CR LF is one LF in the subject, which maps back to both bytes and
// gives both back as the text's own; a lone CR stays. The window starts
// as ASCII and is decoded from its first other character on; asked to end
// between CR and LF, it takes the LF as well.
TEST_P(SearchWindowIn, ACrLfIsOneLfThatMapsBackToBothBytes) {
  TextBuffer text(text::SystemCodePage());
  const std::string ascii = "ab\r\ncd\r\n";
  text.SetText(In(ascii + "表\r\n\r\ne\rf"), GetParam().cp);
  SearchWindow window;
  window.Fill(text, 0, ascii.size() - 1);
  EXPECT_EQ(window.Subject(), "ab\ncd\n");
  EXPECT_EQ(window.TextEnd(), ascii.size());
  window.Extend(text, text.Size());
  ASSERT_EQ(window.Subject(), "ab\ncd\n表\n\ne\rf");
  const std::string bytes(text.Text());
  auto checkLineBreaks = [&] {
    const std::string subject(window.Subject());
    std::size_t cr = bytes.find("\r\n", window.TextPosition(0));
    for (std::size_t lf = subject.find('\n'); lf != std::string::npos; lf = subject.find('\n', lf + 1)) {
      ASSERT_NE(cr, std::string::npos);
      EXPECT_EQ(window.TextPosition(lf), cr);
      EXPECT_EQ(window.TextPosition(lf + 1), cr + 2);
      EXPECT_EQ(window.SubjectOffset(cr), lf);
      EXPECT_EQ(window.SubjectOffset(cr + 1), lf + 1);  // between CR and LF: behind it, as after it
      EXPECT_EQ(window.SubjectOffset(cr + 2), lf + 1);
      EXPECT_EQ(window.OwnBytes(lf, lf + 1), "\r\n");
      cr = bytes.find("\r\n", cr + 2);
    }
    EXPECT_EQ(cr, std::string::npos);
    EXPECT_EQ(window.OwnBytes(0, subject.size()), bytes.substr(window.TextPosition(0)));
  };
  checkLineBreaks();
  // Letting go of the front keeps every position.
  window.DropBefore(bytes.find('d'), 1);
  EXPECT_EQ(window.Subject(), "cd\n表\n\ne\rf");
  checkLineBreaks();
  // A window asked to start between CR and LF starts at the CR.
  window.Fill(text, bytes.find("\r\n") + 1, text.Size());
  EXPECT_EQ(window.TextPosition(0), bytes.find("\r\n"));
  EXPECT_EQ(window.Subject().substr(0, 4), "\ncd\n");
  checkLineBreaks();
}

TEST_P(SearchWindowIn, AFrontLetGoOfTellsWhetherALineStartsThere) {
  TextBuffer text(text::SystemCodePage());
  text.SetText(In("表表\r\nab"), GetParam().cp);
  SearchWindow window;
  window.Fill(text, 0, text.Size());
  const std::size_t a = In("表表\r\n").size();
  window.DropBefore(a, 0);
  EXPECT_TRUE(window.LineStartsAtStart());
  EXPECT_EQ(window.Subject(), "ab");
  window.DropBefore(a + 1, 0);
  EXPECT_FALSE(window.LineStartsAtStart());
  EXPECT_EQ(window.TextPosition(0), a + 1);
}

INSTANTIATE_TEST_SUITE_P(CodePages, SearchWindowIn,
                         testing::Values(CodePageCase{"utf_8", CodePage::Utf8}, CodePageCase{"shift_jis", CodePage::Cp932},
                                         CodePageCase{"euc_jp", CodePage::EucJp}),
                         [](const testing::TestParamInfo<CodePageCase>& info) { return std::string(info.param.name); });

}  // namespace
