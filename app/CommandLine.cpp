#include "app/CommandLine.h"

#include "app/VersionInfo.h"
#include "base/Texts.h"
#include "term/CommandLine.h"
#include "term/Translation.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdlib>

namespace app {

namespace {

constexpr int kUsageError = 2;

[[noreturn]] void RefuseUsage(const QString& message) {
  term::WriteToTerminal(stderr, QCoreApplication::applicationName() + ": " + message + '\n');
  std::exit(kUsageError);
}

}  // namespace

// Under a Japanese locale the parser speaks Japanese, written in the code
// page (the toolkit would write UTF-8 whatever the locale).
void ReadCommandLine(int argc, char** argv) {
  QCoreApplication core(argc, argv);
  QCoreApplication::setApplicationName("numoria");
  QCoreApplication::setApplicationVersion(version_info::kFileVersion);
  term::InstallCommandLineTranslations();
  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromStdString(base::Text("CommandLine", version_info::kFileDescription)));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  parser.addPositionalArgument(
      "COMMAND",
      term::CommandLineText("CommandLine", NUMORIA_MARK("CommandLine", "replace、list、undo のどれか（下記）")),
      "[COMMAND [ARGUMENT]...]");
  if (!parser.parse(QCoreApplication::arguments())) RefuseUsage(parser.errorText());
  // The terminal commands have gone before: any word here names none.
  if (!parser.positionalArguments().isEmpty()) {
    for (int i = 1; i < argc; ++i)
      if (argv[i][0] != '-' || argv[i][1] == '\0') RefuseUsage(term::NotACommand(argv[i]));
  }
  if (parser.isSet(version)) {
    term::WriteToTerminal(stdout, QCoreApplication::applicationName() + ' ' + QCoreApplication::applicationVersion() + '\n');
    std::exit(EXIT_SUCCESS);
  }
  if (parser.isSet(help)) {
    term::WriteToTerminal(stdout, term::NamingTheProgram(parser.helpText(), {}) + term::CommandsHelp());
    std::exit(EXIT_SUCCESS);
  }
  parser.process(core);  // --help-all, with the toolkit's own options
}

}  // namespace app
