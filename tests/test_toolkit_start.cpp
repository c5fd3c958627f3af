// The built program started where no window system can be reached.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(ToolkitStart, NoDisplayToBeReachedEndsTheProgramWithoutAnAbort) {
  char pattern[] = "/tmp/numoria-start-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  // ":" names no display at all: the connection fails at once.
  const std::string command = "cd " + dir + " && env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb DISPLAY=: timeout 20 " +
                              NUMORIA_EXE + " 2>" + dir + "/err";
  const int status = std::system(command.c_str());
  std::ostringstream err;
  err << std::ifstream(dir + "/err").rdbuf();
  std::system(("rm -rf " + dir).c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status << "\n" << err.str();
  EXPECT_THAT(err.str(), testing::HasSubstr("could not connect to display"));
}

}  // namespace
