// The terminal front end: `numoria replace|list|undo` through the built
// program with no display, its confirmation through a pseudo-terminal, and
// its summary against the window's.

#include "base/Failure.h"
#include "term/CommandLine.h"
#include "term/KeyPrompt.h"
#include "term/ProgressLine.h"
#include "tests/ChildProcess.h"
#include "tests/CodePageScope.h"
#include "tests/FormFixture.h"
#include "tests/ProgramRun.h"
#include "tests/RunObstacles.h"
#include "text/CodePage.h"
#include "text/TextBuffer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace text;
using namespace files;

extern char** environ;

namespace {

using text::CodePage;
using testing::HasSubstr;
using testing_support::CodePageScope;
using testing_support::Counters;
using testing_support::ScratchDir;
using testing_support::SummaryText;
using testing_support::Outcome;
using testing_support::RunProgram;
using testing_support::ChildEnvironment;
using testing_support::ExecProgram;
using testing_support::ReadAll;
using testing_support::Pointers;

std::string WithLfLineBreaks(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

// The summary as the terminal prints it, in code page cp.
std::string Summary(CodePage cp, const Counters& c) {
  const CodePageScope scope(cp);
  return WithLfLineBreaks(SummaryText(c));
}

std::string InCodePage(CodePage cp, const char* utf8) {
  const CodePageScope scope(cp);
  return testing_support::Ansi(utf8);
}

const char* LocaleOf(CodePage cp) { return cp == CodePage::Cp932 ? "LANG=ja_JP.SJIS" : "LANG=C.UTF-8"; }

// A scratch tree and a state folder of its own for the program's undo record.
struct Tree {
  ScratchDir dir;
  ScratchDir state;
  std::string Folder() const { return dir.Path().substr(0, dir.Path().size() - 1); }  // without its "/"
  Outcome Run(const std::vector<std::string>& arguments, CodePage cp = CodePage::Utf8) const {
    return RunProgram(arguments, {LocaleOf(cp), "XDG_STATE_HOME=" + state.Path()});
  }
};

using Files = std::map<std::string, std::string>;

const Files kTree = {
    {"a.txt", "one foo two foo\n"},
    {"b.txt", "nothing here\n"},
    {"c.dat", "foo\n"},
    {"sub/d.txt", "foo\n"},
};

// Runs the program on a fresh kTree; "DIR" in the arguments stands for the
// tree's folder.
Outcome RunOnTree(const Tree& tree, std::vector<std::string> arguments) {
  for (const auto& [name, bytes] : kTree) tree.dir.Write(name, bytes);
  for (std::string& a : arguments)
    if (a == "DIR" || a.rfind("DIR/", 0) == 0) a = tree.Folder() + a.substr(3);
  return tree.Run(arguments);
}

// replace and list with their options, each on a fresh tree.
TEST(TerminalCommands, ReplaceAndListPrintTheSummaryAndChangeWhatTheyShould) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;  // "DIR" stands for the tree's folder
    std::string out;
    Files files;
  } cases[] = {
      {"replace, default wildcard *, no subfolders",
       {"replace", "foo", "bar", "DIR"},
       Summary(CodePage::Utf8, {1, 3, 2, 3, 0}),
       {{"a.txt", "one bar two bar\n"}, {"b.txt", "nothing here\n"}, {"c.dat", "bar\n"}, {"sub/d.txt", "foo\n"}}},
      {"replace -s with a wildcard",
       {"replace", "-s", "foo", "bar", "DIR", "*.txt"},
       Summary(CodePage::Utf8, {2, 3, 2, 3, 0}),
       {{"a.txt", "one bar two bar\n"}, {"b.txt", "nothing here\n"}, {"c.dat", "foo\n"}, {"sub/d.txt", "bar\n"}}},
      {"options after the operands, compacted",
       {"replace", "foo", "bar", "DIR", "*.txt", "-si", "--no-detect"},
       Summary(CodePage::Utf8, {2, 3, 2, 3, 0}),
       {{"a.txt", "one bar two bar\n"}, {"b.txt", "nothing here\n"}, {"c.dat", "foo\n"}, {"sub/d.txt", "bar\n"}}},
      {"nothing matched",
       {"replace", "-s", "absent", "bar", "DIR"},
       Summary(CodePage::Utf8, {2, 4, 0, 0, 0}),
       kTree},
      {"a search that begins with - after --",
       {"replace", "--", "-x", "bar", "DIR"},
       Summary(CodePage::Utf8, {1, 3, 0, 0, 0}),
       kTree},
      {"list writes nothing",
       {"list", "-s", "foo", "bar", "DIR", "*.txt"},
       "a.txt:1:-one [-foo-] two [-foo-]\na.txt:1:+one {+bar+} two {+bar+}\nsub/d.txt:1:-[-foo-]\nsub/d.txt:1:+{+bar+}\n"
       "     2 " + InCodePage(CodePage::Utf8, "箇所　") + "a.txt\n     1 " + InCodePage(CodePage::Utf8, "箇所　") +
           "sub/d.txt\n" + Summary(CodePage::Utf8, {2, 3, 2, 3, 0}),
       kTree},
      {"list --count: the counts alone",
       {"list", "--count", "-s", "foo", "bar", "DIR", "*.txt"},
       "     2 " + InCodePage(CodePage::Utf8, "箇所　") + "a.txt\n     1 " + InCodePage(CodePage::Utf8, "箇所　") +
           "sub/d.txt\n" + Summary(CodePage::Utf8, {2, 3, 2, 3, 0}),
       kTree},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    const Outcome o = RunOnTree(tree, c.arguments);
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(tree.dir.Files(), c.files);
  }
}

// A listing or a summary that cannot reach its reader is a failure.
TEST(TerminalCommands, AStandardOutputThatCannotBeWrittenEndsWithOne) {
  Tree tree;
  tree.dir.Write("a.txt", "foo\n");
  const Outcome o = RunProgram({"list", "foo", "bar", tree.Folder()}, {"LANG=C.UTF-8", "XDG_STATE_HOME=" + tree.state.Path()},
                               [] {
                                 const int full = ::open("/dev/full", O_WRONLY);
                                 if (full < 0 || ::dup2(full, STDOUT_FILENO) < 0) ::_exit(3);
                               });
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.err, "numoria: 標準出力に書き込めません\n");
}

