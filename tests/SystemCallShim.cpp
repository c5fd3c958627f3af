/*
 * Defines four system calls in the test program itself, each of which looks up the next definition
 * and passes the call on. KillWhenWrittenUpTo arms the two write calls and ftruncate for one
 * descriptor: the write that reaches the given byte is cut at a page boundary, and the process
 * dies there or at its next such call. BeforeNextFchmod arms a single hook. The state is global
 * and unlocked, so it should be armed before other threads use these calls.
 */
#include "tests/SystemCallShim.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <utility>
#include <vector>

namespace testing_support {
namespace {

constexpr off_t kPage = 4096;

struct WriteKill {
  // No valid descriptor is -1, so the shim starts unarmed.
  int fd = -1;
  off_t at = 0;
  bool reached = false;
};
WriteKill writeKill;
std::function<void()> beforeFchmod;

template <class Function>
Function Next(const char* name) {
  // RTLD_NEXT searches behind this program's own definition; a plain call by name would come
  // straight back here and recurse.
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

[[noreturn]] void Die() {
  ::kill(::getpid(), SIGKILL);
  ::_exit(99);  // not reached
}

// How much of a write of size bytes at offset goes through before the kill.
std::size_t Allowed(int fd, off_t offset, std::size_t size) {
  if (fd != writeKill.fd) return size;
  if (writeKill.reached) Die();
  const off_t end = offset + static_cast<off_t>(size);
  // A write that ends exactly at the mark counts as having reached it.
  if (end < writeKill.at) return size;
  writeKill.reached = true;
  // With at = 5000, stop is 8192: a write of 16384 bytes from 0 is cut to 8192. One of 2000 bytes
  // from 4096 ends at 6096, before stop, and goes through whole; the next call then dies. A write
  // that starts beyond stop is allowed 0 bytes.
  const off_t stop = std::max(offset, (writeKill.at + kPage - 1) / kPage * kPage);
  return static_cast<std::size_t>(std::min(end, stop) - offset);
}

// The first size bytes of iov.
std::vector<iovec> Front(const iovec* iov, int count, std::size_t size) {
  std::vector<iovec> front;
  // Buffers of 3000 and 3000 bytes cut to 4096 become 3000 and 1096.
  for (int i = 0; i < count && size > 0; ++i) {
    front.push_back({iov[i].iov_base, std::min(size, iov[i].iov_len)});
    size -= front.back().iov_len;
  }
  return front;
}

}  // namespace

void KillWhenWrittenUpTo(int fd, off_t at) { writeKill = {fd, at, false}; }

void BeforeNextFchmod(std::function<void()> hook) { beforeFchmod = std::move(hook); }

}  // namespace testing_support

using namespace testing_support;

extern "C" ssize_t pwritev(int fd, const iovec* iov, int count, off_t offset) {
  static const auto real = Next<ssize_t (*)(int, const iovec*, int, off_t)>("pwritev");
  std::size_t size = 0;
  for (int i = 0; i < count; ++i) size += iov[i].iov_len;
  const std::size_t allowed = Allowed(fd, offset, size);
  // An uncut write returns normally even if it reached the mark.
  if (allowed == size) return real(fd, iov, count, offset);
  const std::vector<iovec> front = Front(iov, count, allowed);
  if (!front.empty()) real(fd, front.data(), static_cast<int>(front.size()), offset);
  Die();
}

extern "C" ssize_t pwrite(int fd, const void* bytes, std::size_t size, off_t offset) {
  static const auto real = Next<ssize_t (*)(int, const void*, std::size_t, off_t)>("pwrite");
  const std::size_t allowed = Allowed(fd, offset, size);
  if (allowed == size) return real(fd, bytes, size, offset);
  if (allowed > 0) real(fd, bytes, allowed, offset);
  Die();
}

extern "C" int ftruncate(int fd, off_t length) noexcept {
  static const auto real = Next<int (*)(int, off_t)>("ftruncate");
  if (fd == writeKill.fd && writeKill.reached) Die();
  return real(fd, length);
}

extern "C" int fchmod(int fd, mode_t mode) noexcept {
  static const auto real = Next<int (*)(int, mode_t)>("fchmod");
  // The hook is cleared before it runs, so an fchmod inside it goes straight to the real call
  // instead of starting it again.
  if (beforeFchmod) std::exchange(beforeFchmod, nullptr)();
  return real(fd, mode);
}
