#pragma once
// The guard around a run, a listing or an undo: busy, and the commands
// that could disturb it disabled, until it ends, normally or by a failure.

#include "run/RunHost.h"

namespace run {

class RunEnd {
 public:
  explicit RunEnd(RunHost& host) : host_(host) {
    host_.busy_ = true;
    host_.ForgetStopRequest();
    host_.SetRunCommandsEnabled(false);
  }
  ~RunEnd() {
    host_.SetRunCommandsEnabled(true);
    host_.busy_ = false;
  }
  RunEnd(const RunEnd&) = delete;
  RunEnd& operator=(const RunEnd&) = delete;

 private:
  RunHost& host_;
};

}  // namespace run
