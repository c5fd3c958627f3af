#pragma once
// The line on the user's terminal that shows a long run at work: files
// searched, files rewritten and the current path, shortened to the
// terminal's width. Drawn only on a terminal that takes escape sequences
// (not TERM=dumb), at most ten times a second, and cleared before anything
// else is written and at the end.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace term {

// The display width of UTF-8 text on a terminal: East Asian wide and
// full-width characters take two columns, everything else one.
std::size_t DisplayWidth(std::string_view utf8);
// The tail of a UTF-8 path that fits `columns`, led by "..." when cut.
std::string PathTail(std::string_view utf8, std::size_t columns);

class ProgressLine {
 public:
  // fd: the stream it draws on; it draws only when that is a terminal.
  explicit ProgressLine(int fd);
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Whether a drawing is due now: the line is drawn at all, and the last
  // drawing is old enough. A true answer counts as the drawing's time.
  bool Due();
  // Draws the line: lead (UTF-8), then as much of the path as fits.
  void Draw(std::string_view leadUtf8, std::string_view pathUtf8);
  // Takes the line away, if it is shown.
  void Clear();

 private:

  int fd_;
  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point next_{};
};

}  // namespace term
