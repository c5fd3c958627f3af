#pragma once
// Switches the system code page for one test and restores it afterwards.

#include "text/CodePage.h"

namespace testing_support {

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
