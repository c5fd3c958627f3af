#include "app/CommandLine.h"

#include "app/VersionInfo.h"
#include "term/Translation.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdlib>

namespace app {

// Under a Japanese locale the parser speaks Japanese, written in the code
// page (the toolkit would write UTF-8 whatever the locale).
void ReadCommandLine(int argc, char** argv) {
  QCoreApplication core(argc, argv);
  QCoreApplication::setApplicationName("numoria");
  QCoreApplication::setApplicationVersion(version_info::kFileVersion);
  if (term::JapaneseMessages()) term::InstallParserTranslation();
  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromUtf8(version_info::kFileDescription));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  if (!parser.parse(QCoreApplication::arguments())) {
    term::WriteToTerminal(stderr, QCoreApplication::applicationName() + ": " + parser.errorText() + '\n');
    std::exit(EXIT_FAILURE);
  }
  if (parser.isSet(version)) {
    term::WriteToTerminal(stdout, QCoreApplication::applicationName() + ' ' + QCoreApplication::applicationVersion() + '\n');
    std::exit(EXIT_SUCCESS);
  }
  if (parser.isSet(help)) {
    term::WriteToTerminal(stdout, parser.helpText());
    std::exit(EXIT_SUCCESS);
  }
  parser.process(core);  // --help-all, with the toolkit's own options
}

}  // namespace app
