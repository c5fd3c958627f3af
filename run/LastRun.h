#pragma once
// What the undo would take back, told before it does: the newest recorded
// run as the user knows it.

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>

namespace run {

struct LastRunFacts {
  std::string folder;  // the run's directory text
  std::time_t time = 0;  // when the run put its first file into the record
  std::size_t fileCount = 0;  // files it rewrote that the undo would take back
};

// The newest recorded run; nullopt when there is none. Opens the record:
// Failure (naming the state folder) when it cannot be used now.
std::optional<LastRunFacts> NewestRecordedRun();

// "2026/12/17 09:05:03", local time.
std::string LocalTimeText(std::time_t time);

}  // namespace run