TEST(TerminalCommands, UsageErrorsEndWithTwoAndTouchNothing) {
  struct Case {
    std::vector<std::string> arguments;
    const char* says;
  } cases[] = {
      {{"replace", "--bogus", "foo", "bar", "DIR"}, "numoria: replace: Unknown option 'bogus'.\n"},
      {{"replace", "foo", "bar"}, "numoria: replace: expects SEARCH REPLACEMENT FOLDER [WILDCARD].\n"},
      {{"list", "foo", "bar", "DIR", "*", "extra"}, "numoria: list: expects SEARCH REPLACEMENT FOLDER [WILDCARD].\n"},
      {{"list", "--color=sometimes", "foo", "bar", "DIR"}, "numoria: list: --color expects never, always or auto.\n"},
      {{"list", "--diff", "--count", "foo", "bar", "DIR"}, "numoria: list: --diff and --count cannot be used together.\n"},
      {{"replace", "--diff", "foo", "bar", "DIR"}, "numoria: replace: Unknown option 'diff'.\n"},
      {{"replace", "", "bar", "DIR"}, "numoria: replace: SEARCH is empty.\n"},
      {{"replace", "-c", "foo", "bar", "DIR"}, "numoria: replace: -c needs a terminal on standard input.\n"},
      {{"undo", "DIR"}, "numoria: undo: takes no arguments.\n"},
      {{"undo", "-s"}, "numoria: undo: Unknown option 's'.\n"},
      {{"replace", "-s", "foo", "bar", "DIR", "DIR/sub"},
       "numoria: replace: WILDCARD 'DIR/sub' is a folder; give one FOLDER only (a wildcard holds * or ?).\n"},
      {{"replace", "--files-from", "-", "foo", "bar", "DIR"},
       "numoria: replace: with --files-from expects SEARCH REPLACEMENT only.\n"},
      {{"list", "--files-from=-", "foo"}, "numoria: list: with --files-from expects SEARCH REPLACEMENT only.\n"},
      {{"replace", "-s", "--files-from", "-", "foo", "bar"}, "numoria: replace: -s cannot go with --files-from.\n"},
      {{"replace", "-0", "foo", "bar", "DIR"}, "numoria: replace: -0 goes with --files-from.\n"},
      {{"replace", "--files-from"}, "numoria: replace: Missing value after '--files-from'.\n"},
      {{"replace", "-c", "--files-from", "-", "foo", "bar"},
       "numoria: replace: -c cannot go with --files-from - (standard input holds the list).\n"},
      {{"replace", "--files-from", "DIR/absent", "foo", "bar"},
       "numoria: replace: --files-from: DIR/absent: No such file or directory\n"},
      {{"replace", "--files-from", "DIR/sub", "foo", "bar"},
       "numoria: replace: --files-from: DIR/sub: Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    Tree tree;
    const Outcome o = RunOnTree(tree, c.arguments);
    EXPECT_EQ(o.exitCode, 2);
    std::string says = c.says;
    for (std::size_t at; (at = says.find("DIR")) != std::string::npos;) says.replace(at, 3, tree.Folder());
    EXPECT_EQ(o.err, says);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(tree.dir.Files(), kTree);
  }
}

TEST(TerminalCommands, HelpListsEveryOptionInTheLocalesLanguage) {
  for (const char* locale : {"LANG=C.UTF-8", "LANG=ja_JP.UTF-8"}) {
    SCOPED_TRACE(locale);
    const Outcome o = RunProgram({"replace", "--help"}, {locale});
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_THAT(o.out, HasSubstr(" numoria replace "));
    for (const char* option : {"-s, --subfolders", "-c, --confirm", "-E, --regex", "-i, --ignore-case", "--no-detect"})
      EXPECT_THAT(o.out, HasSubstr(option));
    EXPECT_THAT(o.out, HasSubstr(std::strcmp(locale, "LANG=C.UTF-8") == 0 ? "Search the subfolders" : "サブフォルダも検索"));
  }
}

// --- files chosen by another tool ---------------------------------------------

// `rg -l0 WORD | numoria replace --files-from - -0 ...`: exactly the files
// rg names change, a name with a line break in it included.
TEST(TerminalFilesFrom, RipgrepsNulSeparatedListChangesExactlyThoseFiles) {
  Tree tree;
  for (const auto& [name, bytes] : kTree) tree.dir.Write(name, bytes);
  tree.dir.Write("new\nline.txt", "foo\n");
  tree.dir.Write("sub/e.txt", "no match\n");
  const std::string folder = tree.Folder();
  const Outcome o = RunProgram({"replace", "--files-from", "-", "-0", "foo", "bar"},
                               {"LANG=C.UTF-8", "XDG_STATE_HOME=" + tree.state.Path()}, [&folder] {
                                 int pipe[2];
                                 if (::pipe(pipe) != 0) ::_exit(3);
                                 if (::fork() == 0) {
                                   ::dup2(pipe[1], STDOUT_FILENO);
                                   ::execlp("rg", "rg", "-l0", "foo", folder.c_str(), nullptr);
                                   ::_exit(127);
                                 }
                                 ::dup2(pipe[0], STDIN_FILENO);
                                 ::close(pipe[0]);
                                 ::close(pipe[1]);
                               });
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, Summary(CodePage::Utf8, {2, 4, 4, 5, 0}));
  const Files expected = {{"a.txt", "one bar two bar\n"}, {"b.txt", "nothing here\n"}, {"c.dat", "bar\n"},
                          {"sub/d.txt", "bar\n"},         {"sub/e.txt", "no match\n"}, {"new\nline.txt", "bar\n"}};
  EXPECT_EQ(tree.dir.Files(), expected);
}

