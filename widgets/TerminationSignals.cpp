#include "widgets/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <memory>

#include "base/FileDescriptor.h"

namespace platform {

namespace {

constexpr std::array kSignals{SIGTERM, SIGHUP, SIGINT};

int g_wakeFd = -1;  // the pipe's write end, for the handler

extern "C" void NoteSignal(int) {
  const int saved = errno;
  const char byte = 1;
  (void)!::write(g_wakeFd, &byte, 1);  // a full pipe already holds a note
  errno = saved;
}

struct Watch {
  FileDescriptor readEnd;
  FileDescriptor writeEnd;
  std::array<struct sigaction, kSignals.size()> before{};
  std::unique_ptr<QSocketNotifier> notifier;
};

}  // namespace

TSubscription WatchTerminationSignals(std::function<void()> onSignal) {
  auto watch = std::make_shared<Watch>();
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return {};  // signals keep their default: end at once
  watch->readEnd.Reset(ends[0]);
  watch->writeEnd.Reset(ends[1]);
  g_wakeFd = ends[1];
  watch->notifier = std::make_unique<QSocketNotifier>(ends[0], QSocketNotifier::Read);
  QObject::connect(watch->notifier.get(), &QSocketNotifier::activated, watch->notifier.get(),
                   [fd = ends[0], onSignal = std::move(onSignal)] {
                     char drained[64];
                     while (::read(fd, drained, sizeof drained) > 0) {
                     }
                     onSignal();
                   });
  struct sigaction note {};
  note.sa_handler = &NoteSignal;
  note.sa_flags = SA_RESTART;  // a save's system calls go on as if nothing happened
  sigemptyset(&note.sa_mask);
  for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &note, &watch->before[i]);
  return TSubscription([watch] {
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &watch->before[i], nullptr);
    g_wakeFd = -1;
    watch->notifier.reset();
  });
}

}  // namespace platform
