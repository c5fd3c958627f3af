#include "term/StopSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace term {

namespace {

constexpr std::array kSignals{SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_caught = 0;
int g_wake[2] = {-1, -1};
std::array<struct sigaction, kSignals.size()> g_before{};
sigset_t g_blockedBefore;

extern "C" void NoteStopSignal(int) {
  const int saved = errno;
  g_caught = 1;
  const char byte = 1;
  if (g_wake[1] >= 0) (void)!::write(g_wake[1], &byte, 1);  // a full pipe already holds a note
  errno = saved;
}

}  // namespace

StopSignals::StopSignals() {
  g_caught = 0;
  if (::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  struct sigaction note {};
  note.sa_handler = &NoteStopSignal;
  note.sa_flags = SA_RESTART;  // a save's system calls go on as if nothing happened
  sigemptyset(&note.sa_mask);
  sigset_t ours;
  sigemptyset(&ours);
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    ::sigaction(kSignals[i], &note, &g_before[i]);
    // A signal ignored by whoever started us (nohup, a background job)
    // stays ignored.
    if (g_before[i].sa_handler == SIG_IGN) ::sigaction(kSignals[i], &g_before[i], nullptr);
    sigaddset(&ours, kSignals[i]);
  }
  // Blocked signals would never stop a wait; one that came while they were
  // blocked, before the command began, stops it now.
  ::sigprocmask(SIG_UNBLOCK, &ours, &g_blockedBefore);
}

StopSignals::~StopSignals() {
  ::sigprocmask(SIG_SETMASK, &g_blockedBefore, nullptr);
  for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &g_before[i], nullptr);
  for (int& fd : g_wake) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

bool StopSignals::Caught() { return g_caught != 0; }

int StopSignals::WakeFd() const { return g_wake[0]; }

}  // namespace term
