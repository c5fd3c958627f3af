#pragma once
// A helper thread that never takes a signal meant for the process: the
// thread that runs the program's logic takes it, on its way back from
// whatever call it is in, so that a stop asked for by a signal is seen at
// the next point that looks for one, not whenever a helper is scheduled.

#include <csignal>
#include <pthread.h>
#include <thread>
#include <utility>

namespace base {

// Starts fn on a new thread with every signal blocked (a new thread
// inherits the mask of the thread that makes it).
template <class Fn>
std::thread StartQuietThread(Fn&& fn) {
  sigset_t all, saved;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &saved);
  struct Restore {
    sigset_t& saved;
    ~Restore() { pthread_sigmask(SIG_SETMASK, &saved, nullptr); }
  } restore{saved};
  return std::thread(std::forward<Fn>(fn));
}

}  // namespace base
