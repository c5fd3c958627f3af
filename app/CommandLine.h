#pragma once
// What the program's own command line asks before there is a window:
// --help and --version answer on the terminal, without a display.

namespace app {

// Reads the options; answers --help, --help-all and --version and ends
// the program, as it does with a message on standard error for an
// unknown option. Returns when the window is to be shown.
void ReadCommandLine(int argc, char** argv);

}  // namespace app
