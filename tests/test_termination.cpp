// A request to end from outside (SIGTERM, SIGHUP, SIGINT): the run stops as
// 中断 stops it, never inside a save, and the program ends afterwards.

#include "tests/FormFixture.h"
#include "widgets/Application.h"
#include "widgets/TerminationSignals.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <set>
#include <thread>

using namespace testing_support;

namespace {

class Termination : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    watch_ = widgets::WatchTerminationSignals([this] { form->EndOnSignal(); });
  }
  void TearDown() override {
    watch_.Reset();
    widgets::Application().ClearQuitRequest();
    FormTest::TearDown();
  }

  // Every name in the scratch folder, hidden ones included.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) names.insert(entry.path().filename());
    return names;
  }

 private:
  widgets::TSubscription watch_;
};

TEST_F(Termination, EachSignalDuringAWaitStopsTheRunAndEndsTheProgram) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    widgets::Application().ClearQuitRequest();
    dir.Write("a.txt", "x x");
    dir.Write("b.txt", "x");
    SetRun(dir.Path(), "*.txt", "x", "y", /*confirm=*/true);
    AtNextPump([signal] { ::kill(::getpid(), signal); });
    Execute();

    EXPECT_TRUE(widgets::Application().Terminated());
    EXPECT_FALSE(form->RunUnderWay());
    EXPECT_EQ(dir.Read("a.txt"), "x x");
    EXPECT_EQ(dir.Read("b.txt"), "x");
    EXPECT_EQ(Names(), (std::set<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(CurrentCounters(), (Counters{1, 1, 0, 0, 0}));
    EXPECT_TRUE(boxes->Texts().empty());
  }
}

// The signal arrives while the first file's new content is being written:
// that save finishes, whole, and the run stops before the next file.
TEST_F(Termination, ASignalDuringASaveLetsItFinishThenStops) {
  const std::string rest(std::size_t{64} << 20, 'a');
  const std::string big = "x" + rest;
  dir.Write("a.txt", big);
  dir.Write("b.txt", big);
  SetRun(dir.Path(), "*.txt", "x", "y");
  const int events = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(events, 0);
  ASSERT_GE(::inotify_add_watch(events, dir.Path().c_str(), IN_CREATE), 0);
  std::thread signaller([events] {
    alignas(inotify_event) char buffer[4096];
    if (::read(events, buffer, sizeof buffer) > 0) ::kill(::getpid(), SIGTERM);  // the save's first file
  });
  Execute();
  signaller.join();
  ::close(events);

  EXPECT_TRUE(widgets::Application().Terminated());
  const std::string a = dir.Read("a.txt"), b = dir.Read("b.txt");
  const std::string saved = "y" + rest;
  EXPECT_EQ(std::set<bool>({a == saved, b == saved}), (std::set<bool>{true, false})) << "exactly one file saved";
  EXPECT_TRUE(a == big || b == big);
  EXPECT_EQ(Names(), (std::set<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(CurrentCounters().rewrites, 1);
}

}  // namespace
