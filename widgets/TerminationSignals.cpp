#include "widgets/TerminationSignals.h"

#include <QSocketNotifier>

#include <memory>

#include "base/StopSignals.h"

using namespace base;

namespace widgets {

namespace {

struct Watch {
  // Noted like the others even where the program was started ignoring
  // them: the window's own way to end is what they ask for.
  StopSignals stop{InheritedIgnore::Override};
  std::unique_ptr<QSocketNotifier> notifier;
};

}  // namespace

TSubscription WatchTerminationSignals(std::function<void()> onSignal) {
  auto watch = std::make_shared<Watch>();
  if (watch->stop.WakeFd() < 0) return {};  // signals keep their default: end at once
  watch->notifier = std::make_unique<QSocketNotifier>(watch->stop.WakeFd(), QSocketNotifier::Read);
  QObject::connect(watch->notifier.get(), &QSocketNotifier::activated, watch->notifier.get(),
                   [stop = &watch->stop, onSignal = std::move(onSignal)] {
                     stop->Drain();
                     onSignal();
                   });
  return TSubscription([watch]() mutable {
    watch->notifier.reset();
    watch.reset();
  });
}

}  // namespace widgets
