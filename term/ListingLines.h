#pragma once
// The terminal's listing: each occurrence's lines as grep shows a match,
// "path:12:-" with the line as it stands and "path:12:+" with the line as
// the run leaves it, the replaced parts in red and their replacements in
// green where colours are wanted, else between "[-" "-]" and "{+" "+}".

#include "run/RunListing.h"
#include "term/CommandLine.h"

#include <string>

namespace term {

enum class Colours { Off, On };

// auto: on when outputFd is a terminal, NO_COLOR is unset or empty and
// TERM is not "dumb".
Colours ColoursFor(ColorChoice choice, int outputFd);

// Appends the lines of one file the listing found (path relative to the
// chosen folder), in the code page in force.
void AppendListingLines(std::string& out, const std::string& path, const run::FileChanges& changes, Colours colours);

}  // namespace term
