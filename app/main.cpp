// Program entry: the application object, the one window, the event loop.

#include "app/VersionInfo.h"
#include "platform/Application.h"
#include "platform/Process.h"
#include "ui/Layout.h"
#include "ui/SDIMain.h"

#include <QApplication>

#include <csignal>

int main(int argc, char** argv) {
  platform::RaiseOpenFilesLimit();
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit shows as a failed write

  QApplication qt(argc, argv);
  QApplication::setApplicationName("numoria");
  QApplication::setApplicationDisplayName(version_info::kProductName);
  QApplication::setApplicationVersion(version_info::kFileVersion);
  QApplication::setOrganizationName(version_info::kCompanyName);
  QApplication::setDesktopFileName("numoria");
  QApplication::setQuitOnLastWindowClosed(false);

  auto& app = platform::Application();
  app.Initialize();
  app.SetTitle(layout::kAppTitle);
  TSDIAppForm form;
  app.Invoke([&form] { form.FormCreate(&form); });
  form.Show();
  app.Run();
  return 0;
}
