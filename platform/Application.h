#pragma once
// The application object: title, main loop, message pump, quit request,
// hints, and the one place where failures are shown.

#include <chrono>
#include <functional>
#include <string>

class QWidget;

namespace platform {

class TObject {
 public:
  virtual ~TObject() = default;
};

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

  // Every event handler is entered through here: a failure raised inside it
  // ends the handler and is shown in the failure box; nothing crosses into
  // the toolkit's frames.
  void Invoke(const std::function<void()>& handler);
  void ShowException(const std::exception& failure);
  int HandlerDepth() const { return handlerDepth_; }

  // Hints: the current hint (UTF-8) and its change event.
  void SetShowHint(bool on);
  bool ShowHint() const { return showHint_; }
  void SetHint(const std::string& hint);
  const std::string& Hint() const { return hint_; }
  std::function<void()> OnHint;

  // The idle step of the main loop: the hint of the control under the
  // pointer becomes the current hint.
  void Idle();
  // The same for the control w (none: nullptr).
  void IdleAt(const QWidget* w);

 private:
  void QuitIfDue();

  static constexpr std::chrono::microseconds kSystemPollInterval{1000};
  std::chrono::steady_clock::time_point lastSystemPoll_{};
  std::string title_;
  std::string hint_;
  bool showHint_ = false;
  bool terminated_ = false;
  bool inMainLoop_ = false;
  int handlerDepth_ = 0;
};

// The one application object of the process.
TApplication& Application();

// A hint's parts: before and after the first "|" that is not the second
// byte of a double-byte character.
std::string GetShortHint(const std::string& hint);
std::string GetLongHint(const std::string& hint);

}  // namespace platform
