#include "base/StopSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace base {

namespace {

constexpr std::array kSignals{SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_caught = 0;
volatile int g_wakeFd = -1;  // the pipe's write end, for the handler

extern "C" void NoteStopSignal(int) {
  const int saved = errno;
  g_caught = 1;
  const char byte = 1;
  if (g_wakeFd >= 0) (void)!::write(g_wakeFd, &byte, 1);  // a full pipe already holds a note
  errno = saved;
}

}  // namespace

StopSignals::StopSignals(InheritedIgnore ignored) {
  static_assert(sizeof before_ / sizeof before_[0] == kSignals.size());
  g_caught = 0;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    readEnd_.Reset(ends[0]);
    writeEnd_.Reset(ends[1]);
  }
  g_wakeFd = writeEnd_.get();
  struct sigaction note {};
  note.sa_handler = &NoteStopSignal;
  note.sa_flags = SA_RESTART;  // a save's system calls go on as if nothing happened
  sigemptyset(&note.sa_mask);
  sigset_t ours;
  sigemptyset(&ours);
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    ::sigaction(kSignals[i], &note, &before_[i]);
    if (ignored == InheritedIgnore::Keep && before_[i].sa_handler == SIG_IGN)
      ::sigaction(kSignals[i], &before_[i], nullptr);
    sigaddset(&ours, kSignals[i]);
  }
  // Blocked signals would never stop a wait; one that came while they were
  // blocked, before the watch began, is noted now.
  ::sigprocmask(SIG_UNBLOCK, &ours, &blockedBefore_);
}

StopSignals::~StopSignals() {
  ::sigprocmask(SIG_SETMASK, &blockedBefore_, nullptr);
  for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &before_[i], nullptr);
  g_wakeFd = -1;
}

bool StopSignals::Caught() { return g_caught != 0; }

void StopSignals::Drain() const {
  char drained[64];
  while (readEnd_ && ::read(readEnd_.get(), drained, sizeof drained) > 0) {
  }
}

}  // namespace base
