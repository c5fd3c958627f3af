// The manual pages, English and Japanese, name every entry of the window's
// menus and every option of the terminal commands: an entry or an option
// added without its documentation fails here.

#include "term/CommandLine.h"
#include "ui/Layout.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct ManualPage {
  const char* language;
  const char* path;
};
constexpr ManualPage kPages[] = {
    {"English", NUMORIA_SOURCE_DIR "/packaging/man/numoria.1"},
    {"Japanese", NUMORIA_SOURCE_DIR "/packaging/man/ja/numoria.1"},
};

std::string Slurp(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A macro line's arguments as troff splits them: at spaces, a quoted
// argument keeping its own.
std::vector<std::string> MacroArguments(std::string_view line) {
  std::vector<std::string> arguments;
  std::size_t at = 0;
  while (true) {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at == line.size()) return arguments;
    const bool quoted = line[at] == '"';
    const std::size_t start = quoted ? at + 1 : at;
    const std::size_t end = line.find(quoted ? '"' : ' ', start);
    arguments.emplace_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return arguments;
    at = end + (quoted ? 1 : 0);
  }
}

std::string Utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The escapes the pages use, as the characters they stand for; fonts
// changes leave nothing.
std::string Unescaped(std::string_view text) {
  static const std::pair<std::string_view, std::string_view> kEscapes[] = {
      {"\\-", "-"},     {"\\e", "\\"},    {"\\&", ""},      {"\\ ", " "},     {"\\fB", ""},     {"\\fI", ""},
      {"\\fR", ""},     {"\\fP", ""},     {"\\(lq", "“"}, {"\\(rq", "”"}, {"\\(aq", "'"}, {"\\(en", "–"},
  };
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    bool matched = false;
    for (const auto& [escape, shown] : kEscapes) {
      if (text.substr(at, escape.size()) == escape) {
        out += shown;
        at += escape.size();
        matched = true;
        break;
      }
    }
    if (matched) continue;
    if (text.substr(at, 3) == "\\[u") {  // \[uXXXX]
      const std::size_t close = text.find(']', at);
      out += Utf8Of(static_cast<char32_t>(std::stoul(std::string(text.substr(at + 3, close - at - 3)), nullptr, 16)));
      at = close + 1;
      continue;
    }
    out += text[at++];
  }
  return out;
}

// A line of what a page shows; a tag is the heading of an entry (the line
// behind .TP) or of a subsection (.SS).
struct ShownLine {
  std::string text;
  bool tag = false;
};

// What a page shows, near enough to find names in it: text lines as they
// are, the font macros' arguments joined as troff joins them (the
// alternating ones without spaces), other requests left out.
std::vector<ShownLine> Shown(const std::string& source) {
  std::istringstream lines(source);
  std::vector<ShownLine> shown;
  bool tagNext = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '\'') continue;
    if (line[0] != '.') {
      shown.push_back({Unescaped(line), std::exchange(tagNext, false)});
      continue;
    }
    const std::size_t space = line.find(' ');
    const std::string macro = line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
    if (macro == "TP") tagNext = true;
    const std::vector<std::string> arguments =
        space == std::string::npos ? std::vector<std::string>{} : MacroArguments(std::string_view(line).substr(space));
    const bool joined = macro == "B" || macro == "I" || macro == "SH" || macro == "SS";
    const bool alternating = macro.size() == 2 && std::string_view("BIR").find(macro[0]) != std::string_view::npos &&
                             std::string_view("BIR").find(macro[1]) != std::string_view::npos;
    if (!joined && !alternating) continue;
    std::string text;
    for (const std::string& argument : arguments) text += (joined && !text.empty() ? " " : "") + argument;
    shown.push_back({Unescaped(text), macro == "SS" || std::exchange(tagNext, false)});
  }
  return shown;
}

std::string ShownText(const std::string& source) {
  std::string text;
  for (const ShownLine& line : Shown(source)) text += (line.tag ? "[tag] " : "") + line.text + '\n';
  return text;
}

// Whether one of the page's tags is label, alone or followed by more
// (a shortcut, a value) behind the given separator.
bool HasTag(const std::vector<ShownLine>& page, const std::string& label, std::string_view behind) {
  for (const ShownLine& line : page) {
    if (!line.tag || line.text.rfind(label, 0) != 0) continue;
    const std::string_view rest = std::string_view(line.text).substr(label.size());
    if (rest.empty() || behind.empty() || rest.substr(0, behind.size()) == behind) return true;
  }
  return false;
}

