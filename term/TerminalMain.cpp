#include "term/TerminalMain.h"

#include "base/Failure.h"
#include "base/Texts.h"
#include "term/CommandLine.h"
#include "term/TerminalHost.h"
#include "term/Translation.h"
#include "text/CodePage.h"
#include "text/NameText.h"
#include "text/TextCodec.h"

#include <QCoreApplication>

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace term {

namespace {

constexpr int kDone = 0, kFailed = 1, kUsageError = 2;

// UTF-8 text for the terminal, in the code page where it can hold it.
std::string ForTerminal(const std::string& utf8) {
  const auto bytes = text::EncodeUtf8(utf8, text::SystemCodePage());
  return bytes ? *bytes : utf8;
}

void WriteError(const std::string& utf8Message) {
  const std::string line = "numoria: " + ForTerminal(utf8Message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

bool WriteBytes(std::FILE* stream, const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  return std::fflush(stream) == 0 && !std::ferror(stream);
}

// The failure's line, as the window writes it to standard error; the
// paths in it escaped as the listing shows them.
void WriteFailure(const std::exception& failure) {
  WriteBytes(stderr, text::FileNameAsText(base::DiagnosticLine(failure), text::SystemCodePage()) + "\n");
}

bool WriteOut(const std::string& bytes) { return WriteBytes(stdout, bytes); }

QString Say(const char* japanese) { return term::CommandLineText("CommandLine", japanese); }

int RefuseUsage(const QString& command, const QString& message) {
  term::WriteToTerminal(stderr, "numoria: " + command + ": " + message + '\n');
  return kUsageError;
}

int Run(const TerminalRequest& request) {
  TerminalHost host(request);
  try {
    host.Run();
  } catch (const std::exception& failure) {
    host.ClearProgress();
    WriteBytes(host.PrintsDiff() ? stderr : stdout, host.SummarySoFar());
    WriteBytes(stderr, host.OmissionLines());
    WriteFailure(failure);
    return kFailed;
  }
  if (!WriteOut(host.Output()) || !host.WroteAll()) {
    WriteError(NUMORIA_TEXT("Terminal", "標準出力に書き込めません"));
    return kFailed;
  }
  WriteBytes(stderr, host.ErrorOutput());
  // Work skipped is never reported as success.
  const std::string omitted = host.OmissionLines();
  WriteBytes(stderr, omitted);
  if (host.Interrupted()) {
    WriteError(NUMORIA_TEXT("Terminal", "中断しました"));
    return kFailed;
  }
  return omitted.empty() ? kDone : kFailed;
}

}  // namespace

bool IsTerminalCommand(int argc, char** argv) { return TerminalCommandOf(argc, argv).has_value(); }

int RunTerminalCommand(int argc, char** argv) {
  // The code page comes from the locale's variables, read before Qt may
  // put a UTF-8 locale in their place.
  text::SystemCodePage();
  const std::vector<std::string> arguments(argv, argv + argc);
  QCoreApplication core(argc, argv);
  QCoreApplication::setApplicationName("numoria");
  term::InstallCommandLineTranslations();

  const ParsedCommandLine parsed = ParseTerminalCommandLine(arguments);
  if (!parsed.help.isEmpty()) {
    term::WriteToTerminal(stdout, parsed.help);
    return kDone;
  }
  if (!parsed.request) {
    term::WriteToTerminal(stderr, "numoria: " + parsed.usageError + '\n');
    return kUsageError;
  }
  TerminalRequest request = *parsed.request;
  const QString command = QString::fromStdString(arguments[1]);
  if (request.confirmation == Confirmation::PerOccurrence && request.filesFrom == "-")
    return RefuseUsage(
        command,
        Say(NUMORIA_MARK("CommandLine", "-c と --files-from - は一緒に使えません（標準入力はファイルの一覧です）。")));
  if (request.confirmation == Confirmation::PerOccurrence && ::isatty(STDIN_FILENO) != 1)
    return RefuseUsage(command, Say(NUMORIA_MARK("CommandLine", "-c には標準入力が端末であることが必要です。")));
  if (!request.filesFrom.empty()) {
    auto files = ReadFileList(request.filesFrom, request.separator);
    if (!files)
      return RefuseUsage(command, QStringLiteral("--files-from: ") + QString::fromUtf8(request.filesFrom) + ": " +
                                      QString::fromLocal8Bit(std::strerror(errno)));
    request.files = std::move(*files);
  }
  // A closed standard output shows as a failed write, never as a kill in
  // the middle of a save.
  std::signal(SIGPIPE, SIG_IGN);
  return Run(request);
}

}  // namespace term
