// Test entry for the core (base … run): no toolkit, no application
// object.
#include "undo/RecordSweeper.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit must show as a short write
  // Runs record what they rewrite for the undo: never in the user's own
  // state folder.
  char state[] = "/tmp/numoria-test-state-XXXXXX";
  if (!mkdtemp(state)) return 1;
  setenv("XDG_STATE_HOME", state, 1);
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  undo::RecordSweeper::Instance().Drain();
  std::error_code ignored;
  std::filesystem::remove_all(state, ignored);
  return result;
}
