#pragma once
// The application object: title, main loop, message pump, quit request,
// hints, and the one place where failures are shown.

#include "widgets/HintText.h"

#include <chrono>
#include <functional>
#include <string>
#include <utility>

class QWidget;

namespace base {
class Failure;
}  // namespace base

namespace widgets {

// Wrappers stand for one object of the toolkit each: never copied.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// A subscription that ends when this object goes, so that nobody calls into
// an object that is gone.
class TSubscription {
 public:
  TSubscription() = default;
  explicit TSubscription(std::function<void()> end) : end_(std::move(end)) {}
  TSubscription(TSubscription&& other) noexcept : end_(std::exchange(other.end_, {})) {}
  TSubscription& operator=(TSubscription&& other) noexcept {
    Reset();
    end_ = std::exchange(other.end_, {});
    return *this;
  }
  ~TSubscription() { Reset(); }
  void Reset() {
    if (end_) std::exchange(end_, {})();
  }

 private:
  std::function<void()> end_;
};

// Call before the QApplication is made. Makes it use Qt's own event
// dispatcher, not GLib's: GLib's makes a system call for every wake-up,
// and a run pumps after every occurrence while the frame's repaint waits
// in the queue, which asks for one; Qt's asks the system once until the
// queue is next polled.
void PrepareEventDispatcher();

class TApplication : public TObject {
 public:
  TApplication();

  void Initialize() {}
  void SetTitle(std::string utf8) { title_ = std::move(utf8); }
  const std::string& Title() const { return title_; }

  // The main event loop: handles events until the quit request is seen.
  void Run();
  // Handles every pending event, then returns; never waits, runs no idle
  // step; a quit request met meanwhile is only recorded.
  void ProcessMessages();
  // Blocks until at least one event has arrived and been handled.
  void HandleMessage();

  // The quit request (closing the main window): recorded, acted on by the
  // main loop once no handler is running.
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Forgets a quit request, so that the main loop can run again (several
  // sessions of it in one process, as in tests).
  void ClearQuitRequest() { terminated_ = false; }

  // Every event handler is entered through here: a Failure raised inside it
  // ends the handler and is shown in the failure box; nothing crosses into
  // the toolkit's frames. Any other exception is a programming error, not
  // the user's: it is written to standard error and the program aborts.
  void Invoke(const std::function<void()>& handler);
  void ShowFailure(const base::Failure& failure);
  // A question in a box like the failure box (modal, titled with the
  // application title), with OK as the default and Cancel. True for OK.
  bool Confirm(const std::string& question);
  int HandlerDepth() const { return handlerDepth_; }

  // Hints: the current hint (UTF-8) and its change event.
  void SetShowHint(bool on);
  bool ShowHint() const { return showHint_; }
  void SetHint(const std::string& hint);
  const std::string& Hint() const { return hint_; }
  // The hint-changed event: handler runs at every change until the
  // subscription ends (one subscriber at a time).
  [[nodiscard]] TSubscription OnHintChanged(std::function<void()> handler);
  bool HintRouted() const { return static_cast<bool>(onHint_); }

  // The idle step of the main loop: the hint of the control under the
  // pointer becomes the current hint.
  void Idle();
  // The same for the control w (none: nullptr).
  void IdleAt(const QWidget* w);

 private:
  void QuitIfDue();

  static constexpr std::chrono::microseconds kSystemPollInterval{16000};  // a frame at 60 Hz
  std::chrono::steady_clock::time_point lastSystemPoll_{};
  std::string title_;
  std::string hint_;
  bool showHint_ = false;
  bool terminated_ = false;
  bool inMainLoop_ = false;
  int handlerDepth_ = 0;
  std::function<void()> onHint_;
  unsigned hintRoute_ = 0;  // which subscription onHint_ belongs to
};

// The one application object of the process.
TApplication& Application();

}  // namespace widgets
