#include "term/KeyPrompt.h"

#include "base/StopSignals.h"
#include "text/CodePage.h"
#include "text/HiddenControls.h"
#include "term/UserTerminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace term {

namespace {

// Ctrl+Z during a wait, noted by its handler; the wait acts on it.
volatile sig_atomic_t g_suspendAsked = 0;
void NoteSuspend(int) { g_suspendAsked = 1; }

// Single keys without Enter and without echo; Ctrl+C still raises SIGINT.
// The settings are put back however the wait ends, and while Ctrl+Z has
// the program stopped.
class RawKeys {
 public:
  explicit RawKeys(int fd) : fd_(fd) {
    if (::tcgetattr(fd_, &saved_) != 0) return;
    raw_ = saved_;
    raw_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw_.c_cc[VMIN] = 1;
    raw_.c_cc[VTIME] = 0;
    active_ = ::tcsetattr(fd_, TCSANOW, &raw_) == 0;
    if (!active_) return;
    g_suspendAsked = 0;
    struct sigaction note {};
    note.sa_handler = NoteSuspend;
    sigemptyset(&note.sa_mask);
    note.sa_flags = 0;  // the wait's poll returns to act on it
    ::sigaction(SIGTSTP, &note, &beforeSuspend_);
    // Where stopping was ignored when we started, it stays ignored.
    if (beforeSuspend_.sa_handler == SIG_IGN) ::sigaction(SIGTSTP, &beforeSuspend_, nullptr);
  }
  ~RawKeys() {
    if (!active_) return;
    ::sigaction(SIGTSTP, &beforeSuspend_, nullptr);
    ::tcsetattr(fd_, TCSANOW, &saved_);
  }
  RawKeys(const RawKeys&) = delete;
  RawKeys& operator=(const RawKeys&) = delete;

  static bool SuspendAsked() { return g_suspendAsked != 0; }

  // Stops the program as Ctrl+Z asks, the terminal in its own settings,
  // and takes the keys again once the program goes on.
  void Suspend() {
    g_suspendAsked = 0;
    struct sigaction note {};
    ::sigaction(SIGTSTP, nullptr, &note);
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    ::tcsetattr(fd_, TCSANOW, &saved_);
    ::sigaction(SIGTSTP, &stop, nullptr);
    ::raise(SIGTSTP);  // returns once continued
    ::sigaction(SIGTSTP, &note, nullptr);
    ::tcsetattr(fd_, TCSANOW, &raw_);
  }

 private:
  int fd_;
  termios saved_{};
  termios raw_{};
  bool active_ = false;
  struct sigaction beforeSuspend_ {};
};


std::optional<run::Decision> DecisionOfKey(char key) {
  switch (key) {
    case 'y': case 'Y': return run::Decision::Replace;
    case 'n': case 'N': return run::Decision::Skip;
    case 'a': case 'A': return run::Decision::ReplaceRestOfFile;
    case 'q': case 'Q': return run::Decision::Stop;
    default: return std::nullopt;
  }
}

// Waits until standard input or the signals' pipe is readable, a stop
// signal is caught, or Ctrl+Z asks to stop the program. Ctrl+Z is let in
// only while the wait sleeps, so that none is missed.
void WaitForInput(int wakeFd) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  sigset_t suspend, before;
  sigemptyset(&suspend);
  sigaddset(&suspend, SIGTSTP);
  ::pthread_sigmask(SIG_BLOCK, &suspend, &before);
  sigset_t during = before;
  sigdelset(&during, SIGTSTP);
  while (!base::StopSignals::Caught() && !RawKeys::SuspendAsked()) {
    if (::ppoll(fds, wakeFd >= 0 ? 2 : 1, nullptr, &during) >= 0 || errno != EINTR) break;
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

Marking MarkingFor(int outputFd) {
  const char* noColor = std::getenv("NO_COLOR");
  if ((noColor && *noColor) || !::isatty(outputFd) || DumbTerminal()) return Marking::Brackets;
  return Marking::ReverseVideo;
}

namespace {

void AppendShown(std::string& out, std::string_view bytes, text::CodePage cp) {
  for (std::size_t at = 0; at < bytes.size();) {
    const text::TextCharacter character = text::CharacterIn(bytes, at, cp);
    const std::string_view piece = bytes.substr(at, character.length);
    at += piece.size();
    const char32_t c = character.code;
    if (!character.decoded) {
      for (const char b : piece) out += text::ByteEscape(static_cast<unsigned char>(b));
    } else if (c < 0x20 && c != '\t') {
      out += '^';
      out += static_cast<char>(c + 0x40);
    } else if (c == 0x7F) {
      out += "^?";
    } else if (text::IsHiddenControl(c)) {
      out += text::UnicodeEscape(c);
    } else {
      out += piece;
    }
  }
}

}  // namespace

std::string OccurrenceLine(std::string_view text, std::size_t selStart, std::size_t selLength, Marking marking,
                           text::CodePage cp) {
  selStart = std::min(selStart, text.size());
  const std::size_t selEnd = std::min(selStart + selLength, text.size());
  const std::size_t lineStart = selStart == 0 ? 0 : text.rfind('\n', selStart - 1) + 1;  // npos + 1 == 0
  std::size_t lineEnd = text.find_first_of("\r\n", selEnd);
  if (lineEnd == std::string_view::npos) lineEnd = text.size();
  std::size_t lineNumber = 1;
  for (std::size_t i = 0; i < lineStart; ++i) lineNumber += text[i] == '\n';

  std::string out = std::to_string(lineNumber) + ": ";
  AppendShown(out, text.substr(lineStart, selStart - lineStart), cp);
  out += marking == Marking::ReverseVideo ? "\x1b[7m" : "[[";
  AppendShown(out, text.substr(selStart, selEnd - selStart), cp);
  out += marking == Marking::ReverseVideo ? "\x1b[27m" : "]]";
  AppendShown(out, text.substr(selEnd, lineEnd - selEnd), cp);
  out += '\n';
  return out;
}

Answer AskForDecision(const base::StopSignals& stop, const UserTerminal& terminal) {
  const auto Write = [&terminal](std::string_view bytes) { terminal.Write(bytes.data(), bytes.size()); };
  const std::string prompt = text::Ansi(base::Text("Terminal", kPromptText), text::SystemCodePage());
  // Keys first, then the question: a key (or Ctrl+Z) typed as soon as it
  // shows is taken as an answer.
  RawKeys raw(STDIN_FILENO);
  Write(prompt);
  for (;;) {
    if (base::StopSignals::Caught()) {
      Write("\n");
      return {run::Decision::Stop, true};
    }
    WaitForInput(stop.WakeFd());
    if (base::StopSignals::Caught()) continue;
    if (RawKeys::SuspendAsked()) {
      Write("\n");
      raw.Suspend();
      Write(prompt);
      continue;
    }
    char keys[16];
    const ssize_t n = ::read(STDIN_FILENO, keys, sizeof keys);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {  // no one left to answer
      Write("\n");
      return {run::Decision::Stop, true};
    }
    // One key is one byte; a longer sequence (an arrow, a wide character)
    // is no answer.
    if (const auto decision = n == 1 ? DecisionOfKey(keys[0]) : std::nullopt) {
      Write(std::string(1, keys[0]) + "\n");
      return {*decision, false};
    }
    Write("\n" + prompt);
  }
}

}  // namespace term
