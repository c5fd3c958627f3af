#pragma once
// The GUI application object, made only where a display can be reached.

#include <memory>

class QApplication;

namespace widgets {

// Makes the QApplication. Where no display can be reached, says why on
// standard error in one line and ends the program with 1, instead of Qt's
// abort().
std::unique_ptr<QApplication> OpenDisplayOrExit(int& argc, char** argv);

}  // namespace widgets
