#pragma once
// The window lives in a module of its own beside the executable
// (libnumoria-window.so), loaded only when the window is to be shown: the
// terminal commands never load the toolkit's GUI, X11, EGL or fontconfig.

namespace app {

// The module's entry, as the launcher calls it.
extern "C" {
using WindowMain = int(int argc, char** argv);
}
inline constexpr const char* kWindowMainSymbol = "numoria_window_main";
inline constexpr const char* kWindowModuleName = "libnumoria-window.so";

// Loads the module and runs the window; returns the program's exit
// status. A module that cannot be loaded is said on standard error.
int RunWindow(int argc, char** argv);

}  // namespace app
