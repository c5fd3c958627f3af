#include "undo/StateFolder.h"

#include "base/Failure.h"
#include "files/FileIo.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <optional>

using namespace base;
using namespace files;

using base::CannotCreateMessage;
using base::Failure;
using base::FailureKind;
using files::kFolderNoLink;
using files::MakeFolderAt;
using files::OpenAt;

namespace undo {
namespace {

constexpr std::string_view kAppFolder = "numoria";
// A folder on the way is only walked through: it need not be readable.
constexpr int kStepFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW;
constexpr int kMaxLinks = 40;  // as many as the kernel follows in one path

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

enum class Missing { Stop, Create };

// What a walk to the state folder found.
enum class Verdict {
  Usable,        // the user's, or would be once the missing folders are made
  SomeoneElses,  // something on the way belongs to another user
  Refused,       // a link where the state folder should be, a file in the way, ...
};

struct Walked {
  Verdict verdict;
  base::FileDescriptor folder;  // the state folder, when it was reached
};

Walked Ended(Verdict verdict) { return {verdict, base::FileDescriptor()}; }

// Why a walk that ended so left no state folder, for standard error.
const char* Reason(Verdict verdict) {
  switch (verdict) {
    case Verdict::SomeoneElses: return "it, or a folder on the way, belongs to someone else";
    case Verdict::Refused: return "not a folder that could be made, or reached without a link";
    case Verdict::Usable: break;
  }
  return "the folder could not be made";
}

// A folder on the way, or a link there, may belong to root (/home, /srv).
bool OnTheWayOf(uid_t owner, uid_t user) { return owner == user || owner == 0; }

// Prepends the components of path (a link's target) to rest, in order.
void PushFront(std::deque<std::string>& rest, std::string_view path) {
  std::deque<std::string> components;
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    const std::string_view name = path.substr(at, slash - at);
    if (!name.empty() && name != ".") components.emplace_back(name);
    at = slash + 1;
  }
  rest.insert(rest.begin(), components.begin(), components.end());
}

std::optional<std::string> ReadLinkAt(int at, const std::string& name) {
  std::string target(4096, '\0');
  const ssize_t n = ::readlinkat(at, name.c_str(), target.data(), target.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
  target.resize(static_cast<std::size_t>(n));
  return target;
}

// Walks from "/" to the folder at path by the rules of the header.
Walked Walk(const std::string& path, uid_t user, Missing missing) {
  std::deque<std::string> rest;
  PushFront(rest, path);
  if (!IsAbsolute(path) || rest.empty() || rest.back() == "..") return Ended(Verdict::Refused);
  base::FileDescriptor at = OpenAt(AT_FDCWD, "/", kStepFlags);
  if (!at) return Ended(Verdict::Refused);
  int links = 0;
  while (!rest.empty()) {
    const std::string name = std::move(rest.front());
    rest.pop_front();
    // A link's target goes in front of the rest: the last component is
    // always the state folder's own.
    const bool stateFolder = rest.empty();
    // The state folder is the user's own; a folder on the way may be root's.
    const auto owned = [&](uid_t owner) { return stateFolder ? owner == user : OnTheWayOf(owner, user); };
    struct stat entry;
    if (::fstatat(at.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
      // What cannot be looked at counts as someone else's.
      if (errno != ENOENT) return Ended(Verdict::SomeoneElses);
      // The rest would be made by the user.
      if (missing == Missing::Stop) return Ended(Verdict::Usable);
      if (!MakeFolderAt(at.get(), name) || ::fstatat(at.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return Ended(Verdict::Refused);
    }
    if (S_ISLNK(entry.st_mode)) {
      if (stateFolder) return Ended(Verdict::Refused);
      if (!OnTheWayOf(entry.st_uid, user)) return Ended(Verdict::SomeoneElses);
      const std::optional<std::string> target = ReadLinkAt(at.get(), name);
      if (++links > kMaxLinks || !target) return Ended(Verdict::Refused);
      if (target->front() == '/' && !(at = OpenAt(AT_FDCWD, "/", kStepFlags))) return Ended(Verdict::Refused);
      PushFront(rest, *target);
      continue;
    }
    // Judged on what was opened: the entry may have changed since.
    base::FileDescriptor next = OpenAt(at.get(), name, stateFolder ? kFolderNoLink : kStepFlags);
    struct stat opened;
    if (!next || ::fstat(next.get(), &opened) != 0)
      return Ended(owned(entry.st_uid) ? Verdict::Refused : Verdict::SomeoneElses);
    if (!owned(opened.st_uid)) return Ended(Verdict::SomeoneElses);
    if (!S_ISDIR(opened.st_mode)) return Ended(Verdict::Refused);
    at = std::move(next);
  }
  return {Verdict::Usable, std::move(at)};
}

bool IsUsersPlace(const std::string& path, uid_t user) {
  return Walk(path, user, Missing::Stop).verdict != Verdict::SomeoneElses;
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

base::FileDescriptor OpenStateFolder(const std::string& path, uid_t user) {
  Walked walked = Walk(path, user, Missing::Create);
  if (walked.verdict != Verdict::Usable || !walked.folder)
    throw Failure(FailureKind::CannotCreate, CannotCreateMessage(path), base::Cause{Reason(walked.verdict), 0});
  // The user's own folder, reached without a link: closed to others.
  struct stat st;
  if (::fstat(walked.folder.get(), &st) != 0) files::Fail(FailureKind::CannotCreate, CannotCreateMessage(path), "fstat");
  if ((st.st_mode & 07777) != 0700 && ::fchmod(walked.folder.get(), 0700) != 0)
    files::Fail(FailureKind::CannotCreate, CannotCreateMessage(path), "fchmod");
  return std::move(walked.folder);
}

base::FileDescriptor OpenExistingStateFolder(const std::string& path, uid_t user) noexcept {
  try {
    Walked walked = Walk(path, user, Missing::Stop);
    if (walked.verdict == Verdict::Usable) return std::move(walked.folder);
  } catch (...) {  // out of memory: as if there were none
  }
  return base::FileDescriptor();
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
  if (!wanted.empty() && IsUsersPlace(wanted, sources.user)) return wanted;
  // sudo may have kept another user's HOME: never write into their folders.
  const std::string accountHome = sources.accountHome ? *sources.accountHome : AccountHome(sources.user);
  if (IsAbsolute(accountHome)) {
    const std::string own = Join(Join(accountHome, ".local/state"), kAppFolder);
    if (IsUsersPlace(own, sources.user)) return own;
    throw Failure(FailureKind::CannotCreate, CannotCreateMessage(own), base::Cause{Reason(Verdict::SomeoneElses), 0});
  }
  throw Failure(FailureKind::CannotCreate, CannotCreateMessage(wanted.empty() ? "~/.local/state/numoria" : wanted),
                base::Cause{"no home folder of the user's own", 0});
}

std::string StateFolder(const StateSources& sources) {
  std::string folder = ResolveStateFolder(sources);
  OpenStateFolder(folder, sources.user);
  return folder;
}

}  // namespace undo
