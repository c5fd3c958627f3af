/*
 * Plays the window's part for a replacement run and provides the special folders its tests need.
 * Execute starts the run, which calls back into the host: WaitForDecision notes the selection and
 * gives the next scripted answer, and ProcessMessages lets a test act in between. RenderOutcome
 * then turns the files, counts, waits and failure into one comparable text. The folder classes
 * undo in their destructors what they set up.
 */
#include "tests/StoryHost.h"

#include "base/Failure.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace testing_support {

// Members are built in the order of their declaration: seams exists before run takes its address,
// but memo_ comes after run, so the working buffer must not be touched while run is being
// constructed.
StoryHost::StoryHost(std::size_t memoCapacity, run::ReadAheadUse readAhead, run::PrefilterUse prefilter)
    : run(*this, readAhead, prefilter, &seams), memo_(text::SystemCodePage(), memoCapacity) {}

// Only a base::Failure becomes a recorded result; other exceptions go on to the test.
void StoryHost::Execute() {
  try {
    run.Execute();
  } catch (const base::Failure& failure) {
    failure_ = base::FailureBoxText(failure.what());
    failureLine_ = base::DiagnosticLine(failure);
  }
}

run::Decision StoryHost::WaitForDecision() {
  const std::string text(memo_.Text());
  // For a target "/tmp/a/b.txt" the entry starts with "b.txt: ". Without a slash, rfind gives
  // npos, which plus 1 wraps to 0, and the whole target is kept.
  waits_.push_back(target_.substr(target_.rfind('/') + 1) + ": " +
                   text.substr(memo_.SelStart(), memo_.SelLength()));
  // Stop ends a run that asks too often, so a wrong script fails the test instead of leaving it
  // waiting.
  if (nextAnswer_ >= answers.size()) {
    ADD_FAILURE() << "the run waited more often than scripted";
    return run::Decision::Stop;
  }
  // This is a reference into answers, so the action must not add or remove entries there.
  const Answer& answer = answers[nextAnswer_++];
  if (answer.before) answer.before(*this);
  return answer.button;
}

void StoryHost::ProcessMessages() {
  if (atPump) atPump(*this);
}

StateHomeScope::StateHomeScope(const std::string& folder) {
  // saved_ stays empty when the variable was not set, which tells the destructor to unset it
  // rather than set it to an empty value.
  if (const char* old = std::getenv("XDG_STATE_HOME")) saved_ = old;
  ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
}

StateHomeScope::~StateHomeScope() {
  if (saved_)
    ::setenv("XDG_STATE_HOME", saved_->c_str(), 1);
  else
    ::unsetenv("XDG_STATE_HOME");
}

ShmScratch::ShmScratch() {
  char pattern[] = "/dev/shm/numoria-test-XXXXXX";
  if (::mkdtemp(pattern)) path_ = pattern;
}

ShmScratch::~ShmScratch() {
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}

bool ShmScratch::OnAnotherDeviceThan(const std::string& other) const {
  struct stat mine {}, theirs {};
  return !path_.empty() && ::stat(path_.c_str(), &mine) == 0 && ::stat(other.c_str(), &theirs) == 0 &&
         mine.st_dev != theirs.st_dev;
}

namespace {

// Removes a tree whose paths may be too long for the path calls.
void RemoveTree(int parent, const std::string& name) {
  // O_NOFOLLOW keeps the removal from leaving the tree through a symbolic link.
  const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    DIR* dir = ::fdopendir(fd);
    // The names are collected first because removing entries during readdir can disturb the
    // listing. unlinkat without a flag fails on a folder, and that failure leads to the recursion.
    std::vector<std::string> names;
    while (const dirent* d = ::readdir(dir))
      if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0) names.push_back(d->d_name);
    for (const std::string& child : names)
      if (::unlinkat(::dirfd(dir), child.c_str(), 0) != 0) RemoveTree(::dirfd(dir), child);
    ::closedir(dir);
  }
  ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

// Each level adds nameLength + 1 bytes to the path: 20 levels of 255 give 5120, beyond Linux's
// PATH_MAX of 4096. top needs its trailing "/", since the names are appended directly.
DeepFolders::DeepFolders(const std::string& top, int depth, std::size_t nameLength)
    : top_(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), level_(nameLength, 'd'), path_(top) {
  // A duplicate, because the loop closes each folder once it has the next, while the destructor
  // still needs top_.
  int folder = top_ < 0 ? -1 : ::dup(top_);
  for (int at = 0; at < depth && folder >= 0; ++at) {
    // A level that already exists counts as a failure too; the chain stops there and Made()
    // reports false.
    const int next = ::mkdirat(folder, level_.c_str(), 0700) == 0
                         ? ::openat(folder, level_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                         : -1;
    ::close(folder);
    folder = next;
    path_ += level_ + "/";
  }
  deepest_ = folder;
}

DeepFolders::~DeepFolders() {
  if (deepest_ >= 0) ::close(deepest_);
  if (top_ >= 0) {
    RemoveTree(top_, level_);
    ::close(top_);
  }
}

void DeepFolders::Write(const std::string& name, const std::string& bytes) const {
  const int fd = ::openat(deepest_, name.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
  // A short write counts as failed.
  const bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  if (fd >= 0) ::close(fd);
  EXPECT_TRUE(written) << name;
}

std::string DeepFolders::Read(const std::string& name) const {
  const int fd = ::openat(deepest_, name.c_str(), O_RDONLY | O_CLOEXEC);
  std::string bytes;
  char chunk[4096];
  for (ssize_t n; fd >= 0 && (n = ::read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<std::size_t>(n));
  if (fd >= 0) ::close(fd);
  return bytes;
}

std::string RenderOutcome(const ScratchDir& dir, StoryHost& host) {
  std::ostringstream out;
  for (const auto& [name, content] : dir.Files()) out << name << ": " << content << "\n";
  const run::RunCounters& c = host.run.Counters();
  out << "counts " << c.DirCount << " " << c.FileCount << " " << c.RewriteCount << " " << c.ReplaceCount << " "
      << c.SkipCount << "\n";
  for (const auto& wait : host.Waits()) out << "wait " << wait << "\n";
  if (!host.FailureText().empty()) out << "failure " << host.FailureText() << "\n";
  return out.str();
}

}  // namespace testing_support
