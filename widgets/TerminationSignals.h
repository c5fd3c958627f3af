#pragma once
// SIGTERM, SIGHUP (the end of a desktop session) and SIGINT, taken as a
// request to end rather than a kill: the handler only notes the signal, and
// the program acts on it in its event loop, where no save is ever half
// done.

#include <functional>

#include "widgets/Application.h"

namespace widgets {

// From now until the subscription ends, each of those signals calls
// onSignal at the event loop's next turn (or pump), on the main thread.
[[nodiscard]] TSubscription WatchTerminationSignals(std::function<void()> onSignal);

}  // namespace widgets
