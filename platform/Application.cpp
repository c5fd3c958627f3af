#include "platform/Application.h"

#include "platform/CodePage.h"
#include "platform/Codec.h"
#include "platform/Failure.h"
#include "platform/HintFilter.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QWidget>

#include <cstdio>
#include <stdexcept>

namespace platform {
namespace {

// The "|" that separates a hint's parts, in the hint's code-page bytes: a
// "|" that is the second byte of a double-byte character is no separator.
std::size_t HintSeparator(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '|' && !IsSecondByte(bytes, i)) return i;
  return std::string::npos;
}

enum class HintPart { Short, Long };

std::string HintPartOf(const std::string& hint, HintPart part) {
  const std::string bytes = Ansi(hint);
  const auto i = HintSeparator(bytes);
  if (i == std::string::npos) return hint;
  const std::string_view piece = part == HintPart::Short ? std::string_view(bytes).substr(0, i)
                                                         : std::string_view(bytes).substr(i + 1);
  return DecodeText(piece).toStdString();
}

}  // namespace

TApplication& Application() {
  static TApplication app;
  return app;
}

TApplication::TApplication() = default;

void TApplication::Run() {
  auto* dispatcher = QAbstractEventDispatcher::instance();
  auto idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
    if (handlerDepth_ == 0 && inMainLoop_) Idle();
  });
  inMainLoop_ = true;
  if (!terminated_) QApplication::exec();
  inMainLoop_ = false;
  QObject::disconnect(idle);
}

// A run pumps after every occurrence, hundreds of thousands of times a
// second. Events posted inside the program are delivered at every pump;
// asking the system for new input (and running due timers) costs a system
// call, so a burst of pumps asks at most once per kSystemPollInterval, far
// below what anyone could notice.
void TApplication::ProcessMessages() {
  QCoreApplication::sendPostedEvents();
  const auto now = std::chrono::steady_clock::now();
  if (now - lastSystemPoll_ < kSystemPollInterval) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  lastSystemPoll_ = std::chrono::steady_clock::now();
}

void TApplication::HandleMessage() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

void TApplication::Terminate() {
  terminated_ = true;
  QuitIfDue();
}

void TApplication::QuitIfDue() {
  if (terminated_ && handlerDepth_ == 0 && inMainLoop_) QCoreApplication::quit();
}

void TApplication::Invoke(const std::function<void()>& handler) {
  ++handlerDepth_;
  try {
    handler();
  } catch (const std::exception& failure) {
    ShowException(failure);
  } catch (...) {
    // Nothing may cross into the toolkit's frames.
    ShowException(std::runtime_error("unknown failure"));
  }
  --handlerDepth_;
  QuitIfDue();
}

void TApplication::ShowException(const std::exception& failure) {
  std::fprintf(stderr, "%s\n", DiagnosticLine(failure).c_str());
  const std::string text = FailureBoxText(failure.what());
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(title_), QString::fromUtf8(text.c_str()),
                  QMessageBox::Ok, QApplication::activeWindow());
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void TApplication::SetShowHint(bool on) {
  showHint_ = on;
  InstallHintFilter(on);
}

void TApplication::SetHint(const std::string& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  if (OnHint) OnHint();
}

void TApplication::Idle() { IdleAt(QApplication::widgetAt(QCursor::pos())); }

void TApplication::IdleAt(const QWidget* w) { SetHint(GetLongHint(HintOfWidget(w))); }

std::string GetShortHint(const std::string& hint) { return HintPartOf(hint, HintPart::Short); }

std::string GetLongHint(const std::string& hint) { return HintPartOf(hint, HintPart::Long); }

}  // namespace platform
