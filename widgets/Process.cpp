#include "widgets/Process.h"

#include <QCoreApplication>
#include <QFile>

#include <optional>
#include <sys/resource.h>

namespace platform {
namespace {
std::optional<std::string> g_executablePath;
}

std::string ExecutablePath() {
  if (g_executablePath) return *g_executablePath;
  return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

void SetExecutablePath(std::string path) {
  if (path.empty()) {
    g_executablePath.reset();
  } else {
    g_executablePath = std::move(path);
  }
}

void RaiseOpenFilesLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace platform
