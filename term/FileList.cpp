/*
 * The whole input is read into memory before the first path is cut from it, so a read that fails
 * midway yields no list at all rather than a partial one.
 */
#include "term/FileList.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace term {

namespace {

std::optional<std::string> ReadAllOf(int fd) {
  std::string bytes;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::vector<std::string> SplitFileList(const std::string& bytes, ListSeparator separator) {
  const char end = separator == ListSeparator::Nul ? '\0' : '\n';
  std::vector<std::string> paths;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t next = bytes.find(end, at);
    if (next == std::string::npos) next = bytes.size();
    // With newlines as separators, "a\n\nb" gives a and b: the empty entry at 2 is dropped, and b
    // needs no separator behind it.
    if (next > at) paths.push_back(bytes.substr(at, next - at));
    at = next + 1;
  }
  return paths;
}

std::optional<std::vector<std::string>> ReadFileList(const std::string& source, ListSeparator separator) {
  if (source == "-") {
    const auto bytes = ReadAllOf(STDIN_FILENO);
    if (!bytes) return std::nullopt;
    return SplitFileList(*bytes, separator);
  }
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const auto bytes = ReadAllOf(fd);
  // close may change errno, so the read's error is kept across it.
  const int error = errno;
  ::close(fd);
  errno = error;
  if (!bytes) return std::nullopt;
  return SplitFileList(*bytes, separator);
}

}  // namespace term