// The walk's safeties hold for a list: a file named twice is handled once,
// a link, a folder and a save's leftover are never opened, and what cannot
// be opened is named with its reason (exit 1). Relative paths count from
// the current folder; the folders searched are the distinct folders named.
TEST(TerminalFilesFrom, AListKeepsEveryRuleOfTheWalk) {
  Tree tree;
  tree.dir.Write("a.txt", "foo\n");
  tree.dir.Write("b.txt", "foo\n");
  tree.dir.Write("sub/c.txt", "foo\n");
  tree.dir.Write(".z.txt.numoria-new", "foo\n");
  tree.dir.Write("outside.txt", "foo\n");
  ASSERT_EQ(::symlink("outside.txt", (tree.dir / "link.txt").c_str()), 0);
  const std::string d = tree.dir.Path();
  tree.dir.Write("list", "a.txt\nsub/c.txt\n./a.txt\n" + d + "b.txt\n\nlink.txt\nsub\nmissing.txt\n"
                         "none/x.txt\n.z.txt.numoria-new\n" + d + "a.txt\n");
  const std::string folder = tree.Folder();
  for (const char* command : {"list", "replace"}) {
    SCOPED_TRACE(command);
    const Outcome o = RunProgram({command, "--files-from", d + "list", "foo", "foo foo"},
                                 {"LANG=C.UTF-8", "XDG_STATE_HOME=" + tree.state.Path()},
                                 [&folder] { if (::chdir(folder.c_str()) != 0) ::_exit(3); });
    EXPECT_EQ(o.exitCode, 1);
    const std::string cannot = "numoria: ﾌｧｲﾙ ";
    EXPECT_EQ(o.err, cannot + "link.txt は開けません: openat: Too many levels of symbolic links\n" + cannot +
                         "sub は開けません: openat: Is a directory\n" + cannot +
                         "missing.txt は開けません: statx: No such file or directory\n" + cannot +
                         "none/x.txt は開けません: openat: No such file or directory\n");
    EXPECT_THAT(o.out, testing::EndsWith(Summary(CodePage::Utf8, {2, 3, 3, 3, 0})));
  }
  EXPECT_EQ(tree.dir.Read("a.txt"), "foo foo\n");
  EXPECT_EQ(tree.dir.Read("b.txt"), "foo foo\n");
  EXPECT_EQ(tree.dir.Read("sub/c.txt"), "foo foo\n");
  EXPECT_EQ(tree.dir.Read("outside.txt"), "foo\n");
  EXPECT_EQ(tree.dir.Read(".z.txt.numoria-new"), "foo\n");
}

// A file that cannot be written ends the run as in the window: the box's
// message with its cause on standard error, after the summary of what was
// done on standard output; exit status 1.
TEST(TerminalCommands, AFailureMidRunEndsWithTheWindowsMessage) {
  for (const CodePage cp : {CodePage::Utf8, CodePage::Cp932}) {
    SCOPED_TRACE(LocaleOf(cp));
    Tree tree;
    tree.dir.Write("a.txt", "foo\n");
    ::chmod((tree.dir / "a.txt").c_str(), 0444);
    const Outcome o = tree.Run({"replace", "foo", "bar", tree.Folder()}, cp);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, Summary(cp, {1, 1, 0, 1, 0}));
    const CodePageScope scope(cp);
    EXPECT_EQ(o.err, "numoria: " + testing_support::Ansi(base::CannotCreateMessage(tree.dir / "a.txt")) +
                         ": read-only: no write bit\n");
    EXPECT_EQ(tree.dir.Read("a.txt"), "foo\n");
  }
}

TEST(TerminalCommands, UndoPutsBackTheLastRunAndSaysWhatItDid) {
  Tree tree;
  for (const auto& [name, bytes] : kTree) tree.dir.Write(name, bytes);
  ASSERT_EQ(tree.Run({"replace", "-s", "foo", "bar", tree.Folder(), "*.txt"}).exitCode, 0);
  tree.dir.Write("sub/d.txt", "changed since\n");

  const Outcome undo = tree.Run({"undo"});
  EXPECT_EQ(undo.exitCode, 0);
  EXPECT_EQ(undo.err, "");
  EXPECT_EQ(undo.out, "戻しました　" + (tree.dir / "a.txt") + "\n戻せません　変更されています　" +
                          (tree.dir / "sub/d.txt") + "\n\n戻したファイル数　＝ 1\n戻せないファイル数＝ 1\n");
  Files expected = kTree;
  expected["sub/d.txt"] = "changed since\n";
  EXPECT_EQ(tree.dir.Files(), expected);

  tree.dir.Write("sub/d.txt", "foo\n");
  const Outcome none = RunProgram({"undo"}, {"LANG=C.UTF-8", "XDG_STATE_HOME=" + ScratchDir().Path()});
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_EQ(none.out, "元に戻す置換えはありません。\n");
}

// The characters that steer a terminal or turn text round, and the byte
// that is no UTF-8, as they would reach the terminal raw; the list of those
// found in out.
std::string RawControlsIn(const std::string& out) {
  static const char* const kRaw[] = {"\u0085", "\u009B", "\u202A", "\u202E", "\u2066", "\u2069",
                                     "\u200E", "\u200F", "\u061C", "\xFF",   "\x1b["};
  std::string found;
  for (const char* raw : kRaw)
    if (out.find(raw) != std::string::npos) found += "[" + std::string(raw) + "]";
  return found;
}

// Names with C1 controls and the controls of bidirectional text ("bidi"
// U+202E "txt.exe" would show as "bidiexe.txt") reach the listing and the
// undo's report escaped.
TEST(TerminalCommands, ControlsInNamesReachTheTerminalEscaped) {
  const std::pair<std::string, std::string> names[] = {
      {"bidi\u202Etxt.exe", "bidi\\u202Etxt.exe"},
      {"c1\u0085\u009B2J.txt", "c1\\u0085\\u009B2J.txt"},
      {"iso\u2066late\u2069\u202A.txt", "iso\\u2066late\\u2069\\u202A.txt"},
      {"mark\u200E\u200F\u061C.txt", "mark\\u200E\\u200F\\u061C.txt"},
  };
  Tree tree;
  for (const auto& [name, shown] : names) tree.dir.Write(name, "foo\n");
  const Outcome list = tree.Run({"list", "foo", "bar", tree.Folder()});
  ASSERT_EQ(tree.Run({"replace", "foo", "bar", tree.Folder()}).exitCode, 0);
  const Outcome undo = tree.Run({"undo"});
  for (const Outcome* o : {&list, &undo}) {
    EXPECT_EQ(o->exitCode, 0) << o->err;
    EXPECT_EQ(RawControlsIn(o->out + o->err), "");
  }
  for (const auto& [name, shown] : names) {
    EXPECT_THAT(list.out, HasSubstr("     1 箇所　" + shown + "\n"));
    EXPECT_THAT(undo.out, HasSubstr("戻しました　" + (tree.dir / shown) + "\n"));
  }
}

// The code page follows the locale: the search text's bytes are taken as
// given, and in code page 932 "\" never matches the second byte of 表.
// Without --no-detect the file is read as the Shift-JIS it is under
// either locale.
TEST(TerminalCommands, TheCodePageIsTheLocales) {
  const std::string hyo = "\x95\x5C";  // 表 in Shift-JIS
  struct Case {
    CodePage cp;
    bool detect;
    std::string after;
    Counters counts;
  } cases[] = {
      {CodePage::Cp932, false, hyo + "/\n", {1, 1, 1, 1, 0}},
      {CodePage::Utf8, false, "\x95//\n", {1, 1, 1, 2, 0}},
      {CodePage::Cp932, true, hyo + "/\n", {1, 1, 1, 1, 0}},
      {CodePage::Utf8, true, hyo + "/\n", {1, 1, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(LocaleOf(c.cp)) + (c.detect ? "" : " --no-detect"));
    Tree tree;
    tree.dir.Write("a.txt", hyo + "\\\n");
    std::vector<std::string> arguments = {"replace", "\\", "/", tree.Folder()};
    if (!c.detect) arguments.insert(arguments.begin() + 1, "--no-detect");
    const Outcome o = tree.Run(arguments, c.cp);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out, Summary(c.cp, c.counts));
    EXPECT_EQ(tree.dir.Read("a.txt"), c.after);
  }
}

