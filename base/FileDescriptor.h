#pragma once
// An open file descriptor owned by one object; closed when it goes.

#include <unistd.h>

#include <utility>

namespace base {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.fd_, -1));
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { Reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now and tells whether close reported an error (a write that the
  // file system could not complete): true when all is well.
  bool CloseChecked() { return ::close(std::exchange(fd_, -1)) == 0; }
  // Gives the descriptor up to a new owner (fdopendir, say).
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace base
