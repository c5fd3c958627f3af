#include "undo/RecordSweeper.h"

#include "undo/StateFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace run {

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

void RecordSweeper::Sweep(int trashFd) {
  platform::FileDescriptor own(::fcntl(trashFd, F_DUPFD_CLOEXEC, 0));
  if (!own) return;
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  pending_.push_back(std::move(own));
  if (!thread_.joinable()) thread_ = std::thread([this] { Work(); });
  changed_.notify_all();
}

void RecordSweeper::Drain() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return (pending_.empty() && !busy_) || !thread_.joinable(); });
}

void RecordSweeper::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
    if (stopping_) break;
    const platform::FileDescriptor trash = std::move(pending_.front());
    pending_.pop_front();
    busy_ = true;
    lock.unlock();
    std::vector<std::string> names;
    ForEachEntry(trash.get(), [&](const std::string& name) { names.push_back(name); });
    for (const std::string& name : names) RemoveTree(trash.get(), name, &stopping_);
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
  busy_ = false;
  changed_.notify_all();
}

}  // namespace run
