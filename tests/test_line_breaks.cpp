// Line-break normalisation: every lone CR or LF becomes CR LF, and the byte
// behind a lead byte of the code page is never taken for a break.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "text/LineBreaks.h"

using namespace text;

using namespace std::string_literals;
using text::CodePage;
using text::NormaliseLineBreaks;

namespace {

// Checks line-break normalisation in two ways: a table of inputs with their results in both code
// pages, and random text whose result must equal that of Reference, a bytewise model. Two more
// tests compare data pointers to show that a string with enough room keeps its buffer. The save
// tests go the other way: Saved joins the pieces that ForEachSavedPiece hands out, and
// ExpectAtEveryCut repeats this for each split of a text into front and back. RandomText feeds
// both random tests.
struct Case {
  const char* what;
  std::string input;
  std::string expected932;
  std::string expectedUtf8;
};

// The s suffix keeps each literal's full length, so the NUL rows don't end early. The two expected
// columns differ where 0x82 stands before a break: in 932 it takes the next byte as its second, so
// 82 0A stays as it is, while in UTF-8 it leads nothing and the LF becomes CR LF. With 82 0D 0A in
// 932 the CR is taken, which leaves a lone LF: 82 0D 0D 0A.
std::vector<Case> Cases() {
  return {
      {"empty", ""s, ""s, ""s},
      {"CR LF kept", "a\r\nb\r\n"s, "a\r\nb\r\n"s, "a\r\nb\r\n"s},
      {"lone CR", "a\rb"s, "a\r\nb"s, "a\r\nb"s},
      {"lone LF", "a\nb"s, "a\r\nb"s, "a\r\nb"s},
      {"LF CR", "\n\r"s, "\r\n\r\n"s, "\r\n\r\n"s},
      {"CR CR LF", "\r\r\n"s, "\r\n\r\n"s, "\r\n\r\n"s},
      {"ends with a break", "abc\n"s, "abc\r\n"s, "abc\r\n"s},
      {"ends without a break", "abc\ndef"s, "abc\r\ndef"s, "abc\r\ndef"s},
      {"NUL bytes", "a\0\nb\0"s, "a\0\r\nb\0"s, "a\0\r\nb\0"s},
      {"LF behind lead byte", "\x82\nx"s, "\x82\nx"s, "\x82\r\nx"s},
      {"CR behind lead byte", "\x82\rx"s, "\x82\rx"s, "\x82\r\nx"s},
      {"lead byte takes the CR of CR LF", "\x82\r\n"s, "\x82\r\r\n"s, "\x82\r\n"s},
      {"lead byte as second byte", "\x82\x82\x82\n"s, "\x82\x82\x82\n"s, "\x82\x82\x82\r\n"s},
      {"second byte is a lead byte, then LF", "\x82\x82\n"s, "\x82\x82\r\n"s, "\x82\x82\r\n"s},
      {"lead byte at the end", "a\n\x82"s, "a\r\n\x82"s, "a\r\n\x82"s},
      {"lead range edges", "\x81\n\x9F\n\xE0\n\xFC\n"s, "\x81\n\x9F\n\xE0\n\xFC\n"s,
       "\x81\r\n\x9F\r\n\xE0\r\n\xFC\r\n"s},
      {"high bytes that lead nothing", "\x80\n\xA0\n\xDF\n\xFD\n"s,
       "\x80\r\n\xA0\r\n\xDF\r\n\xFD\r\n"s, "\x80\r\n\xA0\r\n\xDF\r\n\xFD\r\n"s},
      {"lead byte across a 16-byte block", "0123456789abcde\x82\nz"s,
       "0123456789abcde\x82\nz"s, "0123456789abcde\x82\r\nz"s},
  };
}

// The rules read byte by byte, as plainly as they are stated.
std::string Reference(const std::string& in, CodePage cp) {
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char b = in[i];
    if (b == '\r') {
      out += "\r\n";
      // Skips the LF of a CR LF pair, or it would count as a second break. For CR CR LF the first
      // CR stands alone and the second takes the LF, which gives two breaks.
      if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
    } else if (b == '\n') {
      out += "\r\n";
    } else {
      out += b;
      // The second byte is copied without a look at its value, so a CR or LF there is never tested
      // as a break. A lead byte at the very end has no partner and stands alone.
      if (text::IsLeadByte(static_cast<unsigned char>(b), cp) && i + 1 < in.size()) out += in[++i];
    }
  }
  return out;
}

