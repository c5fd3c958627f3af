#pragma once
// Switches the system code page for one test and restores it afterwards;
// and a code page with a name, as a test parameter.

#include <ostream>

#include "text/CodePage.h"

namespace testing_support {

struct CodePageCase {
  const char* name;
  platform::CodePage cp;
};

inline void PrintTo(const CodePageCase& c, std::ostream* os) { *os << c.name; }

class CodePageScope {
 public:
  explicit CodePageScope(platform::CodePage cp) : saved_(platform::SystemCodePage()) {
    platform::SetSystemCodePage(cp);
  }
  ~CodePageScope() { platform::SetSystemCodePage(saved_); }
  CodePageScope(const CodePageScope&) = delete;
  CodePageScope& operator=(const CodePageScope&) = delete;

 private:
  platform::CodePage saved_;
};

}  // namespace testing_support
