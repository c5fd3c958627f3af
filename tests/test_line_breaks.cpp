// Line-break normalisation: every lone CR or LF becomes CR LF, and the byte
// behind a lead byte of the code page is never taken for a break.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/LineBreaks.h"

using namespace std::string_literals;
using platform::CodePage;
using platform::NormaliseLineBreaks;

namespace {

struct Case {
  const char* what;
  std::string input;
  std::string expected932;
  std::string expectedUtf8;
};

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
      if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
    } else if (b == '\n') {
      out += "\r\n";
    } else {
      out += b;
      if (platform::IsLeadByte(static_cast<unsigned char>(b), cp) && i + 1 < in.size()) out += in[++i];
    }
  }
  return out;
}

std::string RandomText(std::mt19937& rng) {
  static const std::string kBytes = "a \r\n\0\x80\x81\x82\x9F\xA0\xDF\xE0\xFC\xFD\xFF\x7F"s;
  std::uniform_int_distribution<int> length(0, 300), pick(0, static_cast<int>(kBytes.size()) - 1),
      asciiRun(0, 90);
  std::string text;
  for (int n = length(rng); n > 0; --n) {
    text += kBytes[static_cast<std::size_t>(pick(rng))];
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

TEST(LineBreaks, AgreesWithBytewiseRulesOnRandomText) {
  std::mt19937 rng(20240607);
  for (int round = 0; round < 5000; ++round) {
    const std::string text = RandomText(rng);
    for (CodePage cp : {CodePage::Cp932, CodePage::Utf8})
      ASSERT_EQ(NormaliseLineBreaks(text, cp), Reference(text, cp)) << "round " << round;
  }
}

TEST(LineBreaks, UnchangedTextKeepsItsBuffer) {
  for (CodePage cp : {CodePage::Cp932, CodePage::Utf8}) {
    std::string text;
    for (int line = 0; line < 200; ++line) text += "\x82\xA0 line\r\n";
    const std::string copy = text;
    const char* buffer = text.data();
    const std::string result = NormaliseLineBreaks(std::move(text), cp);
    EXPECT_EQ(result, copy);
    EXPECT_EQ(result.data(), buffer);
  }
}
