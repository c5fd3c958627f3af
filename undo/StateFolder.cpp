#include "undo/StateFolder.h"

#include "base/Failure.h"
#include "undo/StateFiles.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

using platform::CannotCreateMessage;
using platform::Failure;

namespace run {
namespace {

constexpr std::string_view kAppFolder = "numoria";

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// "/a/b" → "/a", "/a" → "/", "a" → ".", "/" and "." → "".
std::string Parent(const std::string& path) {
  const auto end = path.find_last_not_of('/');
  if (end == std::string::npos) return "";
  const auto slash = path.rfind('/', end);
  if (slash == std::string::npos) return path == "." ? "" : ".";
  const auto keep = path.find_last_not_of('/', slash);
  return keep == std::string::npos ? "/" : path.substr(0, keep + 1);
}

// Whether the folder at path, or the nearest existing one on the way to it,
// is the user's. What cannot be looked at counts as someone else's.
bool BelongsTo(std::string path, uid_t user) {
  while (!path.empty()) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return st.st_uid == user;
    if (errno != ENOENT && errno != ENOTDIR) return false;
    path = Parent(path);
  }
  return false;
}

std::string AccountHome(uid_t user) {
  passwd entry{};
  passwd* found = nullptr;
  std::string buffer(16384, '\0');
  if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir) return "";
  return found->pw_dir;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::string Join(std::string base, std::string_view name) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/" + std::string(name);
}

// Creates the folders on the way to path (0700), then opens it and makes
// sure it is the user's own folder, closed to others.
platform::FileDescriptor OpenStateFolder(const std::string& path, uid_t user) {
  const auto fail = [&] { return Failure(CannotCreateMessage(path)); };
  if (!BelongsTo(path, user)) throw fail();
  for (auto slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    if (::mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) throw fail();
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) throw fail();
  platform::FileDescriptor fd = OpenAt(AT_FDCWD, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st;
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != user) throw fail();
  if ((st.st_mode & 07777) != 0700 && ::fchmod(fd.get(), 0700) != 0) throw fail();
  return fd;
}

StateSources StateSources::Current() {
  StateSources sources;
  sources.xdgStateHome = Environment("XDG_STATE_HOME");
  sources.home = Environment("HOME");
  sources.user = ::geteuid();
  return sources;
}

std::string ResolveStateFolder(const StateSources& sources) {
  std::string wanted;
  if (IsAbsolute(sources.xdgStateHome))
    wanted = Join(sources.xdgStateHome, kAppFolder);
  else if (IsAbsolute(sources.home))
    wanted = Join(Join(sources.home, ".local/state"), kAppFolder);
  if (!wanted.empty() && BelongsTo(wanted, sources.user)) return wanted;
  // sudo may have kept another user's HOME: never write into their folders.
  const std::string accountHome = sources.accountHome ? *sources.accountHome : AccountHome(sources.user);
  if (IsAbsolute(accountHome)) {
    const std::string own = Join(Join(accountHome, ".local/state"), kAppFolder);
    if (BelongsTo(own, sources.user)) return own;
    throw Failure(CannotCreateMessage(own));
  }
  throw Failure(CannotCreateMessage(wanted.empty() ? "~/.local/state/numoria" : wanted));
}

std::string StateFolder(const StateSources& sources) {
  std::string folder = ResolveStateFolder(sources);
  OpenStateFolder(folder, sources.user);
  return folder;
}

}  // namespace run
