#pragma once
// State of the replacement run that outlives an event: the busy flag and
// the five counters the summary reports.

#include <cstdint>

// True exactly while a run is under way; only the run driver writes it.
inline bool Busy = false;

// Counters of the current (or last) run, reset at the start of every run.
inline std::int32_t DirCount = 0;      // directories entered
inline std::int32_t FileCount = 0;     // files the file step began work on
inline std::int32_t RewriteCount = 0;  // files written back
inline std::int32_t ReplaceCount = 0;  // occurrences replaced
inline std::int32_t SkipCount = 0;     // occurrences passed over
