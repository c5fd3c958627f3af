#pragma once
// What tests of the run and the window share, free of the toolkit: a
// scratch folder of files, the five counts and the summary they make.

#include "tests/CodePageScope.h"

#include <gtest/gtest.h>
#include "text/CodePage.h"
#include "text/FileEncoding.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>

namespace testing_support {

namespace fs = std::filesystem;

// A scratch folder, removed at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& Path() const { return path_; }  // with its trailing "/"
  std::string operator/(const std::string& relative) const { return path_ + relative; }
  void Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;
  void MakeDir(const std::string& relative) const;
  // Every regular file below the folder, relative path → content.
  std::map<std::string, std::string> Files() const;

 private:
  std::string path_;
};

struct Counters {
  std::int64_t dirs, files, rewrites, replaces, skips;
  bool operator==(const Counters&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Counters& c);

// The summary the run writes, in the code page in force.
std::string SummaryText(const Counters& c);

// UTF-8 text as the bytes of a file in the encoding, with the byte-order
// mark that UTF-16 needs.
std::string InEncoding(const std::string& utf8, text::FileEncoding encoding);

}  // namespace testing_support