std::string RandomText(std::mt19937& rng) {
  // Breaks, NUL and bytes at and around the edges of the lead ranges, so that short texts already
  // hold many awkward neighbours. The s suffix is needed here, as a plain literal would stop at
  // the NUL.
  static const std::string kBytes = "a \r\n\0\x80\x81\x82\x9F\xA0\xDF\xE0\xFC\xFD\xFF\x7F"s;
  std::uniform_int_distribution<int> length(0, 300), pick(0, static_cast<int>(kBytes.size()) - 1),
      asciiRun(0, 90);
  std::string text;
  for (int n = length(rng); n > 0; --n) {
    text += kBytes[static_cast<std::size_t>(pick(rng))];
    // About one pick in sixteen adds up to 90 plain bytes, so long stretches without a break
    // alternate with dense ones. The text can therefore grow well past 300 bytes.
    if (pick(rng) == 0) text += std::string(static_cast<std::size_t>(asciiRun(rng)), 'x');
  }
  return text;
}

}  // namespace

TEST(LineBreaks, TableInBothCodePages) {
  for (const Case& c : Cases()) {
    EXPECT_EQ(NormaliseLineBreaks(c.input, CodePage::Cp932), c.expected932) << c.what << " (932)";
    EXPECT_EQ(NormaliseLineBreaks(c.input, CodePage::Utf8), c.expectedUtf8) << c.what << " (UTF-8)";
  }
}

// The same text with room behind it for every byte that may be added, so
// that the normalisation works in its buffer.
std::string WithRoom(const std::string& text) {
  std::string roomy;
  // The worst case is a text of lone breaks only, where each byte becomes two: three LFs need six
  // bytes, and seven are reserved.
  roomy.reserve(2 * text.size() + 1);
  // Assigning into the reserved string reuses its allocation; constructing a copy of text would
  // lose the extra room.
  roomy = text;
  return roomy;
}

TEST(LineBreaks, AgreesWithBytewiseRulesOnRandomText) {
  // The seed is fixed, so the round number in a failure message leads back to the same text.
  std::mt19937 rng(20240607);
  for (int round = 0; round < 5000; ++round) {
    const std::string text = RandomText(rng);
    for (CodePage cp : {CodePage::Cp932, CodePage::Utf8}) {
      const std::string expected = Reference(text, cp);
      // A string built from the range has little or no spare capacity, so this call covers text
      // that outgrows its buffer, and the next one covers the same text with room.
      ASSERT_EQ(NormaliseLineBreaks(std::string(text.begin(), text.end()), cp), expected) << "round " << round;
      ASSERT_EQ(NormaliseLineBreaks(WithRoom(text), cp), expected) << "round " << round << ", in place";
    }
  }
}

TEST(LineBreaks, WorksInItsOwnBufferWhenThereIsRoom) {
  for (CodePage cp : {CodePage::Cp932, CodePage::Utf8}) {
    std::string text;
    // Every third line is 82 LF CR CR LF. In 932 the first LF belongs to 0x82 and the line grows
    // from five bytes to six; in UTF-8 it is a break too and the line grows to seven.
    for (int line = 0; line < 300; ++line) text += line % 3 ? "\x82\xA0 line\n" : "\x82\n\r\r\n";
    std::string roomy = WithRoom(text);
    // Taken before the move. The text is far too long to be stored inside the string object, so
    // moving it hands over the same heap block and an equal address means no new buffer.
    const char* buffer = roomy.data();
    const std::string result = NormaliseLineBreaks(std::move(roomy), cp);
    EXPECT_EQ(result, Reference(text, cp));
    EXPECT_EQ(result.data(), buffer);
  }
}

TEST(LineBreaks, UnchangedTextKeepsItsBuffer) {
  for (CodePage cp : {CodePage::Cp932, CodePage::Utf8}) {
    std::string text;
    // Already normalised in both code pages, so no byte is added and the string needs no spare
    // room, unlike in the test above.
    for (int line = 0; line < 200; ++line) text += "\x82\xA0 line\r\n";
    const std::string copy = text;
    const char* buffer = text.data();
    const std::string result = NormaliseLineBreaks(std::move(text), cp);
    EXPECT_EQ(result, copy);
    EXPECT_EQ(result.data(), buffer);
  }
}

// ---- Writing back -------------------------------------------------------------