// A stop signal that comes before the run could act on it (held pending
// while blocked, as whoever started the program left it) stops the run
// before its first file; one that the starter ignores stays ignored.
TEST(TerminalCommands, AStopSignalStopsTheRunUnlessItIsIgnored) {
  struct Case {
    int signal;
    bool ignored;
    int exitCode;
    std::string file, err;
    Counters counts;
  } cases[] = {
      {SIGTERM, false, 1, "foo\n", "numoria: 中断しました\n", {0, 0, 0, 0, 0}},
      {SIGINT, false, 1, "foo\n", "numoria: 中断しました\n", {0, 0, 0, 0, 0}},
      {SIGHUP, true, 0, "bar\n", "", {1, 1, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    Tree tree;
    tree.dir.Write("a.txt", "foo\n");
    const Outcome o = RunProgram({"replace", "foo", "bar", tree.Folder()},
                                 {"LANG=C.UTF-8", "XDG_STATE_HOME=" + tree.state.Path()}, [&c] {
                                   if (c.ignored) std::signal(c.signal, SIG_IGN);
                                   sigset_t held;
                                   sigemptyset(&held);
                                   sigaddset(&held, c.signal);
                                   ::sigprocmask(SIG_BLOCK, &held, nullptr);
                                   ::raise(c.signal);  // pending across the exec
                                 });
    EXPECT_EQ(o.exitCode, c.exitCode);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.out, Summary(CodePage::Utf8, c.counts));
    EXPECT_EQ(tree.dir.Read("a.txt"), c.file);
  }
}

// Runs the program traced until its first rename (the save swapping in the
// new file, or the undo record's own step before it), sends `signal` right
// there and lets it go on untraced. False when it could not be traced or
// renamed nothing.
bool SignalAtFirstRename(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                         int signal, Outcome& outcome) {
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  const pid_t child = ::fork();
  if (child == 0) {
    const int none = ::open("/dev/null", O_RDONLY);
    ::dup2(none, STDIN_FILENO);
    ::dup2(::fileno(out), STDOUT_FILENO);
    ::dup2(::fileno(err), STDERR_FILENO);
    testing_support::ResetSignals();
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(126);
    ExecProgram(arguments, ChildEnvironment(environment));  // stops at the exec
  }
  int status = 0;
  bool signalled = false;
  ::waitpid(child, &status, 0);
  if (WIFSTOPPED(status)) {
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    int deliver = 0;
    bool entering = true;
    while (::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver))) == 0 &&
           ::waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
      deliver = 0;
      if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
        deliver = WSTOPSIG(status);  // the program's own signal, passed on
        continue;
      }
      user_regs_struct regs{};
      ::ptrace(PTRACE_GETREGS, child, nullptr, &regs);
      const long call = static_cast<long>(regs.orig_rax);
      if (entering && (call == SYS_rename || call == SYS_renameat || call == SYS_renameat2)) {
        ::kill(child, signal);
        ::ptrace(PTRACE_DETACH, child, nullptr, nullptr);
        signalled = true;
        break;
      }
      entering = !entering;
    }
  }
  if (!WIFEXITED(status) && !WIFSIGNALED(status)) ::waitpid(child, &status, 0);
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = ReadAll(::fileno(out));
  outcome.err = ReadAll(::fileno(err));
  std::fclose(out);
  std::fclose(err);
  return signalled;
}

// A stop signal during a save: the save finishes, the run stops before the
// next file, nothing is left half written.
TEST(TerminalCommands, AStopSignalDuringASaveStopsTheRunAfterIt) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    Tree tree;
    tree.dir.Write("a.txt", "foo\n");
    tree.dir.Write("b.txt", "foo\n");
    Outcome o;
    if (!SignalAtFirstRename({"replace", "foo", "bar", tree.Folder()},
                             {"LANG=C.UTF-8", "XDG_STATE_HOME=" + tree.state.Path()}, signal, o))
      GTEST_SKIP() << "the program could not be traced to its first rename";
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err, "numoria: 中断しました\n");
    EXPECT_EQ(o.out, Summary(CodePage::Utf8, {1, 1, 1, 1, 0}));
    const Files files = tree.dir.Files();
    EXPECT_EQ(files.size(), 2u);  // no temporary or backup file left
    EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const auto& f) { return f.second == "bar\n"; }), 1);
    EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const auto& f) { return f.second == "foo\n"; }), 1);
  }
}

// --- failures part way -------------------------------------------------------

// text with "DIR/" and "STATE/" standing for the tree's and the state's folder.
std::string InTree(std::string text, const Tree& tree) {
  for (const auto& [stand, path] : {std::pair{"DIR/", tree.dir.Path()}, std::pair{"STATE/", tree.state.Path()}})
    for (std::size_t at; (at = text.find(stand)) != std::string::npos;) text.replace(at, std::strlen(stand), path);
  return text;
}

