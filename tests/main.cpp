// Test entry: one QApplication for every test, offscreen unless told
// otherwise, so the real widgets can be driven without a display.
#include "undo/RecordSweeper.h"
#include "widgets/Application.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <cstdio>
#include <cstdlib>

namespace {

// The offscreen platform reports what it cannot do (raise, grab, size
// hints); that says nothing about the program.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (message.startsWith("This plugin does not support") || message.startsWith("QStandardPaths:")) return;
  std::fprintf(stderr, "%s\n", qPrintable(message));
  if (type == QtFatalMsg) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(QuietMessages);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit must show as a short write
  // Runs record what they rewrite for the undo: never in the user's own
  // state folder.
  char state[] = "/tmp/numoria-test-state-XXXXXX";
  if (!mkdtemp(state)) return 1;
  setenv("XDG_STATE_HOME", state, 1);
  testing::InitGoogleTest(&argc, argv);
  widgets::PrepareEventDispatcher();
  QApplication app(argc, argv);
  const int result = RUN_ALL_TESTS();
  undo::RecordSweeper::Instance().Drain();
  std::error_code ignored;
  std::filesystem::remove_all(state, ignored);
  return result;
}
