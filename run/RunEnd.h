#pragma once
// The guard around a run, a listing or an undo: busy, and the commands
// that could disturb it disabled, until it ends, normally or by a failure.

#include "run/RunHost.h"
#include "run/RunState.h"

namespace run {

// Restores the idle state when the run ends, normally or by a failure.
class RunEnd {
 public:
  explicit RunEnd(RunHost& host) : host_(host) {
    Busy = true;
    host_.SetRunCommandsEnabled(false);
  }
  ~RunEnd() {
    host_.SetRunCommandsEnabled(true);
    Busy = false;
  }
  RunEnd(const RunEnd&) = delete;
  RunEnd& operator=(const RunEnd&) = delete;

 private:
  RunHost& host_;
};

}  // namespace run