std::string Repeated(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Files with `bytes` in the tree, and how many hold them.
int HoldingCount(const Tree& tree, const std::string& bytes) {
  const Files files = tree.dir.Files();
  return static_cast<int>(std::count_if(files.begin(), files.end(), [&](const auto& f) { return f.second == bytes; }));
}

// A failure part way ends the command with the summary of what it had done
// on standard output, then one line on standard error: the message the
// window's box shows, the file and the cause. Exit status 1.
TEST(TerminalCommands, AFailurePartWaySaysWhatWasDoneThenTheFileAndTheCause) {
  using Arranged = std::shared_ptr<void>;  // keeps what stops the run in place; null when it cannot be had
  const std::string z = Repeated("foo\n", 2048);  // 2 pages, 4 once replaced
  struct Case {
    const char* name;
    std::function<Arranged(const Tree&)> arrange;
    std::vector<std::string> arguments;  // "DIR" the tree's folder
    std::optional<Counters> counts;      // the summary's
    std::string err;
    std::function<void(const Tree&)> check;
  } cases[] = {
      {"the tree's disk fills up",
       [&](const Tree& tree) -> Arranged {
         auto disk = std::make_shared<testing_support::SmallDisk>(tree.Folder(), 64);
         for (const char* name : {"a.txt", "b.txt", "c.txt"}) tree.dir.Write(name, "foo\n");
         tree.dir.Write("sub/z.txt", z);
         return disk->LeaveFree("filler.bin", 2) ? disk : nullptr;
       },
       {"replace", "-s", "foo", "foofoo", "DIR", "*.txt"},
       Counters{2, 4, 3, 3 + 2048, 0},
       "numoria: ｽﾄﾘｰﾑへの書き込みｴﾗｰ: ﾌｧｲﾙ DIR/sub/z.txt: write: No space left on device\n",
       [&](const Tree& tree) {
         EXPECT_EQ(HoldingCount(tree, "foofoo\n"), 3);
         EXPECT_EQ(tree.dir.Read("sub/z.txt"), z);
         EXPECT_EQ(tree.dir.Files().size(), 5u);  // nothing left beside them
       }},
      {"the tree's disk fills up as the old content is set aside",
       [&](const Tree& tree) -> Arranged {
         auto disk = std::make_shared<testing_support::SmallDisk>(tree.Folder(), 64);
         tree.dir.Write("z.txt", z);
         // A second link: the save writes in place, behind a copy of the old content.
         if (::link((tree.dir / "z.txt").c_str(), (tree.dir / "z.link").c_str()) != 0) return nullptr;
         return disk->LeaveFree("filler.bin", 1) ? disk : nullptr;
       },
       {"replace", "foo", "foofoo", "DIR", "*.txt"},
       Counters{1, 1, 0, 2048, 0},
       "numoria: ｽﾄﾘｰﾑへの書き込みｴﾗｰ: ﾌｧｲﾙ DIR/.z.txt.numoria-backup: write: No space left on device\n",
       [&](const Tree& tree) {
         EXPECT_EQ(tree.dir.Read("z.txt"), z);
         EXPECT_EQ(tree.dir.Files().size(), 3u);  // z.txt, z.link and the filler: no copy left
       }},
      {"the state folder's disk fills up",
       [](const Tree& tree) -> Arranged {
         auto disk = std::make_shared<testing_support::SmallDisk>(tree.state.Path(), 16);
         for (const char* name : {"a.txt", "b.txt", "c.txt"}) tree.dir.Write(name, "foo\n");
         // The log's page and two old contents.
         return disk->LeaveFree("filler.bin", 3) ? disk : nullptr;
       },
       {"replace", "foo", "bar", "DIR"},
       Counters{1, 3, 2, 3, 0},
       "numoria: ﾌｧｲﾙ STATE/numoria を作成できません: ﾌｧｲﾙ STATE/numoria/runs/1/old/0/2: copy_file_range: "
       "No space left on device\n",
       [](const Tree& tree) {
         EXPECT_EQ(HoldingCount(tree, "bar\n"), 2);
         EXPECT_EQ(HoldingCount(tree, "foo\n"), 1);
         EXPECT_EQ(tree.dir.Files().size(), 3u);
       }},
      {"the state folder's disk is full as the record begins",
       [](const Tree& tree) -> Arranged {
         auto disk = std::make_shared<testing_support::SmallDisk>(tree.state.Path(), 16);
         tree.dir.Write("a.txt", "foo\n");
         return disk->LeaveFree("filler.bin", 0) ? disk : nullptr;
       },
       {"replace", "foo", "bar", "DIR"},
       Counters{1, 1, 0, 1, 0},
       "numoria: ﾌｧｲﾙ STATE/numoria を作成できません: write: No space left on device\n",
       [](const Tree& tree) { EXPECT_EQ(tree.dir.Files(), (Files{{"a.txt", "foo\n"}})); }},
      {"another run holds the undo record",
       [](const Tree& tree) -> Arranged {
         tree.dir.Write("a.txt", "foo\n");
         auto held = std::make_shared<testing_support::RecordHeldElsewhere>(tree.state.Path());
         return held->Held() ? held : nullptr;
       },
       {"replace", "foo", "bar", "DIR"},
       Counters{1, 1, 0, 1, 0},
       "numoria: 別の置き換えか元に戻す操作が実行中です: ﾌｧｲﾙ STATE/numoria/lock: flock: "
       "Resource temporarily unavailable\n",
       [](const Tree& tree) { EXPECT_EQ(tree.dir.Files(), (Files{{"a.txt", "foo\n"}})); }},
      {"another run holds the undo record: undo",
       [](const Tree& tree) -> Arranged {
         auto held = std::make_shared<testing_support::RecordHeldElsewhere>(tree.state.Path());
         return held->Held() ? held : nullptr;
       },
       {"undo"},
       std::nullopt,
       "numoria: 別の置き換えか元に戻す操作が実行中です: ﾌｧｲﾙ STATE/numoria/lock: flock: "
       "Resource temporarily unavailable\n",
       [](const Tree&) {}},
      {"a file larger than the working buffer",
       [](const Tree& tree) -> Arranged {
         tree.dir.Write("big.txt", "foo\n");
         const bool sized = ::truncate((tree.dir / "big.txt").c_str(), text::kWorkingBufferCapacity + 1) == 0;
         return sized ? std::make_shared<int>(0) : nullptr;
       },
       {"replace", "foo", "bar", "DIR"},
       Counters{1, 1, 0, 0, 0},
       "numoria: 文字列の大きさが ﾒﾓ の制限を越えました: ﾌｧｲﾙ DIR/big.txt: statx: File too large\n",
       [](const Tree&) {}},
      {"a pattern the engine refuses: nothing walked",
       [](const Tree& tree) -> Arranged {
         tree.dir.Write("a.txt", "foo\n");
         return std::make_shared<int>(0);
       },
       {"replace", "-E", "foo(", "bar", "DIR"},
       std::nullopt,
       "numoria: 正規表現の誤り（5 文字目）: ( を閉じる ) がありません\n",
       [](const Tree& tree) { EXPECT_EQ(tree.dir.Files(), (Files{{"a.txt", "foo\n"}})); }},
      {"a read-only file whose name holds controls",
       [](const Tree& tree) -> Arranged {
         tree.dir.Write("ro\u202E\x1b.txt", "foo\n");
         return ::chmod((tree.dir / "ro\u202E\x1b.txt").c_str(), 0444) == 0 ? std::make_shared<int>(0) : nullptr;
       },
       {"replace", "foo", "bar", "DIR"},
       Counters{1, 1, 0, 1, 0},
       "numoria: ﾌｧｲﾙ DIR/ro\\u202E\\x1B.txt を作成できません: read-only: no write bit\n",
       [](const Tree& tree) { EXPECT_EQ(tree.dir.Read("ro\u202E\x1b.txt"), "foo\n"); }},
  };
  std::string notArranged;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    const Arranged arranged = c.arrange(tree);
    if (!arranged) {
      notArranged += std::string(" [") + c.name + "]";
      continue;
    }
    std::vector<std::string> arguments = c.arguments;
    for (std::string& a : arguments)
      if (a == "DIR") a = tree.Folder();
    const Outcome o = tree.Run(arguments);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, c.counts ? Summary(CodePage::Utf8, *c.counts) : "");
    EXPECT_EQ(o.err, InTree(c.err, tree));
    c.check(tree);
  }
  if (!notArranged.empty()) GTEST_SKIP() << "could not be arranged here (no tmpfs mount?):" << notArranged;
}

