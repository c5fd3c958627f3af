// The window module's entry: the application object, the one window and
// the event loop.

#include "app/VersionInfo.h"
#include "base/Texts.h"
#include "app/WindowModule.h"
#include "term/Translation.h"
#include "ui/Layout.h"
#include "ui/SDIMain.h"
#include "widgets/Application.h"
#include "widgets/DisplayConnection.h"
#include "widgets/TerminationSignals.h"

#include <QApplication>

namespace {

// No display name: Qt would append it to every window title.
void NameTheProgram() {
  QCoreApplication::setApplicationName("numoria");
  QCoreApplication::setApplicationVersion(version_info::kFileVersion);
  QCoreApplication::setOrganizationName(version_info::kCompanyName);
  QGuiApplication::setDesktopFileName("io.github.numoria.numoria");
}

}  // namespace

// C linkage keeps the name unmangled and default visibility exports it, so that dlsym in RunWindow
// finds it under kWindowMainSymbol.
extern "C" __attribute__((visibility("default"))) int numoria_window_main(int argc, char** argv) {
  // dlsym checks no types: this ties the signature to the one the launcher casts to.
  static_assert(std::is_same_v<decltype(numoria_window_main), app::WindowMain>);
  widgets::PrepareEventDispatcher();
  const auto qt = widgets::OpenDisplayOrExit(argc, argv);
  NameTheProgram();
  QApplication::setQuitOnLastWindowClosed(false);
  term::InstallTranslations(term::ChosenLanguage());

  auto& app = widgets::Application();
  app.Initialize();
  // base::Text yields the Japanese source while no translation is handed in, so the title is
  // fetched after the translations are installed.
  app.SetTitle(base::Text("Window", layout::kAppTitle));
  TSDIAppForm form;
  app.Invoke([&form] { form.FormCreate(&form); });
  // Declared after form, hence destroyed before it: the callback holds a reference to form.
  const widgets::TSubscription endRequests = widgets::WatchTerminationSignals([&form] { form.EndOnSignal(); });
  form.Show();
  app.Run();
  return 0;
}
