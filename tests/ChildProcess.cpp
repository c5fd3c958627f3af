#include "tests/ChildProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <cstdlib>

namespace testing_support {

void ResetSignals() {
  for (int sig = 1; sig < NSIG; ++sig) std::signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

int WaitForChild(pid_t child, const std::string& what, std::chrono::milliseconds limit) {
  int status = 0;
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  if (pidfd >= 0) {
    pollfd ready{pidfd, POLLIN, 0};
    int n;
    do n = ::poll(&ready, 1, static_cast<int>(limit.count()));
    while (n < 0 && errno == EINTR);
    ::close(pidfd);
    if (n == 0) {
      ::kill(child, SIGKILL);
      ADD_FAILURE() << "waited " << limit.count() << " ms for " << what << "; the child was killed";
    }
  }
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

void WaitForTheFileClockToTick() {
  // A file stamped now; then the clock that stamps files and that the
  // read-ahead reads, until it has passed that stamp (a file system may
  // stamp a file finer than the coarse clock runs).
  char path[] = "/tmp/numoria-clock-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  struct stat stamped {};
  ::futimens(fd, nullptr);
  ::fstat(fd, &stamped);
  ::close(fd);
  ::unlink(path);
  const auto passed = [&] {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now.tv_sec > stamped.st_ctim.tv_sec ||
           (now.tv_sec == stamped.st_ctim.tv_sec && now.tv_nsec > stamped.st_ctim.tv_nsec);
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!passed() && std::chrono::steady_clock::now() < deadline) {
  }
  EXPECT_TRUE(passed()) << "the clock never passed a file's stamp";
}

}  // namespace testing_support