// --- the window and the terminal on identical trees --------------------------

class TerminalAndWindow : public testing_support::FormTest {};

TEST_F(TerminalAndWindow, TheSummaryIsTheMemosSummary) {
  for (const CodePage cp : {CodePage::Utf8, CodePage::Cp932}) {
    SCOPED_TRACE(LocaleOf(cp));
    const CodePageScope scope(cp);
    const std::string search = testing_support::Ansi("表示"), replace = testing_support::Ansi("ひょうじ");
    const Files tree = {
        {"a.txt", search + " x " + search + "\r\n" + search + "\n"},
        {"b.txt", "none\n"},
        {"sub/c.txt", search + "\n"},
        {"sub/deeper/d.txt", "x" + search + "\n"},
        {"e.dat", search},
    };
    ScratchDir windowTree;
    Tree terminalTree;
    for (const auto& [name, bytes] : tree) {
      windowTree.Write(name, bytes);
      terminalTree.dir.Write(name, bytes);
    }
    SetRun(windowTree.Path(), "*.txt", search, replace, false, true);
    Execute();
    const std::string memo = MemoText();
    ASSERT_THAT(memo, HasSubstr(testing_support::Ansi("書換えファイル数　＝ 3")));

    const Outcome o = terminalTree.Run({"replace", "-s", search, replace, terminalTree.Folder(), "*.txt"}, cp);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out, WithLfLineBreaks(memo));
    EXPECT_EQ(windowTree.Files(), terminalTree.dir.Files());
  }
}

// --- confirmation through a pseudo-terminal ----------------------------------

