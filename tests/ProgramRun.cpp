/*
 * Runs the built program in a forked child and hands back its exit code and both output texts.
 * RunProgram points the child's output streams at two temporary files, then ExecProgram replaces
 * the child with the program under a filtered copy of this process's environment. The parent reads
 * the files after the child has ended, so the texts are complete.
 */
#include "tests/ProgramRun.h"

#include "tests/ChildProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

extern char** environ;

namespace testing_support {

// The child's environment: ours without any display, locale or colour
// setting, then `extra` ("NAME=value").
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
  // The "=" is part of each prefix so that whole names match: "LANG=" drops LANG=C, while
  // LANGUAGE=ja needs its own entry.
  static const char* const kDropped[] = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "LANG=", "LC_ALL=",
                                         "LC_CTYPE=", "LC_MESSAGES=", "LANGUAGE=", "NO_COLOR=", "XDG_STATE_HOME=", "TERM="};
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    bool dropped = false;
    for (const char* prefix : kDropped) dropped = dropped || std::strncmp(*entry, prefix, std::strlen(prefix)) == 0;
    if (!dropped) environment.emplace_back(*entry);
  }
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

// The pointers lead into the strings' own buffers, so the vector must stay alive and unchanged
// while they are in use.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// execve comes back only on failure; the child then ends with 127, the shell's code for a command
// not found, and skips the exit handlers it inherited.
void ExecProgram(std::vector<std::string> arguments, std::vector<std::string> environment) {
  arguments.insert(arguments.begin(), NUMORIA_EXE);
  ::execve(NUMORIA_EXE, Pointers(arguments).data(), Pointers(environment).data());
  ::_exit(127);
}

// The child's writes moved the file offset it shares with this descriptor, hence the seek before
// reading.
std::string ReadAll(int fd) {
  std::string text;
  ::lseek(fd, 0, SEEK_SET);
  char chunk[4096];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
  return text;
}

Outcome RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   const std::function<void()>& inChild) {
  // Files rather than pipes, so the child can write any amount while nobody reads.
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  const pid_t child = ::fork();
  if (child == 0) {
    ResetSignals();
    const int none = ::open("/dev/null", O_RDONLY);
    ::dup2(none, STDIN_FILENO);
    ::dup2(::fileno(out), STDOUT_FILENO);
    ::dup2(::fileno(err), STDERR_FILENO);
    if (inChild) inChild();
    ExecProgram(arguments, ChildEnvironment(environment));
  }
  const int status = WaitForChild(child, "numoria " + (arguments.empty() ? std::string() : arguments[0]));
  Outcome outcome;
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = ReadAll(::fileno(out));
  outcome.err = ReadAll(::fileno(err));
  std::fclose(out);
  std::fclose(err);
  return outcome;
}

}  // namespace testing_support