namespace {

using text::ForEachSavedPiece;
using text::LineBreakStyle;

// What a save writes for front + back, the pieces joined.
std::string Saved(const std::string& front, const std::string& back, LineBreakStyle style, CodePage cp) {
  std::string out;
  ForEachSavedPiece(front, back, style, cp, [&](std::string_view piece) {
    EXPECT_FALSE(piece.empty());
    out += piece;
  });
  return out;
}

// Every way of cutting text into the buffer's two pieces.
void ExpectAtEveryCut(const std::string& text, LineBreakStyle style, CodePage cp, const std::string& expected,
                      const char* what) {
  // The bound includes text.size(), so either piece may be empty. The cuts also fall between CR
  // and LF, and between a lead byte and its second byte: 82 0D 0A is split after 82 at cut 1, and
  // the result must not change.
  for (std::size_t cut = 0; cut <= text.size(); ++cut)
    EXPECT_EQ(Saved(text.substr(0, cut), text.substr(cut), style, cp), expected) << what << ", cut at " << cut;
}

}  // namespace

TEST(LineBreaksOnSave, StyleFollowsTheRawBytes) {
  struct Case {
    const char* what;
    std::string raw;
    LineBreakStyle style;
  } cases[] = {
      {"LF only", "a\nb\n"s, LineBreakStyle::Lf},
      {"no line break", "abc"s, LineBreakStyle::Lf},
      {"empty", ""s, LineBreakStyle::Lf},
      {"CR LF only", "a\r\nb\r\n"s, LineBreakStyle::CrLf},
      {"mixed", "a\r\nb\n"s, LineBreakStyle::CrLf},
      {"lone CR", "a\rb"s, LineBreakStyle::CrLf},
      {"CR behind a lead byte", "\x82\r"s, LineBreakStyle::CrLf},
  };
  // The style is found without a code page: one CR anywhere gives CrLf, even behind a lead byte,
  // and text without a CR gives Lf.
  for (const auto& c : cases) EXPECT_EQ(text::LineBreakStyleOf(c.raw), c.style) << c.what;
}

TEST(LineBreaksOnSave, LfFileWritesEachBreakAsLf) {
  struct Case {
    const char* what;
    std::string buffer;
    std::string lf932;
    std::string lfUtf8;
  } cases[] = {
      {"breaks", "a\r\nb\r\n"s, "a\nb\n"s, "a\nb\n"s},
      {"no line break", "abc"s, "abc"s, "abc"s},
      {"a CR LF added by an edit", "one\r\ntwo\r\nnew\r\n"s, "one\ntwo\nnew\n"s, "one\ntwo\nnew\n"s},
      {"lone CR typed", "a\rb\r\n"s, "a\rb\n"s, "a\rb\n"s},
      {"CR CR LF", "\r\r\n"s, "\r\n"s, "\r\n"s},
      {"CR behind a lead byte is no break", "\x82\r\n"s, "\x82\r\n"s, "\x82\n"s},
      {"even run of lead bytes", "\x82\x82\r\n"s, "\x82\x82\n"s, "\x82\x82\n"s},
      {"odd run of lead bytes", "\x82\x82\x82\r\n"s, "\x82\x82\x82\r\n"s, "\x82\x82\x82\n"s},
  };
  for (const auto& c : cases) {
    ExpectAtEveryCut(c.buffer, LineBreakStyle::Lf, CodePage::Cp932, c.lf932, c.what);
    ExpectAtEveryCut(c.buffer, LineBreakStyle::Lf, CodePage::Utf8, c.lfUtf8, c.what);
    // In CrLf style the buffer is written unchanged, even a lone CR.
    ExpectAtEveryCut(c.buffer, LineBreakStyle::CrLf, CodePage::Cp932, c.buffer, c.what);
  }
}

// A file without CR comes back byte for byte when nothing was edited.
TEST(LineBreaksOnSave, LfFileRoundTripsOnRandomText) {
  std::mt19937 rng(20261217);
  for (int round = 0; round < 3000; ++round) {
    std::string raw = RandomText(rng);
    // A CR in the raw text could not come back: CR LF would be saved as LF alone. Without CRs,
    // each break that normalising widens is narrowed again on saving.
    raw.erase(std::remove(raw.begin(), raw.end(), '\r'), raw.end());
    for (CodePage cp : {CodePage::Cp932, CodePage::Utf8}) {
      const std::string buffer = NormaliseLineBreaks(raw, cp);
      const std::size_t cut = buffer.size() / 3;
      ASSERT_EQ(Saved(buffer.substr(0, cut), buffer.substr(cut), LineBreakStyle::Lf, cp), raw) << "round " << round;
    }
  }
}
