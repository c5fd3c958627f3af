#pragma once
// Children of the test process: signals put back as a new program finds
// them, and waits that end, with a failure naming what was waited for,
// when the child does not.

#include <sys/types.h>

#include <chrono>
#include <string>

namespace testing_support {

// In a forked child: every signal's disposition back to the default and
// none blocked, whatever the test runner's shell left ignored (a
// background job ignores SIGINT).
void ResetSignals();

// Waits for `child` to end and returns its status as waitpid gives it.
// A child still running after `limit` is killed; the wait then fails the
// test, naming `what` it waited for.
int WaitForChild(pid_t child, const std::string& what,
                 std::chrono::milliseconds limit = std::chrono::seconds(60));

// Returns once the coarse clock (what stamps files, and what the
// read-ahead reads) has passed the stamp of a file changed now: files
// written before the call are told by their times from those written
// after it and from the clock.
void WaitForTheFileClockToTick();

}  // namespace testing_support
