#pragma once
// The terminal's command line: `numoria replace|list|undo ...`, read with
// one QCommandLineParser per subcommand. The texts (search, replacement,
// folder, wildcard) are taken as the very bytes of argv: they are in the
// locale's encoding, which is the code page the run expects, and Qt would
// read them as UTF-8.

#include "run/RunHost.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace term {

enum class Command { Replace, List, Undo };
enum class Subfolders { Skip, Include };
enum class Confirmation { Off, PerOccurrence };
// When the listing's lines are coloured: --color=never|always|auto.
enum class ColorChoice { Auto, Never, Always };

struct TerminalRequest {
  Command command = Command::Replace;
  std::string search, replace;  // code-page bytes
  std::string directory;        // file-system bytes, ending with "/"
  std::string wildcard = "*";
  Subfolders subfolders = Subfolders::Skip;
  Confirmation confirmation = Confirmation::Off;
  run::SearchOptions options;
  // What `list` prints: the lines before and after, a diff, the counts.
  run::ListingForm listing = run::ListingForm::Lines;
  ColorChoice color = ColorChoice::Auto;
};

// What the command line asks for: a run, the help text, or nothing but a
// usage error (both texts for the terminal, without the program's name).
struct ParsedCommandLine {
  std::optional<TerminalRequest> request;
  QString help;
  QString usageError;
};

// Whether argv names a terminal subcommand as its first argument.
std::optional<Command> TerminalCommandOf(int argc, char** argv);

// arguments: argv as given, the program's name first, then the subcommand.
ParsedCommandLine ParseTerminalCommandLine(const std::vector<std::string>& arguments);

}  // namespace term
