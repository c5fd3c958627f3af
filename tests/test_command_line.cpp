// The built program's command line, with no display at all.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
  int exitCode = -1;
  std::string out, err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the program with arguments, without DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM but for those set in `environment` ("NAME=value ..."),
// and waits at most 20 s.
// The environment of a locale: LANG set, LC_ALL and LC_MESSAGES unset.
std::string Locale(const std::string& lang) { return "-u LC_ALL -u LC_MESSAGES LANG=" + lang; }

Outcome RunProgram(const std::string& arguments, const std::string& environment = "") {
  char pattern[] = "/tmp/numoria-cli-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + environment +
                              " timeout 20 " NUMORIA_EXE " " + arguments + " >" + dir + "/out 2>" + dir + "/err";
  const int status = std::system(command.c_str());
  Outcome outcome;
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = Slurp(dir + "/out");
  outcome.err = Slurp(dir + "/err");
  std::system(("rm -rf " + dir).c_str());
  return outcome;
}

TEST(CommandLine, VersionAndHelpAnswerWithoutADisplay) {
  using testing::HasSubstr;
  struct Case { const char* arguments; const char* says; } cases[] = {
      {"--version", "numoria 1.1.0.1"},
      {"-v", "numoria 1.1.0.1"},
      {"--help", "--version"},
      {"-h", "テキストファイルの文字列置換"},
  };
  for (const auto& c : cases) {
    const Outcome o = RunProgram(c.arguments);
    EXPECT_EQ(o.exitCode, 0) << c.arguments << "\n" << o.err;
    EXPECT_THAT(o.out, HasSubstr(c.says)) << c.arguments;
  }
}

