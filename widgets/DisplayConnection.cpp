#include "widgets/DisplayConnection.h"

#include <QApplication>
#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace widgets {

namespace {

struct HeldMessage {
  QtMsgType type;
  QByteArray category;
  QString text;
};

QtMessageHandler g_previous = nullptr;
std::vector<HeldMessage> g_held;

[[noreturn]] void EndWithoutDisplay(const QString& reason) {
  std::fprintf(stderr, "numoria: cannot show the window: %s\n", reason.toLocal8Bit().constData());
  std::fflush(stderr);
  std::_Exit(1);
}

// While the platform plugin starts, its messages are held: on a fatal one
// the first of them (the plugin's own reason, such as "could not connect
// to display") is the one line said.
void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) EndWithoutDisplay((g_held.empty() ? text : g_held.front().text).section(QLatin1Char('\n'), 0, 0));
  g_held.push_back({type, context.category, text});
}

bool Unset(const char* name) { return qEnvironmentVariableIsEmpty(name); }

}  // namespace

std::unique_ptr<QApplication> OpenDisplayOrExit(int& argc, char** argv) {
  if (Unset("QT_QPA_PLATFORM") && Unset("DISPLAY") && Unset("WAYLAND_DISPLAY"))
    EndWithoutDisplay(QStringLiteral("no display (DISPLAY and WAYLAND_DISPLAY are not set)"));
  g_previous = qInstallMessageHandler(&HoldMessage);
  auto app = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(g_previous);
  for (const HeldMessage& m : g_held) {
    const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
    if (g_previous) g_previous(m.type, context, m.text);
    else qt_message_output(m.type, context, m.text);
  }
  g_held.clear();
  return app;
}

}  // namespace widgets
