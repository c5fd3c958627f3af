#pragma once
// The toolkit's start. A fatal message of the toolkit while the GUI
// application object is made (no display to be reached, no platform
// plugin to be loaded) is the environment's fault, not a broken
// program's: while a ToolkitStart lives, it ends the program with exit
// code 1 and the toolkit's own words on standard error, instead of an
// abort and a core dump.

#include <QtGlobal>

namespace platform {

class ToolkitStart {
 public:
  ToolkitStart();
  ~ToolkitStart() { End(); }
  // The application object is made: the toolkit's fatal messages abort again.
  void End();
  ToolkitStart(const ToolkitStart&) = delete;
  ToolkitStart& operator=(const ToolkitStart&) = delete;

 private:
  QtMessageHandler previous_;
  bool ended_ = false;
};

}  // namespace platform
