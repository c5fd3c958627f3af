// Program entry: the application object, the one window, the event loop.

#include "app/VersionInfo.h"
#include "platform/Application.h"
#include "platform/Process.h"
#include "platform/ToolkitStart.h"
#include "platform/Translation.h"
#include "ui/Layout.h"
#include "ui/SDIMain.h"

#include <QApplication>
#include <QCommandLineParser>

#include <csignal>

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
// program with a message on standard error.
void ReadCommandLine(int& argc, char** argv) {
  QCoreApplication core(argc, argv);
  NameTheProgram();
  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromUtf8(version_info::kFileDescription));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.process(core);
}

}  // namespace

int main(int argc, char** argv) {
  ReadCommandLine(argc, argv);
  platform::RaiseOpenFilesLimit();
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit shows as a failed write

  platform::PrepareEventDispatcher();
  platform::ToolkitStart toolkitStart;
  QApplication qt(argc, argv);
  toolkitStart.End();
  NameTheProgram();
  QApplication::setQuitOnLastWindowClosed(false);
  platform::InstallToolkitTranslation();

  auto& app = platform::Application();
  app.Initialize();
  app.SetTitle(layout::kAppTitle);
  TSDIAppForm form;
  app.Invoke([&form] { form.FormCreate(&form); });
  form.Show();
  app.Run();
  return 0;
}