// The program on a pseudo-terminal: what it writes is read until a text
// appears, keys are typed into it.
class OnTerminal {
 public:
  // inChild runs in the program's process just before it starts.
  OnTerminal(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
             const std::function<void()>& inChild = nullptr) {
    pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ != 0) return;
    testing_support::ResetSignals();
    if (inChild) inChild();
    ExecProgram(arguments, ChildEnvironment(environment));
  }
  // An interactive shell with job control instead, for the commands typed.
  struct Shell {};
  OnTerminal(Shell, const std::vector<std::string>& environment) {
    pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ != 0) return;
    testing_support::ResetSignals();
    std::vector<std::string> arguments{"/bin/bash", "--norc", "--noprofile", "-i"};
    std::vector<std::string> variables = ChildEnvironment(environment);
    ::execve(arguments[0].c_str(), Pointers(arguments).data(), Pointers(variables).data());
    ::_exit(127);
  }
  ~OnTerminal() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  bool Started() const { return pid_ > 0; }

  // Reads until `text` has appeared `count` times in all read so far;
  // false when the program ended first (or said nothing for a minute).
  bool WaitFor(const std::string& text, int count = 1) {
    while (Occurrences(text) < count)
      if (!ReadSome()) return false;
    return true;
  }
  void Type(const std::string& keys) { EXPECT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
  // Reads to the end and returns the exit status (-1: not an exit).
  int Finish() {
    while (ReadSome()) {
    }
    termios after{};
    if (::tcgetattr(master_, &after) == 0) lflagAfter_ = after.c_lflag;
    const int status = testing_support::WaitForChild(pid_, "the program on the terminal");
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
  }
  const std::string& Output() const { return output_; }
  // The terminal's local modes once the program had ended.
  tcflag_t LocalModesAfter() const { return lflagAfter_; }

 private:
  int Occurrences(const std::string& text) const {
    int n = 0;
    for (std::size_t at = output_.find(text); at != std::string::npos; at = output_.find(text, at + text.size())) ++n;
    return n;
  }
  bool ReadSome() {
    pollfd fd{master_, POLLIN, 0};
    if (::poll(&fd, 1, 60000) <= 0) return false;
    char chunk[4096];
    const ssize_t n = ::read(master_, chunk, sizeof chunk);  // EIO once the program has ended
    if (n <= 0) return false;
    output_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  tcflag_t lflagAfter_ = 0;
  std::string output_;
};

const std::string kPrompt = "置換(y) 次へ(n) 全部(a) 中断(q)? ";

TEST(TerminalConfirmation, KeysDecideEachOccurrence) {
  Tree tree;
  // Files come before subfolders, so one.txt is asked about first.
  tree.dir.Write("one.txt", "foo foo\nfoo foo foo\n");
  tree.dir.Write("sub/two.txt", "foo foo\n");
  OnTerminal terminal({"replace", "-cs", "foo", "bar", tree.Folder()},
                      {"LANG=C.UTF-8", "NO_COLOR=1", "XDG_STATE_HOME=" + tree.state.Path()});
  ASSERT_TRUE(terminal.Started());
  ASSERT_TRUE(terminal.WaitFor(kPrompt, 1)) << terminal.Output();
  EXPECT_THAT(terminal.Output(), HasSubstr(tree.dir / "one.txt"));
  EXPECT_THAT(terminal.Output(), HasSubstr("1: [[foo]] foo"));
  terminal.Type("y");
  ASSERT_TRUE(terminal.WaitFor(kPrompt, 2)) << terminal.Output();
  EXPECT_THAT(terminal.Output(), HasSubstr("1: bar [[foo]]"));
  terminal.Type("x");  // no answer: asked again
  ASSERT_TRUE(terminal.WaitFor(kPrompt, 3)) << terminal.Output();
  terminal.Type("n");
  ASSERT_TRUE(terminal.WaitFor(kPrompt, 4)) << terminal.Output();
  EXPECT_THAT(terminal.Output(), HasSubstr("2: [[foo]] foo foo"));
  terminal.Type("a");  // the rest of one.txt
  ASSERT_TRUE(terminal.WaitFor(kPrompt, 5)) << terminal.Output();
  EXPECT_THAT(terminal.Output(), HasSubstr(tree.dir / "sub/two.txt"));
  terminal.Type("q");
  EXPECT_EQ(terminal.Finish(), 0) << terminal.Output();
  EXPECT_THAT(terminal.Output(), HasSubstr("置換えた回数　　　＝ 4"));
  EXPECT_THAT(terminal.Output(), HasSubstr("置換えない回数　　＝ 1"));
  EXPECT_EQ(tree.dir.Read("one.txt"), "bar foo\nbar bar bar\n");
  EXPECT_EQ(tree.dir.Read("sub/two.txt"), "foo foo\n");
  EXPECT_TRUE(terminal.LocalModesAfter() & ICANON);
  EXPECT_TRUE(terminal.LocalModesAfter() & ECHO);
}

// The progress line and the path above the occurrence show the name
// escaped, the occurrence line the controls and the byte that is no UTF-8
// in the file's text.
TEST(TerminalConfirmation, ControlsInTheNameAndTheLineReachTheTerminalEscaped) {
  Tree tree;
  tree.dir.Write("bidi\u202Etxt.exe", "a\u0085b\u202Ec\xFF foo\n");
  OnTerminal terminal({"replace", "-c", "--no-detect", "foo", "bar", tree.Folder()},
                      {"LANG=C.UTF-8", "NO_COLOR=1", "XDG_STATE_HOME=" + tree.state.Path()});
  ASSERT_TRUE(terminal.Started());
  ASSERT_TRUE(terminal.WaitFor(kPrompt)) << terminal.Output();
  const std::string shown = tree.dir / "bidi\\u202Etxt.exe";
  EXPECT_THAT(terminal.Output(), HasSubstr("\r\x1b[K検索 0  書換え 0  " + shown + "\r\x1b[K" + shown + "\r\n"));
  EXPECT_THAT(terminal.Output(), HasSubstr("1: a\\u0085b\\u202Ec\\xFF [[foo]]\r\n"));
  terminal.Type("q");
  EXPECT_EQ(terminal.Finish(), 0) << terminal.Output();
  // The progress line's own clearing is the only escape sequence.
  std::string output = terminal.Output();
  for (std::size_t at; (at = output.find("\r\x1b[K")) != std::string::npos;) output.erase(at, 4);
  EXPECT_EQ(RawControlsIn(output), "");
}

// The question, the occurrence and the progress go to the terminal
// (/dev/tty); standard output, here a file, gets the summary alone. Under
// TERM=dumb nothing the program writes holds an escape sequence.
TEST(TerminalConfirmation, TheQuestionGoesToTheTerminalNeverToStandardOutput) {
  struct Case { const char* term; const char* marked; bool escapes; } cases[] = {
      {"TERM=xterm", "1: \x1b[7mfoo\x1b[27m\r\n", true},
      {"TERM=dumb", "1: [[foo]]\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    Tree tree;
    tree.dir.Write("one.txt", "foo\n");
    const std::string out = tree.state / "out";
    OnTerminal terminal({"replace", "-c", "foo", "bar", tree.Folder()},
                        {"LANG=C.UTF-8", c.term, "XDG_STATE_HOME=" + tree.state.Path()}, [&out] {
                          const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                          if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) ::_exit(3);
                        });
    ASSERT_TRUE(terminal.Started());
    ASSERT_TRUE(terminal.WaitFor(kPrompt)) << terminal.Output();
    EXPECT_THAT(terminal.Output(), HasSubstr(tree.dir / "one.txt"));
    EXPECT_THAT(terminal.Output(), HasSubstr(c.marked));
    terminal.Type("y");
    EXPECT_EQ(terminal.Finish(), 0) << terminal.Output();
    EXPECT_EQ(tree.state.Read("out"), Summary(CodePage::Utf8, {1, 1, 1, 1, 0}));
    EXPECT_EQ(terminal.Output().find('\x1b') != std::string::npos, c.escapes) << terminal.Output();
    EXPECT_EQ(tree.dir.Read("one.txt"), "bar\n");
  }
}

// Ctrl+C during a wait stops the run: the file stays as it was, the
// summary is printed, and the exit status says it was stopped.
TEST(TerminalConfirmation, CtrlCDuringAWaitLeavesTheFileUntouched) {
  Tree tree;
  tree.dir.Write("one.txt", "foo\n");
  OnTerminal terminal({"replace", "-c", "foo", "bar", tree.Folder()},
                      {"LANG=C.UTF-8", "XDG_STATE_HOME=" + tree.state.Path()});
  ASSERT_TRUE(terminal.Started());
  ASSERT_TRUE(terminal.WaitFor(kPrompt)) << terminal.Output();
  // A terminal that shows colours gets the occurrence in reverse video.
  EXPECT_THAT(terminal.Output(), HasSubstr("1: \x1b[7mfoo\x1b[27m\r\n"));
  // Standard error is a terminal too: the progress line showed the file,
  // and was cleared before the file's path and its occurrence.
  EXPECT_THAT(terminal.Output(),
              HasSubstr("\r\x1b[K検索 0  書換え 0  " + (tree.dir / "one.txt") + "\r\x1b[K" + (tree.dir / "one.txt") + "\r\n"));
  terminal.Type("\x03");
  EXPECT_EQ(terminal.Finish(), 1) << terminal.Output();
  EXPECT_THAT(terminal.Output(), HasSubstr("書換えファイル数　＝ 0"));
  EXPECT_THAT(terminal.Output(), HasSubstr("numoria: 中断しました"));
  EXPECT_EQ(tree.dir.Read("one.txt"), "foo\n");
  EXPECT_TRUE(terminal.LocalModesAfter() & ICANON);
  EXPECT_TRUE(terminal.LocalModesAfter() & ECHO);
}

// Ctrl+Z during a wait stops the program with the terminal as the shell
// knows it; `fg` brings the question back, and a single key answers it.
TEST(TerminalConfirmation, CtrlZDuringAWaitHandsTheTerminalBack) {
  Tree tree;
  tree.dir.Write("one.txt", "foo\n");
  const std::string shellPrompt = "shell> ";
  OnTerminal terminal(OnTerminal::Shell{}, {"LANG=C.UTF-8", "NO_COLOR=1", "PS1=" + shellPrompt, "HISTFILE=/dev/null",
                                             "XDG_STATE_HOME=" + tree.state.Path()});
  ASSERT_TRUE(terminal.Started());
  ASSERT_TRUE(terminal.WaitFor(shellPrompt)) << terminal.Output();
  terminal.Type(std::string(NUMORIA_EXE) + " replace -c foo bar '" + tree.Folder() + "'\n");
  ASSERT_TRUE(terminal.WaitFor(kPrompt)) << terminal.Output();
  terminal.Type("\x1a");
  ASSERT_TRUE(terminal.WaitFor(shellPrompt, 2)) << terminal.Output();
  terminal.Type("fg\n");
  ASSERT_TRUE(terminal.WaitFor(kPrompt, 2)) << terminal.Output();
  terminal.Type("y");
  ASSERT_TRUE(terminal.WaitFor(shellPrompt, 3)) << terminal.Output();
  EXPECT_THAT(terminal.Output(), HasSubstr("置換えた回数　　　＝ 1"));
  EXPECT_EQ(tree.dir.Read("one.txt"), "bar\n");
  terminal.Type("exit\n");
  EXPECT_EQ(terminal.Finish(), 0) << terminal.Output();
}

// --- the pieces -------------------------------------------------------------

TEST(TerminalPieces, TheCommandLineMapsOptionsAndKeepsTheBytes) {
  const std::string sjis = "\x95\x5C\x8E\xA6";  // 表示 in Shift-JIS: no UTF-8
  const auto parsed = term::ParseTerminalCommandLine({"numoria", "list", "-E", "-i", "--no-detect", sjis, "", "dir"});
  ASSERT_TRUE(parsed.request) << parsed.usageError.toStdString();
  const term::TerminalRequest& r = *parsed.request;
  EXPECT_EQ(r.command, term::Command::List);
  EXPECT_EQ(r.search, sjis);
  EXPECT_EQ(r.replace, "");
  EXPECT_EQ(r.directory, "dir/");
  EXPECT_EQ(r.wildcard, "*");
  EXPECT_EQ(r.subfolders, term::Subfolders::Skip);
  EXPECT_EQ(r.confirmation, term::Confirmation::Off);
  EXPECT_EQ(r.options.matching, run::Matching::RegularExpression);
  EXPECT_EQ(r.options.letterCase, run::LetterCase::Insensitive);
  EXPECT_EQ(r.options.encodings, run::EncodingChoice::SystemCodePage);

  const auto defaults = term::ParseTerminalCommandLine({"numoria", "replace", "a", "b", "dir/", "*.c"});
  ASSERT_TRUE(defaults.request);
  EXPECT_EQ(defaults.request->directory, "dir/");
  EXPECT_EQ(defaults.request->wildcard, "*.c");
  EXPECT_EQ(defaults.request->options.matching, run::Matching::Literal);
  EXPECT_EQ(defaults.request->options.letterCase, run::LetterCase::Sensitive);
  EXPECT_EQ(defaults.request->options.encodings, run::EncodingChoice::DetectPerFile);
}

TEST(TerminalPieces, TheOccurrenceLineShowsItsLineMarked) {
  using term::Marking;
  struct Case {
    std::string text;
    std::size_t start, length;
    Marking marking;
    std::string shown;
  } cases[] = {
      {"abc foo def", 4, 3, Marking::Brackets, "1: abc [[foo]] def\n"},
      {"one\r\ntwo foo\r\nthree", 9, 3, Marking::ReverseVideo, "2: two \x1b[7mfoo\x1b[27m\n"},
      {"foo\r\n", 0, 3, Marking::Brackets, "1: [[foo]]\n"},
      {"a\r\nb\r\n\x1b[2Jfoo\tx", 10, 3, Marking::Brackets, "3: ^[[2J[[foo]]\tx\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(term::OccurrenceLine(c.text, c.start, c.length, c.marking, CodePage::Utf8), c.shown);
}

// C1 controls, the controls of bidirectional text and bytes that are no
// character of the text's code page never reach the terminal as they are.
TEST(TerminalPieces, TheOccurrenceLineEscapesWhatWouldSteerTheTerminal) {
  using term::Marking;
  struct Case {
    CodePage cp;
    std::string text;
    std::size_t start, length;
    std::string shown;
  } cases[] = {
      {CodePage::Utf8, "a\u0085b\u009B2Jfoo", 8, 3, "1: a\\u0085b\\u009B2J[[foo]]\n"},
      {CodePage::Utf8, "x\u202Efoo\u202Cy", 4, 3, "1: x\\u202E[[foo]]\\u202Cy\n"},
      {CodePage::Utf8, "\u2066\u2067\u2068\u2069\u200E\u200F\u061C\u202A\u202B\u202Dfoo", 29, 3,
       "1: \\u2066\\u2067\\u2068\\u2069\\u200E\\u200F\\u061C\\u202A\\u202B\\u202D[[foo]]\n"},
      {CodePage::Utf8, "bad\xFF\xC2" "foo\xE3\x81", 5, 3, "1: bad\\xFF\\xC2[[foo]]\\xE3\\x81\n"},
      {CodePage::Utf8, "\u00A0\u200D\u2065\u3042foo", 11, 3, "1: \u00A0\u200D\u2065\u3042[[foo]]\n"},  // neighbours show
      // 表示 and a half-width ｱ in Shift-JIS; a lone lead byte at the end.
      {CodePage::Cp932, "\x95\x5C\x8E\xA6\xB1" "foo\x81", 5, 3, "1: \x95\x5C\x8E\xA6\xB1[[foo]]\\x81\n"},
      {CodePage::Cp932, "\x1b[2Jfoo\xFD", 4, 3, "1: ^[[2J[[foo]]\\xFD\n"},
      // 表 in EUC-JP, then a byte that leads nothing.
      {CodePage::EucJp, "\xC9\xBD" "foo\x80", 2, 3, "1: \xC9\xBD[[foo]]\\x80\n"},
      // A pair of an empty row is no character, both of its bytes; あ follows.
      {CodePage::EucJp, "\xA9\xA1\xA4\xA2" "foo", 4, 3, "1: \\xA9\\xA1\xA4\xA2[[foo]]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(term::OccurrenceLine(c.text, c.start, c.length, Marking::Brackets, c.cp), c.shown);
  }
}

TEST(TerminalPieces, APathIsCutFromTheFrontToTheWidth) {
  EXPECT_EQ(term::DisplayWidth("abc"), 3u);
  EXPECT_EQ(term::DisplayWidth("表示ｱ"), 5u);  // two wide, one half-width
  EXPECT_EQ(term::PathTail("/short", 10), "/short");
  EXPECT_EQ(term::PathTail("/a/long/path.txt", 10), "...ath.txt");
  EXPECT_EQ(term::PathTail("/表示/表示.txt", 9), "...示.txt");
  EXPECT_LE(term::DisplayWidth(term::PathTail("/表示/表示/表示.txt", 8)), 8u);
}

}  // namespace
