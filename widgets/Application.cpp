#include "widgets/Application.h"

#include "base/Failure.h"
#include "widgets/HintFilter.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

using namespace base;

namespace widgets {

namespace {

[[noreturn]] void DieOfProgrammingError(const char* what) {
  std::fprintf(stderr, "numoria: internal error: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace

void PrepareEventDispatcher() { qputenv("QT_NO_GLIB", "1"); }

TApplication& Application() {
  static TApplication app;
  return app;
}

TApplication::TApplication() = default;

void TApplication::Run() {
  auto* dispatcher = QAbstractEventDispatcher::instance();
  auto idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [this] {
    // An open menu owns the status bar: its entry's hint stays there.
    const bool menuOpen = qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
    if (handlerDepth_ == 0 && inMainLoop_ && !menuOpen) Idle();
  });
  inMainLoop_ = true;
  if (!terminated_) QApplication::exec();
  inMainLoop_ = false;
  QObject::disconnect(idle);
}

// A run pumps after every occurrence, hundreds of thousands of times a
// second. Calls queued inside the program are delivered at every pump;
// the rest (new input from the system, due timers, and the window's
// repaint, which Qt posts) costs system calls and painting, so a burst of
// pumps handles it at most once per kSystemPollInterval: once a frame, as
// often as a screen could show a change.
void TApplication::ProcessMessages() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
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
  } catch (const Failure& failure) {
    ShowFailure(failure);
  } catch (const std::exception& error) {
    // A broken invariant must not look like a file the user can fix.
    DieOfProgrammingError(error.what());
  } catch (...) {
    DieOfProgrammingError("an exception of unknown type");
  }
  --handlerDepth_;
  QuitIfDue();
}

void TApplication::ShowFailure(const Failure& failure) {
  std::fprintf(stderr, "%s\n", DiagnosticLine(failure).c_str());
  const std::string text = FailureBoxText(failure.what());
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(title_), QString::fromUtf8(text.c_str()),
                  QMessageBox::Ok, QApplication::activeWindow());
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

bool TApplication::Confirm(const std::string& question) {
  QMessageBox box(QMessageBox::Question, QString::fromStdString(title_), QString::fromUtf8(question.c_str()),
                  QMessageBox::Ok | QMessageBox::Cancel, QApplication::activeWindow());
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Cancel);
  box.setWindowModality(Qt::ApplicationModal);
  return box.exec() == QMessageBox::Ok;
}

void TApplication::SetShowHint(bool on) {
  showHint_ = on;
  InstallHintFilter(on);
}

void TApplication::SetHint(const std::string& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  if (onHint_) onHint_();
}

TSubscription TApplication::OnHintChanged(std::function<void()> handler) {
  onHint_ = std::move(handler);
  const unsigned route = ++hintRoute_;
  return TSubscription([this, route] {
    if (route == hintRoute_) onHint_ = nullptr;
  });
}

void TApplication::Idle() { IdleAt(QApplication::widgetAt(QCursor::pos())); }

void TApplication::IdleAt(const QWidget* w) { SetHint(GetLongHint(HintOfWidget(w))); }

}  // namespace widgets
