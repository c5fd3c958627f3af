/*
 * Swaps in a message handler that ends the program on a fatal toolkit message and passes the
 * others to the handler it replaced.
 */
#include "platform/ToolkitStart.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

QtMessageHandler toolkitHandler = nullptr;

void EndOnFatalMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    toolkitHandler(type, context, message);
    return;
  }
  std::fprintf(stderr, "%s\nnumoria: the window system cannot be used; the program ends.\n",
               message.toLocal8Bit().constData());
  std::fflush(stderr);
  std::_Exit(EXIT_FAILURE);
}

}  // namespace

ToolkitStart::ToolkitStart() : previous_(qInstallMessageHandler(EndOnFatalMessage)) { toolkitHandler = previous_; }

void ToolkitStart::End() {
  // The destructor calls this again after an explicit End, and must not put the old handler over a
  // newer one.
  if (ended_) return;
  ended_ = true;
  qInstallMessageHandler(previous_);
}

}  // namespace platform
