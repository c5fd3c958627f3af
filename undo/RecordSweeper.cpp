#include "undo/RecordSweeper.h"

#include "base/QuietThread.h"
#include "files/FileIo.h"
#include "undo/StateFiles.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <vector>

namespace undo {
namespace {

// Removes what the trash holds. Whatever goes wrong (an entry that will not
// go, no memory for the listing) leaves the rest for the next time: the
// thread must never end the program.
void Empty(int trashFd, const std::atomic<bool>& stopping) noexcept {
  try {
    std::vector<std::string> names;
    files::ForEachEntry(trashFd, [&](const std::string& name) { names.push_back(name); });
    for (const std::string& name : names) RemoveTree(trashFd, name, &stopping);
  } catch (...) {
  }
}

// The sweeper works in the background of whatever run comes next: the
// lowest processor priority, and disk time only when no one else wants it
// (where the kernel's I/O scheduler honours the idle class).
void StepAside() noexcept {
  const auto self = static_cast<id_t>(::gettid());
  (void)::setpriority(PRIO_PROCESS, self, 19);
  constexpr int kIoprioWhoProcess = 1, kIoprioClassIdle = 3, kIoprioClassShift = 13;
  (void)::syscall(SYS_ioprio_set, kIoprioWhoProcess, static_cast<int>(self), kIoprioClassIdle << kIoprioClassShift);
}

}  // namespace

RecordSweeper& RecordSweeper::Instance() {
  static RecordSweeper sweeper;
  return sweeper;
}

RecordSweeper::~RecordSweeper() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void RecordSweeper::Sweep(int trashFd) noexcept {
  base::FileDescriptor own = files::Duplicate(trashFd);
  if (!own) return;
  try {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    pending_.push_back(std::move(own));
    if (!thread_.joinable()) StartLocked();
    if (!working_) pending_.clear();  // left for the next time
  } catch (...) {  // no memory for the queue: left for the next time
  }
  changed_.notify_all();
}

void RecordSweeper::StartLocked() noexcept {
  try {
    thread_ = base::StartQuietThread([this] { Work(); });
    working_ = true;
  } catch (const std::system_error&) {  // no thread to be had now (a limit on processes)
  }
}

void RecordSweeper::Drain() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return (pending_.empty() && !busy_) || !working_; });
}

void RecordSweeper::Work() noexcept {
  StepAside();
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (pending_.empty()) {
      changed_.wait(lock);
      continue;
    }
    const base::FileDescriptor trash = std::move(pending_.front());
    pending_.pop_front();
    busy_ = true;
    lock.unlock();
    Empty(trash.get(), stopping_);
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
  working_ = false;
  pending_.clear();
  changed_.notify_all();
}

}  // namespace undo
