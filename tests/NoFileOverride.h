#pragma once
// Takes the calling thread's power to read, enter and write files that its
// permission bits refuse (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) for one
// test, so that a folder of mode 000 refuses a test run as root as it
// refuses everybody else; gives it back afterwards. Threads started
// meanwhile inherit the loss. Without those powers to begin with, it does
// nothing.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

namespace testing_support {

class NoFileOverride {
 public:
  NoFileOverride() {
    if (!Get(saved_)) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
    active_ = Set(reduced);
  }
  ~NoFileOverride() {
    if (active_ && !Set(saved_)) std::abort();
  }
  NoFileOverride(const NoFileOverride&) = delete;
  NoFileOverride& operator=(const NoFileOverride&) = delete;

 private:
  static bool Get(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
  }
  static bool Set(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
  }

  __user_cap_data_struct saved_[2] = {};
  bool active_ = false;
};

}  // namespace testing_support