// Every caption of the window's menus as the menu shows it ("&" marks the
// mnemonic), separators left out.
std::vector<std::string> MenuCaptions() {
  std::vector<std::string> captions;
  for (const layout::MenuDef& menu : layout::kMenus) {
    std::string caption = menu.caption;
    if (caption == "-") continue;
    std::erase(caption, '&');
    captions.push_back(caption);
  }
  return captions;
}

constexpr const char* kSubcommands[] = {"replace", "list", "undo"};

// Every option of the terminal commands as their help names it: "-s,
// --subfolders" (a value, if one is taken, left out).
std::vector<std::string> TerminalOptions() {
  std::vector<std::string> options;
  for (const char* subcommand : kSubcommands) {
    const term::ParsedCommandLine parsed = term::ParseTerminalCommandLine({"numoria", subcommand, "--help"});
    std::istringstream lines(parsed.help.toStdString());
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("  -", 0) != 0) continue;
      std::string names;
      std::istringstream words(line.substr(2, line.find("  ", 2) - 2));
      for (std::string word; words >> word && word[0] == '-';) names += (names.empty() ? "" : " ") + word;
      if (!names.empty() && names.back() == ',') names.pop_back();
      if (std::find(options.begin(), options.end(), names) == options.end()) options.push_back(names);
    }
  }
  return options;
}

// Each entry heads an entry of its own (a menu, a subsection), not only a
// mention in passing.
TEST(ManualPages, DescribeEveryEntryOfTheWindowsMenus) {
  const std::vector<std::string> captions = MenuCaptions();
  ASSERT_NE(std::find(captions.begin(), captions.end(), "ｵﾌﾟｼｮﾝ(O)"), captions.end());
  for (const ManualPage& page : kPages) {
    const std::vector<ShownLine> shown = Shown(Slurp(page.path));
    ASSERT_FALSE(shown.empty()) << page.path;
    for (const std::string& caption : captions)
      EXPECT_TRUE(HasTag(shown, caption, "")) << "the " << page.language << " manual page has no entry for \""
                                              << caption << "\"";
  }
}

TEST(ManualPages, DescribeEveryTerminalCommandAndOption) {
  const std::vector<std::string> options = TerminalOptions();
  ASSERT_NE(std::find(options.begin(), options.end(), "-h, --help"), options.end());
  for (const ManualPage& page : kPages) {
    const std::vector<ShownLine> shown = Shown(Slurp(page.path));
    for (const char* subcommand : kSubcommands)
      EXPECT_TRUE(HasTag(shown, subcommand, " ")) << "the " << page.language << " manual page has no entry for "
                                                  << subcommand;
    for (const std::string& option : options)
      // "--color=WHEN" heads its entry as GNU pages write a value.
      EXPECT_TRUE(HasTag(shown, option, " ") || HasTag(shown, option, "="))
          << "the " << page.language << " manual page has no entry for \"" << option << "\"";
  }
}

// The reading above, on the pages' own constructs.
TEST(ManualPages, ShownTextJoinsMacroArgumentsAndReadsEscapes) {
  EXPECT_EQ(ShownText(".TP\n.BR \\-s \", \" \\-\\-subfolders\nSearch.\n"), "[tag] -s, --subfolders\nSearch.\n");
  EXPECT_EQ(ShownText(".TP\n.B 検索範囲(P)...\n"), "[tag] 検索範囲(P)...\n");
  EXPECT_EQ(ShownText(".SS \"ﾌｧｲﾙ(F) (File)\"\n"), "[tag] ﾌｧｲﾙ(F) (File)\n");
  EXPECT_EQ(ShownText(".BR 終了(X) \" (Alt+X)\"\n"), "終了(X) (Alt+X)\n");
  EXPECT_EQ(ShownText("\\fB\\-h\\fR、\\fB\\-\\-help\\fR\n"), "-h、--help\n");
  EXPECT_EQ(ShownText("\\[u30D5]\\(lqa\\(rq\n.\\\" a comment\n"), "フ“a”\n");
  EXPECT_EQ(ShownText(".B numoria list \\-s TODO\n"), "numoria list -s TODO\n");
}

TEST(ManualPages, ATagCountsAloneOrFollowedByItsSeparator) {
  const std::vector<ShownLine> page = {{"--no-detect).", false}, {"--no-detect)", true}, {"-e, --encoding name", true}};
  EXPECT_FALSE(HasTag(page, "--no-detect", " "));  // in passing, or run on into other text
  EXPECT_TRUE(HasTag(page, "-e, --encoding", " "));
  EXPECT_TRUE(HasTag(page, "--no-detect", ""));
}

}  // namespace
