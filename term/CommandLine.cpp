#include "term/CommandLine.h"

#include "term/Translation.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstring>

namespace term {

namespace {

// A text in the language of the locale's messages.
QString Say(const char* japanese, const char* english) {
  return QString::fromUtf8(term::JapaneseMessages() ? japanese : english);
}

struct Subcommand {
  const char* name;
  Command command;
};
constexpr Subcommand kSubcommands[] = {
    {"replace", Command::Replace}, {"list", Command::List}, {"undo", Command::Undo}};

// A positional argument stands in the parser's list as this mark and its
// index in argv, so that its bytes are taken from argv untouched; no option
// can begin with it.
constexpr char16_t kPositionalMark = u'\x01';

QStringList ArgumentsForParser(const std::vector<std::string>& arguments) {
  QStringList list{QString::fromUtf8(arguments[0])};
  bool onlyPositionals = false;
  for (std::size_t i = 2; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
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

const std::string& PositionalBytes(const std::vector<std::string>& arguments, const QString& mark) {
  return arguments[mark.mid(1).toULongLong()];
}

struct Options {
  QCommandLineOption subfolders{{"s", "subfolders"}, Say("サブフォルダも検索する。", "Search the subfolders too.")};
  QCommandLineOption confirm{{"c", "confirm"},
                             Say("置換え箇所ごとに端末で確認する（y 置換、n 次へ、a 全部、q 中断）。",
                                 "Ask on the terminal at each occurrence (y replace, n next, a all, q stop).")};
  QCommandLineOption regex{{"E", "regex"}, Say("検索文字列を正規表現とする。", "The search text is a regular expression.")};
  QCommandLineOption ignoreCase{{"i", "ignore-case"}, Say("英字の大文字と小文字を区別しない。", "Ignore the case of letters.")};
  QCommandLineOption noDetect{"no-detect",
                              Say("文字コードを判別せず、すべてシステムのコード ページで読む。",
                                  "Read every file in the system's code page, without detecting its encoding.")};
};

// The list command's own options: what it prints.
struct ListOptions {
  QCommandLineOption diff{"diff", Say("統一 diff 形式で出力する（FOLDER で git apply や patch -p1 に渡せる）。集計は標準エラーへ。",
                                      "Print a unified diff that git apply or patch -p1 accepts in FOLDER; the summary goes to standard error.")};
  QCommandLineOption count{"count", Say("ファイルごとの置き換え箇所の数だけを表示する。",
                                        "Print only the number of occurrences per file.")};
  QCommandLineOption color{"color",
                           Say("変更前の行の置き換え部分を赤、変更後を緑で表示する: never、always、auto（既定、端末のときだけ）。",
                               "Colour what is removed red and what is added green: never, always or auto (the default: on a terminal only)."),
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
    parser.setApplicationDescription(
        Say("直前の置き換えを元に戻し、戻したファイルと戻せなかったファイルを表示します。",
            "Undoes the last run and lists the files it restored and those it left."));
    return;
  }
  parser.setApplicationDescription(
      command == Command::Replace
          ? Say("FOLDER の WILDCARD に合うテキストファイルで SEARCH を REPLACEMENT に置き換え、集計を表示します。",
                "Replaces SEARCH by REPLACEMENT in the text files of FOLDER that match WILDCARD, and prints the summary.")
          : Say("置き換えると何が起きるかを一覧にします。ファイルには書き込みません。",
                "Lists what a replacement would do, writing nothing."));
  parser.addPositionalArgument("SEARCH", Say("検索文字列", "The text to search for."));
  parser.addPositionalArgument("REPLACEMENT", Say("置換文字列", "The text to put in its place."));
  parser.addPositionalArgument("FOLDER", Say("検索するフォルダ", "The folder to search."));
  parser.addPositionalArgument("WILDCARD", Say("ファイル名のワイルドカード（既定は *）", "The file-name wildcard (default *)."),
                               "[WILDCARD]");
}

// The parser's help, its usage line naming the program and the subcommand
// (the parser would name argv[0], the path it was started by).
QString HelpText(const QCommandLineParser& parser, const char* subcommand) {
  QString help = parser.helpText();
  const QStringList arguments = QCoreApplication::arguments();
  const QString started = arguments.isEmpty() ? QString() : arguments.first();
  const qsizetype at = started.isEmpty() ? -1 : help.indexOf(started);
  if (at >= 0 && at < help.indexOf('\n'))
    help.replace(at, started.size(), QCoreApplication::applicationName() + ' ' + QString::fromUtf8(subcommand));
  return help;
}

ParsedCommandLine UsageError(const QString& text) { return {std::nullopt, {}, text}; }

}  // namespace

std::optional<Command> TerminalCommandOf(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  for (const Subcommand& sub : kSubcommands)
    if (std::strcmp(argv[1], sub.name) == 0) return sub.command;
  return std::nullopt;
}

ParsedCommandLine ParseTerminalCommandLine(const std::vector<std::string>& arguments) {
  const char* name = arguments[1].c_str();
  Command command = Command::Replace;
  for (const Subcommand& sub : kSubcommands)
    if (arguments[1] == sub.name) command = sub.command;

  QCommandLineParser parser;
  Describe(parser, command);
  const QCommandLineOption help = parser.addHelpOption();
  Options options;
  if (command != Command::Undo)
    parser.addOptions({options.subfolders, options.confirm, options.regex, options.ignoreCase, options.noDetect});
  ListOptions listOptions;
  if (command == Command::List) parser.addOptions({listOptions.diff, listOptions.count, listOptions.color});
  if (!parser.parse(ArgumentsForParser(arguments))) return UsageError(QString::fromUtf8(name) + ": " + parser.errorText());
  if (parser.isSet(help) || parser.isSet("help-all")) return {std::nullopt, HelpText(parser, name), {}};

  const QStringList positionals = parser.positionalArguments();
  if (command == Command::Undo) {
    if (!positionals.isEmpty())
      return UsageError(QString::fromUtf8(name) + ": " + Say("引数は取りません。", "takes no arguments."));
    TerminalRequest request;
    request.command = command;
    return {request, {}, {}};
  }
  if (positionals.size() < 3 || positionals.size() > 4)
    return UsageError(QString::fromUtf8(name) + ": " +
                      Say("SEARCH REPLACEMENT FOLDER [WILDCARD] を指定してください。",
                          "expects SEARCH REPLACEMENT FOLDER [WILDCARD]."));
  TerminalRequest request;
  request.command = command;
  request.search = PositionalBytes(arguments, positionals[0]);
  request.replace = PositionalBytes(arguments, positionals[1]);
  request.directory = PositionalBytes(arguments, positionals[2]);
  if (positionals.size() == 4) request.wildcard = PositionalBytes(arguments, positionals[3]);
  if (request.search.empty())
    return UsageError(QString::fromUtf8(name) + ": " + Say("検索文字列が空です。", "SEARCH is empty."));
  if (request.directory.empty())
    return UsageError(QString::fromUtf8(name) + ": " + Say("フォルダが空です。", "FOLDER is empty."));
  if (request.directory.back() != '/') request.directory += '/';
  if (parser.isSet(options.subfolders)) request.subfolders = Subfolders::Include;
  if (parser.isSet(options.confirm)) request.confirmation = Confirmation::PerOccurrence;
  if (parser.isSet(options.regex)) request.options.matching = run::Matching::RegularExpression;
  if (parser.isSet(options.ignoreCase)) request.options.letterCase = run::LetterCase::Insensitive;
  if (parser.isSet(options.noDetect)) request.options.encodings = run::EncodingChoice::SystemCodePage;
  if (command == Command::List) {
    if (parser.isSet(listOptions.diff) && parser.isSet(listOptions.count))
      return UsageError(QString::fromUtf8(name) + ": " +
                        Say("--diff と --count は同時に指定できません。", "--diff and --count cannot be used together."));
    if (parser.isSet(listOptions.diff)) request.listing = run::ListingForm::Diff;
    if (parser.isSet(listOptions.count)) request.listing = run::ListingForm::Counts;
    const std::optional<ColorChoice> color = ColorChoiceOf(parser.value(listOptions.color));
    if (!color)
      return UsageError(QString::fromUtf8(name) + ": " +
                        Say("--color には never、always、auto のどれかを指定してください。",
                            "--color expects never, always or auto."));
    request.color = *color;
  }
  return {request, {}, {}};
}

}  // namespace term
