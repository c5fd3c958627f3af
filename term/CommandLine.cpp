/*
 * Turns argv into a request for the terminal commands, a help text or a usage error, and writes
 * the help that lists those commands. TerminalCommandOf tells from the first argument whether a
 * command was named; ParseTerminalCommandLine then expects that name at index 1. Qt's parser sees
 * only option names and marks standing for the other arguments, and the bytes of search text,
 * replacement and paths are fetched from argv afterwards by index. So the same argument vector has
 * to be passed through the whole parse. One table of commands feeds recognition, help and spelling
 * suggestions.
 */
#include "term/CommandLine.h"

#include "base/Texts.h"
#include "term/Translation.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace term {

namespace {

// A text of the command line in its language (see JapaneseMessages).
QString Say(const char* japanese) { return term::CommandLineText("CommandLine", japanese); }

struct Subcommand {
  const char* name;
  Command command;
  const char* summary;  // one line for the program's help
};
// Table order is the order in the help, and NearestCommand lets the earlier row win a tie. The
// summaries are only marked here and go through Say when the help is built.
constexpr Subcommand kSubcommands[] = {
    {"replace", Command::Replace,
     NUMORIA_MARK("CommandLine", "フォルダのファイルで文字列を置き換え、集計を表示します。")},
    {"list", Command::List,
     NUMORIA_MARK("CommandLine", "置き換えると何が起きるかを一覧にします。ファイルには書き込みません。")},
    {"undo", Command::Undo, NUMORIA_MARK("CommandLine", "直前の置き換えを元に戻します。")}};

// Edits (insert, delete, replace a byte) that turn a into b.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // One row of the distance table is enough: row[j] is the cost of turning the part of a read so
  // far into the first j bytes of b. It starts with a empty, where j inserts are needed. For "lst"
  // and "list" the result is 1.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // row[j] still holds the previous row's value here. It is saved before being overwritten,
      // since the next column needs it as its diagonal.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// A positional argument stands in the parser's list as this mark and its
// index in argv, so that its bytes are taken from argv untouched; no option
// can begin with it.
constexpr char16_t kPositionalMark = u'\x01';

// Needs the program at index 0 and the command at index 1; the command is left out because the
// parser does not know it. "numoria replace -i a b" becomes the program, "-i", mark 3 and mark 4.
// An empty argument gets a mark too, so it keeps its place and can be reported as empty later.
QStringList ArgumentsForParser(const std::vector<std::string>& arguments) {
  QStringList list{QString::fromUtf8(arguments[0])};
  bool onlyPositionals = false;
  for (std::size_t i = 2; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" is too short to be an option and gets a mark, which lets it serve as the FILE
    // that means standard input. After "--", even "-x" gets a mark.
    const bool option = !onlyPositionals && argument.size() > 1 && argument[0] == '-';
    if (option) {
      if (argument == "--") onlyPositionals = true;
      list << QString::fromUtf8(argument);  // option names are ASCII
    } else {
      list << QString(QChar(kPositionalMark)) + QString::number(i);
    }
  }
  return list;
}

// Skips the mark character and reads the rest as an index: mark 3 gives arguments[3]. The mark
// must come from ArgumentsForParser on this same vector, as the index is not checked.
const std::string& PositionalBytes(const std::vector<std::string>& arguments, const QString& mark) {
  return arguments[mark.mid(1).toULongLong()];
}

// These objects are both registered with the parser and used afterwards to ask it what was set, so
// names and lookups cannot drift apart.
struct Options {
  QCommandLineOption subfolders{{"s", "subfolders"}, Say(NUMORIA_MARK("CommandLine", "サブフォルダも検索する。"))};
  QCommandLineOption confirm{
      {"c", "confirm"},
      Say(NUMORIA_MARK("CommandLine", "置換え箇所ごとに端末で確認する（y 置換、n 次へ、a 全部、q 中断）。"))};
  QCommandLineOption regex{{"E", "regex"}, Say(NUMORIA_MARK("CommandLine", "検索文字列を正規表現とする。"))};
  QCommandLineOption ignoreCase{{"i", "ignore-case"},
                                Say(NUMORIA_MARK("CommandLine", "英字の大文字と小文字を区別しない。"))};
  QCommandLineOption noDetect{
      "no-detect", Say(NUMORIA_MARK("CommandLine", "文字コードを判別せず、すべてシステムのコード ページで読む。"))};
  QCommandLineOption filesFrom{"files-from",
                               Say(NUMORIA_MARK("CommandLine",
                                                "FOLDER と WILDCARD の代わりに、FILE に並んだファイルだけを順に検索する"
                                                "（1 行に 1 つ。- は標準入力）。")),
                               "FILE"};
  QCommandLineOption null{
      {"0", "null"},
      Say(NUMORIA_MARK("CommandLine",
                       "--files-from のファイル名は改行ではなく NUL で区切られている（rg -l0、find -print0）。"))};
};

// The bytes of an option's value: taken from argv where it stood as an
// argument of its own, else from the "--name=value" argument.
std::string OptionBytes(const std::vector<std::string>& arguments, const QString& value, const std::string& name) {
  // With "--files-from list" the parser's value is the mark of "list", not the word itself. With
  // "--files-from=list" the whole argument went to the parser, so the bytes after the 13-byte
  // prefix are taken from argv instead.
  if (value.startsWith(QChar(kPositionalMark))) return PositionalBytes(arguments, value);
  const std::string prefix = "--" + name + "=";
  for (const std::string& argument : arguments)
    if (argument.compare(0, prefix.size(), prefix) == 0) return argument.substr(prefix.size());
  // Reached by a separate value that begins with "-": it was passed on as an option and carries no
  // mark.
  return value.toStdString();
}

// A WILDCARD with no "*" or "?" that names a folder: a second folder given
// by mistake, which would be searched for as a file name.
bool LooksLikeASecondFolder(const std::string& wildcard) {
  // A pattern is never looked up on disk. An empty wildcard gets past this test, but stat fails on
  // an empty path, so leaving WILDCARD out is no error.
  if (wildcard.find_first_of("*?") != std::string::npos) return false;
  struct stat st {};
  // A relative name is looked up from the process's current directory, not inside FOLDER, and a
  // symbolic link to a folder counts as one.
  return ::stat(wildcard.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The list command's own options: what it prints.
struct ListOptions {
  QCommandLineOption diff{
      "diff",
      Say(NUMORIA_MARK("CommandLine",
                       "統一 diff 形式で出力する（FOLDER で git apply や patch -p1 に渡せる）。集計は標準エラーへ。"))};
  QCommandLineOption count{"count", Say(NUMORIA_MARK("CommandLine", "ファイルごとの置き換え箇所の数だけを表示する。"))};
  QCommandLineOption color{
      "color",
      Say(NUMORIA_MARK(
          "CommandLine",
          "変更前の行の置き換え部分を赤、変更後を緑で表示する: never、always、auto（既定、端末のときだけ）。")),
      "WHEN", "auto"};
};

// --color's value; none where it is no such word.
std::optional<ColorChoice> ColorChoiceOf(const QString& when) {
  if (when == "auto") return ColorChoice::Auto;
  if (when == "never") return ColorChoice::Never;
  if (when == "always") return ColorChoice::Always;
  return std::nullopt;
}

void Describe(QCommandLineParser& parser, Command command) {
  if (command == Command::Undo) {
    parser.setApplicationDescription(Say(
        NUMORIA_MARK("CommandLine", "直前の置き換えを元に戻し、戻したファイルと戻せなかったファイルを表示します。")));
    return;
  }
  parser.setApplicationDescription(
      command == Command::Replace
          ? Say(NUMORIA_MARK(
                "CommandLine",
                "FOLDER の WILDCARD に合うテキストファイルで SEARCH を REPLACEMENT に置き換え、集計を表示します。"))
          : Say(NUMORIA_MARK("CommandLine", "置き換えると何が起きるかを一覧にします。ファイルには書き込みません。")));
  // Setting a description replaces the earlier one, so the common sentence is joined to the text
  // just set.
  parser.setApplicationDescription(
      parser.applicationDescription() +
      Say(NUMORIA_MARK("CommandLine", "\n--files-from では FOLDER と WILDCARD を書きません。")));
  parser.addPositionalArgument("SEARCH", Say(NUMORIA_MARK("CommandLine", "検索文字列")));
  parser.addPositionalArgument("REPLACEMENT", Say(NUMORIA_MARK("CommandLine", "置換文字列")));
  parser.addPositionalArgument("FOLDER", Say(NUMORIA_MARK("CommandLine", "検索するフォルダ")));
  // The brackets only show in the usage line. The parser does not enforce the number of
  // positionals; ReadFolderAndWildcard does.
  parser.addPositionalArgument(
      "WILDCARD",
      Say(NUMORIA_MARK(
          "CommandLine",
          "ファイル名のワイルドカード（既定は *）。複数は ; か空白で区切り、! で除外（例 '*.c;*.h;!build/'）")),
      "[WILDCARD]");
}

QString HelpText(const QCommandLineParser& parser, const char* subcommand) {
  return NamingTheProgram(parser.helpText(), QString::fromUtf8(subcommand));
}

ParsedCommandLine UsageError(const QString& text) { return {std::nullopt, {}, text}; }

// SEARCH REPLACEMENT and --files-from into request; the usage error, or
// nothing.
QString ReadChosenFiles(const QCommandLineParser& parser, const Options& options,
                        const std::vector<std::string>& arguments, TerminalRequest& request) {
  const QStringList positionals = parser.positionalArguments();
  // The count must be checked before positionals[0] and positionals[1] are read below.
  if (positionals.size() != 2)
    return Say(NUMORIA_MARK("CommandLine", "--files-from では SEARCH REPLACEMENT だけを指定してください。"));
  if (parser.isSet(options.subfolders))
    return Say(NUMORIA_MARK("CommandLine", "-s と --files-from は一緒に使えません。"));
  request.search = PositionalBytes(arguments, positionals[0]);
  request.replace = PositionalBytes(arguments, positionals[1]);
  request.filesFrom = OptionBytes(arguments, parser.value(options.filesFrom), "files-from");
  if (parser.isSet(options.null)) request.separator = ListSeparator::Nul;
  if (request.search.empty()) return Say(NUMORIA_MARK("CommandLine", "検索文字列が空です。"));
  if (request.filesFrom.empty()) return Say(NUMORIA_MARK("CommandLine", "--files-from の FILE が空です。"));
  return {};
}

// SEARCH REPLACEMENT FOLDER [WILDCARD] into request; the usage error, or
// nothing.
QString ReadFolderAndWildcard(const QCommandLineParser& parser, const Options& options,
                              const std::vector<std::string>& arguments, TerminalRequest& request) {
  const QStringList positionals = parser.positionalArguments();
  if (positionals.size() < 3 || positionals.size() > 4)
    return Say(NUMORIA_MARK("CommandLine", "SEARCH REPLACEMENT FOLDER [WILDCARD] を指定してください。"));
  if (parser.isSet(options.null)) return Say(NUMORIA_MARK("CommandLine", "-0 は --files-from と使います。"));
  request.search = PositionalBytes(arguments, positionals[0]);
  request.replace = PositionalBytes(arguments, positionals[1]);
  request.directory = PositionalBytes(arguments, positionals[2]);
  // With three positionals the request keeps its own default wildcard.
  if (positionals.size() == 4) request.wildcard = PositionalBytes(arguments, positionals[3]);
  if (request.search.empty()) return Say(NUMORIA_MARK("CommandLine", "検索文字列が空です。"));
  if (request.directory.empty()) return Say(NUMORIA_MARK("CommandLine", "フォルダが空です。"));
  if (LooksLikeASecondFolder(request.wildcard))
    return Say(NUMORIA_MARK("CommandLine",
                            "WILDCARD '%1' はフォルダです。FOLDER は一つだけです（ワイルドカードには * か ? を）。"))
        .arg(QString::fromUtf8(request.wildcard));
  // "src" becomes "src/", while "/" stays as it is. back() needs a non-empty string, which the
  // check above ensures.
  if (request.directory.back() != '/') request.directory += '/';
  return {};
}

}  // namespace

// Qt's usage line begins with the program as it was started and lacks the command, which the
// parser never saw. For "./numoria" and "replace", that part becomes the application name followed
// by "replace". An empty subcommand gives the name alone.
QString NamingTheProgram(QString help, const QString& subcommand) {
  const QStringList arguments = QCoreApplication::arguments();
  const QString started = arguments.isEmpty() ? QString() : arguments.first();
  const qsizetype at = started.isEmpty() ? -1 : help.indexOf(started);
  const QString name = QCoreApplication::applicationName();
  // Only a match in the first line is replaced, so the same text further down, in an option's
  // description, stays untouched.
  if (at >= 0 && at < help.indexOf('\n')) help.replace(at, started.size(), subcommand.isEmpty() ? name : name + ' ' + subcommand);
  return help;
}

QString CommandsHelp() {
  QString help = Say(NUMORIA_MARK("CommandLine", "\nコマンド:\n"));
  // The width -8 pads the name on the right, which lines the summaries up.
  for (const Subcommand& sub : kSubcommands)
    help += QStringLiteral("  %1 %2\n").arg(QString::fromUtf8(sub.name), -8).arg(Say(sub.summary));
  help += Say(NUMORIA_MARK("CommandLine",
                           "\nコマンドなしではウィンドウを開きます。\n"
                           "コマンドの引数とオプションは numoria COMMAND --help で表示します。\n"));
  return help;
}

std::optional<std::string> NearestCommand(std::string_view word) {
  std::optional<std::string> nearest;
  // Starting at 3 accepts at most two edits: "ls" still suggests "list", but an empty word, four
  // edits away from the nearest name, suggests nothing.
  std::size_t best = 3;
  for (const Subcommand& sub : kSubcommands) {
    const std::size_t distance = EditDistance(word, sub.name);
    if (distance < best) {
      best = distance;
      nearest = sub.name;
    }
  }
  return nearest;
}

QString NotACommand(const std::string& argument) {
  const QString shown = QString::fromUtf8(argument);
  // Both values go into one arg call, so a "%2" typed by the user is shown as typed and not filled
  // in with the suggestion.
  if (const auto nearest = NearestCommand(argument))
    return Say(NUMORIA_MARK("CommandLine", "'%1' はコマンドではありません。'%2' のことですか？"))
        .arg(shown, QString::fromStdString(*nearest));
  return Say(NUMORIA_MARK("CommandLine", "'%1' はコマンドではありません。コマンドは numoria --help で表示します。"))
      .arg(shown);
}

// Compares the raw bytes exactly and uses nothing of Qt, so it can run before an application
// object exists. No match, including no argument at all, gives nullopt.
std::optional<Command> TerminalCommandOf(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  for (const Subcommand& sub : kSubcommands)
    if (std::strcmp(argv[1], sub.name) == 0) return sub.command;
  return std::nullopt;
}

// Needs at least two arguments, with a command name second; a name not in the table would be
// parsed as replace. The result carries exactly one of three things: a request, a help text or an
// error prefixed with the command's name.
ParsedCommandLine ParseTerminalCommandLine(const std::vector<std::string>& arguments) {
  const char* name = arguments[1].c_str();
  Command command = Command::Replace;
  for (const Subcommand& sub : kSubcommands)
    if (arguments[1] == sub.name) command = sub.command;

  QCommandLineParser parser;
  Describe(parser, command);
  const QCommandLineOption help = parser.addHelpOption();
  Options options;
  // Options are registered per command, so one that belongs to another command, such as --diff
  // after replace, fails in parse as unknown.
  if (command != Command::Undo)
    parser.addOptions({options.subfolders, options.confirm, options.regex, options.ignoreCase, options.noDetect,
                       options.filesFrom, options.null});
  ListOptions listOptions;
  if (command == Command::List) parser.addOptions({listOptions.diff, listOptions.count, listOptions.color});
  // parse reports failure by its return value, where process would print and exit by itself.
  if (!parser.parse(ArgumentsForParser(arguments))) return UsageError(QString::fromUtf8(name) + ": " + parser.errorText());
  // Help comes before the positionals are counted, so "numoria replace --help" works without
  // SEARCH and the rest. An unknown option beside it is still an error.
  if (parser.isSet(help) || parser.isSet("help-all")) return {std::nullopt, HelpText(parser, name), {}};

  const QStringList positionals = parser.positionalArguments();
  if (command == Command::Undo) {
    if (!positionals.isEmpty())
      return UsageError(QString::fromUtf8(name) + ": " + Say(NUMORIA_MARK("CommandLine", "引数は取りません。")));
    TerminalRequest request;
    request.command = command;
    return {request, {}, {}};
  }
  const QString prefix = QString::fromUtf8(name) + ": ";
  TerminalRequest request;
  request.command = command;
  // --files-from decides which positionals are expected; the chosen reader fills the request and
  // returns an empty text on success.
  const QString wrong = parser.isSet(options.filesFrom) ? ReadChosenFiles(parser, options, arguments, request)
                                                        : ReadFolderAndWildcard(parser, options, arguments, request);
  if (!wrong.isEmpty()) return UsageError(prefix + wrong);
  // A flag only moves the request away from its default. -s can be set here only in the folder
  // form, as ReadChosenFiles refuses it.
  if (parser.isSet(options.subfolders)) request.subfolders = Subfolders::Include;
  if (parser.isSet(options.confirm)) request.confirmation = Confirmation::PerOccurrence;
  if (parser.isSet(options.regex)) request.options.matching = run::Matching::RegularExpression;
  if (parser.isSet(options.ignoreCase)) request.options.letterCase = run::LetterCase::Insensitive;
  if (parser.isSet(options.noDetect)) request.options.encodings = run::EncodingChoice::SystemCodePage;
  if (command == Command::List) {
    // Both options set the same listing field, so without this check --count would silently win.
    if (parser.isSet(listOptions.diff) && parser.isSet(listOptions.count))
      return UsageError(QString::fromUtf8(name) + ": " +
                        Say(NUMORIA_MARK("CommandLine", "--diff と --count は同時に指定できません。")));
    if (parser.isSet(listOptions.diff)) request.listing = run::ListingForm::Diff;
    if (parser.isSet(listOptions.count)) request.listing = run::ListingForm::Counts;
    const std::optional<ColorChoice> color = ColorChoiceOf(parser.value(listOptions.color));
    if (!color)
      return UsageError(
          QString::fromUtf8(name) + ": " +
          Say(NUMORIA_MARK("CommandLine", "--color には never、always、auto のどれかを指定してください。")));
    request.color = *color;
  }
  return {request, {}, {}};
}

}  // namespace term
