#pragma once
// Switches the system code page for one test and restores it afterwards;
// and a code page with a name, as a test parameter.

#include <ostream>

#include "text/CodePage.h"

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

}  // namespace testing_support
