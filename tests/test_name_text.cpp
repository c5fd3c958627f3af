// File names as lines of the working buffer, in both code pages.

#include "tests/CodePageScope.h"
#include "text/CodePage.h"
#include "text/NameText.h"

#include <gtest/gtest.h>

using namespace text;

namespace {

using text::CodePage;
using testing_support::CodePageScope;

struct NameCase {
  CodePage codePage;
  std::string name, text;
};

TEST(FileNameAsText, EveryCharacterShowsOnOneLine) {
  const NameCase cases[] = {
      {CodePage::Utf8, "sub/a.txt", "sub/a.txt"},
      {CodePage::Utf8, "line\nbreak\r.txt", "line\\nbreak\\r.txt"},
      {CodePage::Utf8, "tab\t\x01\x7F.txt", "tab\\t\\x01\\x7F.txt"},
      {CodePage::Utf8, "back\\slash", "back\\\\slash"},
      {CodePage::Utf8, "\xE6\xA4\x9C\xE7\xB4\xA2.txt", "\xE6\xA4\x9C\xE7\xB4\xA2.txt"},  // 検索
      {CodePage::Utf8, "bad\xFF.txt", "bad\xEF\xBF\xBD.txt"},
      {CodePage::Cp932, "\xE6\xA4\x9C\xE7\xB4\xA2.txt", "\x8C\x9F\x8D\xF5.txt"},  // 検索
      {CodePage::Cp932, "\xF0\x9F\x98\x80.txt", "\x81\xAC.txt"},                 // an emoji: 〓
      {CodePage::Cp932, "bad\xFF.txt", "bad\x81\xAC.txt"},
      {CodePage::Cp932, "a\nb", "a\\nb"},
      // C1 controls and the controls of bidirectional text steer a terminal
      // or turn the name round: "bidi" U+202E "txt.exe" would show as
      // "bidiexe.txt".
      {CodePage::Utf8, "bidi\u202Etxt.exe", "bidi\\u202Etxt.exe"},
      {CodePage::Utf8, "c1\u0085\u009B2J\u0080\u009F", "c1\\u0085\\u009B2J\\u0080\\u009F"},
      {CodePage::Utf8, "\u202A\u202B\u202C\u202D", "\\u202A\\u202B\\u202C\\u202D"},
      {CodePage::Utf8, "\u2066x\u2067\u2068\u2069", "\\u2066x\\u2067\\u2068\\u2069"},
      {CodePage::Utf8, "\u200E\u200F\u061C.txt", "\\u200E\\u200F\\u061C.txt"},
      {CodePage::Utf8, "\u00A0\u200D\u2065\u206A\u0600", "\u00A0\u200D\u2065\u206A\u0600"},  // their neighbours show
      {CodePage::Cp932, "bidi\u202Etxt\u0085", "bidi\\u202Etxt\\u0085"},
  };
  for (const auto& c : cases) {
    for (CodePage process : {CodePage::Utf8, CodePage::Cp932}) {
      CodePageScope scope(process);  // the code page handed in counts, not the process's
      EXPECT_EQ(text::FileNameAsText(c.name, c.codePage), c.text) << c.name;
    }
  }
}

}  // namespace
