#pragma once
// Switches the system code page for one test and restores it afterwards
// (what the test hosts report and the front ends read); a code page with a
// name, as a test parameter; and the program's texts in the code page the
// test selected.

#include <ostream>
#include <string>
#include <string_view>

#include "text/CodePage.h"
#include "text/NameText.h"

namespace testing_support {

struct CodePageCase {
  const char* name;
  text::CodePage cp;
};

inline void PrintTo(const CodePageCase& c, std::ostream* os) { *os << c.name; }

class CodePageScope {
 public:
  explicit CodePageScope(text::CodePage cp) : saved_(text::SystemCodePage()) {
    text::SetSystemCodePage(cp);
  }
  ~CodePageScope() { text::SetSystemCodePage(saved_); }
  CodePageScope(const CodePageScope&) = delete;
  CodePageScope& operator=(const CodePageScope&) = delete;

 private:
  text::CodePage saved_;
};

// A UI constant, and a file name as the reports show it, in the code page
// the test selected.
inline std::string Ansi(std::string_view utf8) { return text::Ansi(utf8, text::SystemCodePage()); }
inline std::string FileNameAsText(std::string_view name) { return text::FileNameAsText(name, text::SystemCodePage()); }

}  // namespace testing_support
