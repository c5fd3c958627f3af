#pragma once
// SIGINT (Ctrl+C), SIGTERM and SIGHUP (the end of a desktop session) taken
// as a request to stop, never as a kill: the handler only notes the signal
// and makes a pipe readable. The terminal polls the note between
// occurrences and files and watches the pipe while it waits for a key; the
// window watches the pipe from its event loop. Either way a save under way
// always finishes, or is taken back, first. One watch at a time.

#include "base/FileDescriptor.h"

#include <csignal>

namespace base {

// What becomes of a signal that whoever started the program ignores.
enum class InheritedIgnore {
  Keep,      // stays ignored (nohup, a background job)
  Override,  // is noted like the others
};

class StopSignals {
 public:
  explicit StopSignals(InheritedIgnore ignored);
  // Puts the earlier dispositions and the signal mask back.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Whether one of the signals has come since the watch began.
  static bool Caught();
  // Readable once a signal has come; -1 when no pipe could be made.
  int WakeFd() const { return readEnd_.get(); }
  // Reads the pipe empty, once the signals noted have been acted on.
  void Drain() const;

 private:
  FileDescriptor readEnd_;
  FileDescriptor writeEnd_;
  struct sigaction before_[3] = {};
  sigset_t blockedBefore_{};
};

}  // namespace base
