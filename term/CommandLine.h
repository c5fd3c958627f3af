#pragma once
// The terminal's command line: `numoria replace|list|undo ...`, read with
// one QCommandLineParser per subcommand. The texts (search, replacement,
// folder, wildcard) are taken as the very bytes of argv: they are in the
// locale's encoding, which is the code page the run expects, and Qt would
// read them as UTF-8.

#include "run/RunHost.h"
#include "term/FileList.h"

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
  // --files-from: where the list of files comes from ("-": standard
  // input), in place of directory and wildcard; empty without it.
  std::string filesFrom;
  ListSeparator separator = ListSeparator::Newline;
  std::vector<std::string> files;  // the list, once read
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

// A parser's help with its usage line naming the program (and the
// subcommand, if any) where the parser names argv[0], the path it was
// started by.
QString NamingTheProgram(QString help, const QString& subcommand);
// The program's own help beneath the options: the commands, one line
// each, and how to get a command's help.
QString CommandsHelp();
// The usage error for a first argument that names no command, naming the
// command nearest to it where one is close (at most two edits away).
QString NotACommand(const std::string& argument);
// The command nearest to `word`, at most two edits away; none otherwise.
std::optional<std::string> NearestCommand(std::string_view word);

// arguments: argv as given, the program's name first, then the subcommand.
ParsedCommandLine ParseTerminalCommandLine(const std::vector<std::string>& arguments);

}  // namespace term
