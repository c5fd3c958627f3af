#pragma once
// Removes what the undo record no longer keeps, on a thread of its own, so
// that dropping an old run of many thousand files does not hold up the run
// that takes its place. It works only inside the state folder's trash,
// where nothing is ever read again, and never reports: what it leaves is
// removed the next time.

#include "base/FileDescriptor.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace undo {

class RecordSweeper {
 public:
  // The program's one sweeper; it stops with the program.
  static RecordSweeper& Instance();

  RecordSweeper() = default;
  // Stops after the entry at hand and waits for the thread.
  ~RecordSweeper();
  RecordSweeper(const RecordSweeper&) = delete;
  RecordSweeper& operator=(const RecordSweeper&) = delete;

  // Empties the trash folder open at `trashFd` (the sweeper keeps its own
  // handle), soon. Never throws: when no thread can be started, the trash
  // waits for the next time.
  void Sweep(int trashFd) noexcept;
  // Returns once everything handed over so far is removed, or given up.
  void Drain();

 private:
  void Work() noexcept;
  void StartLocked() noexcept;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<base::FileDescriptor> pending_;
  bool busy_ = false;
  std::atomic<bool> stopping_{false};
  bool working_ = false;  // the thread runs and takes what is handed over
  std::thread thread_;
};

}  // namespace undo
