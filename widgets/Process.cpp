/*
 * Reports the executable's path as Qt finds it, unless a process-wide override is set.
 */
#include "widgets/Process.h"

#include <QCoreApplication>
#include <QFile>

#include <optional>

namespace widgets {
namespace {
std::optional<std::string> g_executablePath;
}

std::string ExecutablePath() {
  if (g_executablePath) return *g_executablePath;
  // Qt needs its application object to exist by now.
  return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

void SetExecutablePath(std::string path) {
  if (path.empty()) {
    g_executablePath.reset();
  } else {
    g_executablePath = std::move(path);
  }
}
}  // namespace widgets
