// Program entry: the terminal commands, or --help and --version, or the
// window, loaded from its module only then.

#include "app/CommandLine.h"
#include "app/WindowModule.h"
#include "term/TerminalMain.h"

#include <sys/resource.h>

#include <csignal>

namespace {

// As many descriptors as the system allows: the walk holds a few per
// folder level, and the read-ahead and the undo record some more.
void RaiseOpenFilesLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

int main(int argc, char** argv) {
  RaiseOpenFilesLimit();
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit shows as a failed write
  // replace, list and undo: the same run from a terminal, without a window.
  if (term::IsTerminalCommand(argc, argv)) return term::RunTerminalCommand(argc, argv);
  app::ReadCommandLine(argc, argv);
  return app::RunWindow(argc, argv);
}
