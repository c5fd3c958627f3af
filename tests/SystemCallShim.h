#pragma once
// System calls that a test makes misbehave inside a forked child. The
// test program defines them itself, so its own calls reach them before the
// C library's (as an LD_PRELOAD shim's would); unarmed, they only pass the
// call on.

#include <sys/types.h>

#include <functional>

namespace testing_support {

// Writes to fd from now on end as a SIGKILL that arrives once the file is
// written up to byte `at` ends them: the kernel stops a write between
// pages, so the write under way goes on to the first 4 KiB boundary at or
// after `at` (or its own end), and the process dies there, or before its
// next write or truncation of fd.
void KillWhenWrittenUpTo(int fd, off_t at);

// Runs hook once, right before the process's next fchmod.
void BeforeNextFchmod(std::function<void()> hook);

}  // namespace testing_support
