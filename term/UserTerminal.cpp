/*
 * Opens the controlling terminal for writing, falls back to standard error, and writes until the
 * bytes are gone or a write fails.
 */
#include "term/UserTerminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace term {

UserTerminal::UserTerminal() : fd_(::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC)) {
  // The destructor closes only a descriptor opened here; standard error belongs to the whole
  // process.
  owned_ = fd_ >= 0;
  if (!owned_) fd_ = STDERR_FILENO;
}

UserTerminal::~UserTerminal() {
  if (owned_) ::close(fd_);
}

void UserTerminal::Write(const char* bytes, unsigned long size) const {
  while (size > 0) {
    const ssize_t n = ::write(fd_, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a question nobody can read is no output to fail on
    bytes += n;
    size -= static_cast<unsigned long>(n);
  }
}

bool DumbTerminal() {
  const char* term = std::getenv("TERM");
  return term && std::strcmp(term, "dumb") == 0;
}

}  // namespace term
