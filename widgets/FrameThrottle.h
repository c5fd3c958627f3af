#pragma once
// Coalesces a burst of changes into at most one refresh per frame: a run
// may change the buffer or the current file's name thousands of times a
// second, and the screen shows only the latest state anyway.

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace widgets {

class FrameThrottle {
 public:
  explicit FrameThrottle(std::function<void()> refresh, int frameMs = 16);

  // Refreshes at once when the last refresh is a frame ago or more,
  // otherwise once when the frame is over.
  void Changed();

 private:
  void Refresh();

  std::function<void()> refresh_;
  int frameMs_;
  QElapsedTimer sinceRefresh_;
  QTimer pending_;
};

}  // namespace widgets
