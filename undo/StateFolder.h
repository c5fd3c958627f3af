#pragma once
// The state folder: where the undo record lives, the user's own.

#include <sys/types.h>

#include "base/FileDescriptor.h"

#include <optional>
#include <string>
#include <string_view>

namespace run {

// Where the state folder is looked for.
struct StateSources {
  std::string xdgStateHome;  // $XDG_STATE_HOME; ignored unless absolute
  std::string home;          // $HOME
  // The password database's home of `user`; nullopt: looked up when needed.
  std::optional<std::string> accountHome;
  uid_t user = 0;  // the user the process runs as (effective)

  static StateSources Current();
};

// The state folder's path, without creating anything: $XDG_STATE_HOME/numoria
// or $HOME/.local/state/numoria, unless that folder (or the nearest existing
// folder on the way to it) belongs to someone else; then the account's home
// from the password database. Throws Failure (CannotCreateMessage naming the
// last candidate) when none belongs to the user.
std::string ResolveStateFolder(const StateSources& sources);

// Resolves the state folder and creates it (mode 0700) with the folders on
// the way. Throws Failure naming it when it cannot be used.
std::string StateFolder(const StateSources& sources = StateSources::Current());

// Creates the folders on the way to path (0700), then opens it and makes
// sure it is the user's own folder, closed to others. Throws Failure
// (CannotCreateMessage naming path) otherwise.
platform::FileDescriptor OpenStateFolder(const std::string& path, uid_t user);

// path + "/" + name, without doubled slashes.
std::string Join(std::string base, std::string_view name);

}  // namespace run