TEST(CommandLine, HelpAndErrorsSpeakJapaneseUnderAJapaneseLocaleOnly) {
  using testing::HasSubstr;
  using testing::Not;
  // Each text as the locale's terminal expects its bytes.
  const auto sjis = [](const char* utf8) {
    QStringEncoder encoder("Shift_JIS");
    return QByteArray(encoder.encode(QString::fromUtf8(utf8))).toStdString();
  };
  struct Case { const char* locale; std::vector<std::string> help; std::string unknown; } cases[] = {
      {"ja_JP.UTF-8",
       {"使い方: ", "オプション:", "テキストファイルの文字列置換", "バージョン情報を表示する。"},
       "'bogus' は未知のオプションです。"},
      {"ja_JP.SJIS",
       {sjis("使い方: "), sjis("オプション:"), sjis("テキストファイルの文字列置換"), sjis("バージョン情報を表示する。")},
       sjis("'bogus' は未知のオプションです。")},
      {"C.UTF-8", {"Usage: ", "Options:", "テキストファイルの文字列置換", "Displays version information."},
       "Unknown option 'bogus'."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const Outcome help = RunProgram("--help", Locale(c.locale));
    EXPECT_EQ(help.exitCode, 0) << help.err;
    for (const auto& text : c.help) EXPECT_THAT(help.out, HasSubstr(text));
    const Outcome wrong = RunProgram("--bogus", Locale(c.locale));
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_THAT(wrong.err, HasSubstr(c.unknown));
  }
  // No line of the help is left in English.
  EXPECT_THAT(RunProgram("--help", Locale("ja_JP.UTF-8")).out, Not(HasSubstr("Displays")));
}

TEST(CommandLine, AnUnknownOptionIsRefusedOnStandardError) {
  const Outcome o = RunProgram("--frobnicate");
  EXPECT_NE(o.exitCode, 0);
  EXPECT_THAT(o.err, testing::HasSubstr("frobnicate"));
  EXPECT_EQ(o.out, "");
}

// The program's help lists the three commands, one line each, and says how
// to get each command's own help.
TEST(CommandLine, HelpListsTheCommandsAndTheirHelp) {
  using testing::HasSubstr;
  struct Case { const char* locale; std::vector<std::string> says; } cases[] = {
      {"C.UTF-8",
       {"\nCommands:\n", "\n  replace  Replaces ", "\n  list     Lists ", "\n  undo     Undoes the last run.\n",
        "numoria COMMAND --help", "Without a command, the window opens."}},
      {"ja_JP.UTF-8",
       {"\nコマンド:\n", "\n  replace  フォルダ", "\n  list     置き換えると", "\n  undo     直前の",
        "numoria COMMAND --help", "ウィンドウを開きます"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const Outcome o = RunProgram("--help", Locale(c.locale));
    EXPECT_EQ(o.exitCode, 0) << o.err;
    for (const std::string& text : c.says) EXPECT_THAT(o.out, HasSubstr(text));
  }
}

// Usage errors end with 2, nothing on standard output, one line on
// standard error naming what was wrong (and the nearest command where one
// is close); no window is tried.
TEST(CommandLine, UsageErrorsEndWithTwoAndNameTheMistake) {
  struct Case { const char* arguments; std::string environment; const char* says; } cases[] = {
      {"replce foo bar .", "", "numoria: 'replce' is not a command. Did you mean 'replace'?\n"},
      {"lsit", "", "numoria: 'lsit' is not a command. Did you mean 'list'?\n"},
      {"Undo", "", "numoria: 'Undo' is not a command. Did you mean 'undo'?\n"},
      {"frobnicate", "", "numoria: 'frobnicate' is not a command. Run numoria --help for the commands.\n"},
      {"-v replce", "", "numoria: 'replce' is not a command. Did you mean 'replace'?\n"},
      {"--frobnicate", "", "numoria: Unknown option 'frobnicate'.\n"},
      {"-x", "", "numoria: Unknown option 'x'.\n"},
      {"replce", Locale("ja_JP.UTF-8"), "numoria: 'replce' はコマンドではありません。'replace' のことですか？\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome o = RunProgram(c.arguments, c.environment);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.err, c.says);
    EXPECT_EQ(o.out, "");
  }
}

// What a shell command prints, standard output and error together; "failed: "
// and what it printed when it ends other than with 0.
std::string ShellOutput(const std::string& command) {
  char pattern[] = "/tmp/numoria-shell-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  std::ofstream(dir + "/script") << command;
  const int status = std::system(("bash " + dir + "/script >" + dir + "/out 2>&1").c_str());
  std::string out = Slurp(dir + "/out");
  std::system(("rm -rf " + dir).c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "failed: " + out;
  return out;
}

// What bash completes, the script loaded in a plain `bash -c` as the
// completion loader would load it.
std::string BashCompletes(const std::string& words, int cword, const std::string& folder = ".") {
  return ShellOutput("cd '" + folder + "' && source '" NUMORIA_SOURCE_DIR "/packaging/completions/numoria' && "
                     "COMP_WORDS=(" + words + ") && COMP_CWORD=" + std::to_string(cword) +
                     " && _numoria && printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort");
}

// What zsh offers for the last word of `words`, typed into an interactive
// zsh with the completion's folder first on fpath, one offer a line.
std::string ZshOffers(const std::string& words, const std::string& folder = ".") {
  return ShellOutput("cd '" + folder + "' && zsh -f '" NUMORIA_SOURCE_DIR "/tests/completion/zsh-offers.zsh' '"
                     NUMORIA_SOURCE_DIR "/packaging/completions' '" + words + "'");
}

// A folder to complete in: two folders (one with a folder inside) and a file.
class CompletionTree {
 public:
  CompletionTree() {
    char pattern[] = "/tmp/numoria-tree-XXXXXX";
    path_ = mkdtemp(pattern);
    std::filesystem::create_directories(path_ + "/src/lib");
    std::filesystem::create_directories(path_ + "/static");
    std::ofstream(path_ + "/stray.txt") << "x";
  }
  ~CompletionTree() { std::filesystem::remove_all(path_); }
  CompletionTree(const CompletionTree&) = delete;
  CompletionTree& operator=(const CompletionTree&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

TEST(CommandLine, BashCompletesCommandsOptionsAndFolders) {
  const CompletionTree tree;
  struct Case { const char* words; int cword; const char* completes; } cases[] = {
      {"numoria re", 1, "replace\n"},
      {"numoria ''", 1, "list\nreplace\nundo\n"},
      {"numoria --v", 1, "--version\n"},
      {"numoria replace --fi", 2, "--files-from\n"},
      {"numoria list -s --n", 3, "--no-detect\n--null\n"},
      {"numoria undo -", 2, "--help\n-h\n"},
      {"numoria replace foo bar s", 4, "src\nstatic\n"},           // FOLDER: folders only
      {"numoria replace -s foo bar src/", 5, "src/lib\n"},
      {"numoria replace foo s", 3, "\n"},                           // REPLACEMENT: nothing offered
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(BashCompletes(c.words, c.cword, tree.Path()), c.completes);
  }
}

TEST(CommandLine, ZshCompletesCommandsOptionsAndFolders) {
  const CompletionTree tree;
  struct Case { const char* words; const char* offers; } cases[] = {
      {"numoria ", "list\nreplace\nundo\n"},
      {"numoria list --co", "--color\n--confirm\n--count\n"},
      {"numoria replace -s foo bar s", "src/\nstatic/\n"},  // FOLDER: folders only
      {"numoria list --color ", "always\nauto\nnever\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(ZshOffers(c.words, tree.Path()), c.offers);
  }
}

// The options a command's help names, without --help-all (the toolkit's).
std::vector<std::string> HelpOptions(const std::string& command) {
  std::vector<std::string> options;
  std::istringstream help(RunProgram(command + " --help").out);
  for (std::string line; std::getline(help, line);) {
    if (line.rfind("  -", 0) != 0) continue;
    std::istringstream words(line.substr(0, line.find("  ", 2)));
    for (std::string word; words >> word;) {
      if (!word.empty() && word.back() == ',') word.pop_back();
      if (word[0] == '-' && word != "--help-all") options.push_back(word);
    }
  }
  std::sort(options.begin(), options.end());
  return options;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Completion that a new option has not reached yet is a silent gap: both
// shells offer exactly the options each command's help lists.
TEST(CommandLine, BothShellsOfferEveryOptionOfEachCommand) {
  for (const std::string command : {"replace", "list", "undo"}) {
    SCOPED_TRACE(command);
    const std::vector<std::string> options = HelpOptions(command);
    ASSERT_GE(options.size(), 2u);
    EXPECT_EQ(Lines(BashCompletes("numoria " + command + " -", 2)), options);
    EXPECT_EQ(Lines(ZshOffers("numoria " + command + " -")), options);
  }
}

// Qt would abort (SIGABRT) without a display to connect to; the program
// says why in one line and ends with 1. A display that cannot be reached
// ends the same way.
TEST(CommandLine, WithoutADisplayTheWindowIsRefusedInOneLine) {
  struct Case { const char* environment; const char* says; } cases[] = {
      {"", "no display"},
      {"DISPLAY=:9999 QT_QPA_PLATFORM=xcb", "could not connect to display"},
      {"DISPLAY=: QT_QPA_PLATFORM=xcb", "could not connect to display"},  // names no display at all
  };
  for (const Case& c : cases) {
    const Outcome o = RunProgram("", c.environment);
    SCOPED_TRACE(c.environment);
    EXPECT_EQ(o.exitCode, 1) << o.err;
    EXPECT_THAT(o.err, testing::StartsWith("numoria: ")) << o.err;
    EXPECT_THAT(o.err, testing::HasSubstr(c.says)) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  }
}

}  // namespace

namespace {

// The terminal commands start as grep does: the toolkit's GUI, X11, EGL,
// fontconfig and D-Bus are neither linked nor loaded.
TEST(CommandLine, TheTerminalCommandsLoadNoWindowLibrary) {
  char pattern[] = "/tmp/numoria-empty-XXXXXX";
  const std::string empty = mkdtemp(pattern);
  const Outcome o = RunProgram("list x y " + empty, "LD_DEBUG=files LD_DEBUG_OUTPUT=" + empty + "/loaded");
  EXPECT_EQ(o.exitCode, 0) << o.err;
  std::string loaded;
  for (const auto& entry : std::filesystem::directory_iterator(empty)) loaded += Slurp(entry.path());
  EXPECT_THAT(loaded, testing::HasSubstr("libQt6Core"));  // the log says what was loaded
  for (const char* library : {"libQt6Gui", "libQt6Widgets", "libX11", "libxcb", "libEGL", "libfontconfig", "libdbus"})
    EXPECT_THAT(loaded, testing::Not(testing::HasSubstr(library))) << library;
  std::filesystem::remove_all(empty);
}

}  // namespace
