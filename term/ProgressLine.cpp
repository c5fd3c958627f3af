#include "term/ProgressLine.h"

#include "text/CodePage.h"
#include "text/NameText.h"
#include "term/UserTerminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace term {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
         (c >= 0x20000 && c <= 0x3FFFD);
}

// The next character of UTF-8 text at `at` and its length; a byte that
// starts no character counts as one character of its own.
std::pair<char32_t, std::size_t> NextCharacter(std::string_view s, std::size_t at) {
  const auto b = static_cast<unsigned char>(s[at]);
  const std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  if (length == 1 || at + length > s.size()) return {b, 1};
  char32_t c = b & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(s[at + i]) & 0x3F);
  return {c, length};
}

std::size_t TerminalColumns(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;  // a progress line is not worth an error
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t width = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto [c, length] = NextCharacter(utf8, at);
    width += IsWide(c) ? 2 : 1;
    at += length;
  }
  return width;
}

std::string PathTail(std::string_view utf8, std::size_t columns) {
  if (DisplayWidth(utf8) <= columns) return std::string(utf8);
  if (columns < 3) return std::string(columns, '.');
  // Character starts from the front; keep the longest tail that fits.
  std::size_t width = DisplayWidth(utf8);
  std::size_t at = 0;
  while (at < utf8.size() && width + 3 > columns) {
    const auto [c, length] = NextCharacter(utf8, at);
    width -= IsWide(c) ? 2 : 1;
    at += length;
  }
  return "..." + std::string(utf8.substr(at));
}

// A dumb terminal would show the line's clearing as garbage: no line there.
ProgressLine::ProgressLine(int fd) : fd_(fd), enabled_(::isatty(fd) == 1 && !DumbTerminal()) {}

bool ProgressLine::Due() {
  if (!enabled_) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now < next_) return false;
  next_ = now + kRedrawInterval;
  return true;
}

void ProgressLine::Draw(std::string_view leadUtf8, std::string_view pathUtf8) {
  const std::size_t columns = TerminalColumns(fd_) - 1;  // the last column would wrap on some terminals
  const std::size_t lead = DisplayWidth(leadUtf8);
  const std::size_t room = columns > lead ? columns - lead : 0;
  const std::string line =
      "\r\x1b[K" + text::Ansi(leadUtf8, text::SystemCodePage()) +
      text::FileNameAsText(PathTail(pathUtf8, room), text::SystemCodePage());
  WriteAll(fd_, line);
  shown_ = true;
}

void ProgressLine::Clear() {
  if (!shown_) return;
  WriteAll(fd_, "\r\x1b[K");
  shown_ = false;
}

}  // namespace term
