#pragma once
// The state folder: where the undo record lives, the user's own.
//
// Its path is walked one component at a time from "/", each opened
// relative to the folder before it without following a link, and each
// judged on what was opened, so that what is checked is what is used:
// - every folder on the way belongs to the user or to root; one of anyone
//   else's (or one that cannot be looked at) makes the place someone
//   else's, and nothing is created or changed there;
// - a symbolic link on the way (/home → /srv/home, the user's own
//   ~/.local → elsewhere) is followed only when the link belongs to the
//   user or to root, and where it leads is walked by the same rules;
// - the state folder itself is never reached through a link: a link there
//   is refused. It belongs to the user; folders missing on the way are
//   created (0700) relative to the folder before them.
// Only the state folder itself is ever put to mode 0700: never a folder
// on the way, never one reached through a link.

#include <sys/types.h>

#include "base/FileDescriptor.h"

#include <optional>
#include <string>
#include <string_view>

namespace undo {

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
// or $HOME/.local/state/numoria, unless something on the way to it belongs
// to someone else (by the rules above); then the account's home from the
// password database. Throws Failure (CannotCreateMessage naming the last
// candidate) when none is the user's.
std::string ResolveStateFolder(const StateSources& sources);

// Resolves the state folder and creates it (mode 0700) with the folders on
// the way. Throws Failure naming it when it cannot be used.
std::string StateFolder(const StateSources& sources = StateSources::Current());

// Walks to path by the rules above, creating the folders missing on the
// way (0700), and opens it: the user's own folder, closed to others.
// Throws Failure (CannotCreateMessage naming path) otherwise, before
// anything is written below it.
base::FileDescriptor OpenStateFolder(const std::string& path, uid_t user);

// The same walk, creating nothing: the state folder when it exists and is
// usable, else an empty descriptor. Never throws.
base::FileDescriptor OpenExistingStateFolder(const std::string& path, uid_t user) noexcept;

// path + "/" + name, without doubled slashes.
std::string Join(std::string base, std::string_view name);

}  // namespace undo
