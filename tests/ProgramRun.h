#pragma once
// The built program run as a child process: its arguments as bytes, an
// environment without display or locale settings, standard output and
// error caught whole.

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// The child's environment: ours without any display, locale, colour or
// terminal type setting, then `extra` ("NAME=value").
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra);

// argv/envp for execve: pointers into `strings`, then a null pointer.
std::vector<char*> Pointers(std::vector<std::string>& strings);

// Replaces the calling (child) process with the program.
[[noreturn]] void ExecProgram(std::vector<std::string> arguments, std::vector<std::string> environment);

struct Outcome {
  int exitCode = -1;
  std::string out, err;
};

// Everything in the file from its start.
std::string ReadAll(int fd);

// Runs the program with `arguments` (bytes as given), standard input from
// /dev/null, standard output and error into files; inChild runs in the
// child just before the program starts, its streams already in place.
Outcome RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   const std::function<void()>& inChild = nullptr);

}  // namespace testing_support
