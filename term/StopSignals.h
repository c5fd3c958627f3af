#pragma once
// SIGINT (Ctrl+C), SIGTERM and SIGHUP while a terminal command works:
// taken as a request to stop, never as a kill. The handler only notes the
// signal; the run polls the note between occurrences and files, so a save
// under way always finishes (or is rolled back) first. A wait for a key
// watches WakeFd() beside the terminal, so a signal ends the wait at once.

namespace term {

class StopSignals {
 public:
  StopSignals();
  // Puts the earlier dispositions back.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Whether one of the signals has come since the watch began.
  static bool Caught();
  // Readable once a signal has come; -1 when no pipe could be made.
  int WakeFd() const;
};

}  // namespace term
