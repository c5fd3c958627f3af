#pragma once
// The five counts the summary reports; zero at the start of every run.
// 64 bits: a listing adds whole files' counts, and a tree can hold more
// than 2^31 occurrences.

#include <cstdint>

namespace run {

struct RunCounters {
  std::int64_t DirCount = 0;      // directories entered
  std::int64_t FileCount = 0;     // files the file step began work on
  std::int64_t RewriteCount = 0;  // files written back
  std::int64_t ReplaceCount = 0;  // occurrences replaced
  std::int64_t SkipCount = 0;     // occurrences passed over
  bool operator==(const RunCounters&) const = default;
};

}  // namespace run
