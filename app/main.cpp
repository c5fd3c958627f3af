// Program entry: the terminal commands, or the application object, the one
// window and the event loop.

#include "app/VersionInfo.h"
#include "term/TerminalMain.h"
#include "ui/Layout.h"
#include "ui/SDIMain.h"
#include "widgets/Application.h"
#include "widgets/DisplayConnection.h"
#include "widgets/Process.h"
#include "widgets/TerminationSignals.h"
#include "term/Translation.h"

#include <QApplication>
#include <QCommandLineParser>

#include <csignal>
#include <cstdlib>

namespace {

// No display name: Qt would append it to every window title.
void NameTheProgram() {
  QCoreApplication::setApplicationName("numoria");
  QCoreApplication::setApplicationVersion(version_info::kFileVersion);
  QCoreApplication::setOrganizationName(version_info::kCompanyName);
  QGuiApplication::setDesktopFileName("numoria");
}

// --help and --version answer without a display, so the command line is
// read before the GUI application exists; an unknown option ends the
// program with a message on standard error. Under a Japanese locale the
// parser speaks Japanese, written in the code page (the toolkit would
// write UTF-8 whatever the locale).
void ReadCommandLine(int& argc, char** argv) {
  QCoreApplication core(argc, argv);
  NameTheProgram();
  if (platform::JapaneseMessages()) platform::InstallParserTranslation();
  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromUtf8(version_info::kFileDescription));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  if (!parser.parse(QCoreApplication::arguments())) {
    platform::WriteToTerminal(stderr, QCoreApplication::applicationName() + ": " + parser.errorText() + '\n');
    std::exit(EXIT_FAILURE);
  }
  if (parser.isSet(version)) {
    platform::WriteToTerminal(stdout, QCoreApplication::applicationName() + ' ' + QCoreApplication::applicationVersion() + '\n');
    std::exit(EXIT_SUCCESS);
  }
  if (parser.isSet(help)) {
    platform::WriteToTerminal(stdout, parser.helpText());
    std::exit(EXIT_SUCCESS);
  }
  parser.process(core);  // --help-all, with the toolkit's own options
}

}  // namespace

int main(int argc, char** argv) {
  platform::RaiseOpenFilesLimit();
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit shows as a failed write
  // replace, list and undo: the same run from a terminal, without a window.
  if (term::IsTerminalCommand(argc, argv)) return term::RunTerminalCommand(argc, argv);

  ReadCommandLine(argc, argv);

  platform::PrepareEventDispatcher();
  const auto qt = platform::OpenDisplayOrExit(argc, argv);
  NameTheProgram();
  QApplication::setQuitOnLastWindowClosed(false);
  platform::InstallToolkitTranslation();

  auto& app = platform::Application();
  app.Initialize();
  app.SetTitle(layout::kAppTitle);
  TSDIAppForm form;
  app.Invoke([&form] { form.FormCreate(&form); });
  const platform::TSubscription endRequests = platform::WatchTerminationSignals([&form] { form.EndOnSignal(); });
  form.Show();
  app.Run();
  return 0;
}
