/*
 * A change refreshes directly or arms one single-shot timer for the rest of the frame: with
 * frameMs_ 16 and 5 ms gone, it waits 11.
 */
#include "widgets/FrameThrottle.h"

namespace widgets {

FrameThrottle::FrameThrottle(std::function<void()> refresh, int frameMs)
    : refresh_(std::move(refresh)), frameMs_(frameMs) {
  pending_.setSingleShot(true);
  QObject::connect(&pending_, &QTimer::timeout, [this] { Refresh(); });
}

void FrameThrottle::Changed() {
  // The refresh already waiting will show this change too.
  if (pending_.isActive()) return;
  const qint64 elapsed = sinceRefresh_.isValid() ? sinceRefresh_.elapsed() : frameMs_;
  if (elapsed >= frameMs_) {
    Refresh();
  } else {
    pending_.start(static_cast<int>(frameMs_ - elapsed));
  }
}

void FrameThrottle::Refresh() {
  sinceRefresh_.start();
  refresh_();
}

}  // namespace widgets
