// Test entry: one QApplication for every test, offscreen unless told
// otherwise, so the real widgets can be driven without a display.
#include <QApplication>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit must show as a short write
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
