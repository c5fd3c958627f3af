#include "run/RegexPattern.h"

#include <cctype>
#include <vector>

namespace run {

PatternSource EscapedLiteral(std::string_view utf8) {
  PatternSource source;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80 && !std::isalnum(c)) source.Add("\\", i);
    source.Add(utf8.substr(i, 1), i);
  }
  return source;
}

PatternSource WithLineBreaks(std::string_view p) {
  PatternSource source;
  bool inClass = false, quoted = false;
  std::size_t classStart = 0;
  // For each open group, whether it lies in a lookbehind, which must have
  // a fixed length: there `\n` is the CR LF that the text holds.
  std::vector<bool> behind;
  auto inLookbehind = [&] { return !behind.empty() && behind.back(); };
  for (std::size_t i = 0; i < p.size();) {
    const char c = p[i];
    const char next = i + 1 < p.size() ? p[i + 1] : '\0';
    if (quoted) {
      if (c == '\\' && next == 'E') quoted = false;
      const std::size_t n = c == '\\' && next == 'E' ? 2 : 1;
      source.Add(p.substr(i, n), i);
      i += n;
      continue;
    }
    if (c == '\\' && i + 1 < p.size()) {
      if (next == 'Q') quoted = true;
      if (next == 'n')
        source.Add(inClass || inLookbehind() ? "\\r\\n" : "(?:\\r\\n|\\n)", i);
      else
        source.Add(p.substr(i, 2), i);
      i += 2;
      continue;
    }
    if (inClass) {
      if (c == '[' && next == ':') {
        const std::size_t end = p.find(":]", i + 2);
        const std::size_t n = end == std::string_view::npos ? 1 : end + 2 - i;
        source.Add(p.substr(i, n), i);
        i += n;
        continue;
      }
      if (c == ']' && i != classStart) inClass = false;
    } else if (c == '[') {
      inClass = true;
      classStart = i + 1 < p.size() && p[i + 1] == '^' ? i + 2 : i + 1;
    } else if (c == '(') {
      const std::string_view opening = p.substr(i, 4);
      behind.push_back(inLookbehind() || opening == "(?<=" || opening == "(?<!");
    } else if (c == ')' && !behind.empty()) {
      behind.pop_back();
    }
    source.Add(p.substr(i, 1), i);
    ++i;
  }
  return source;
}

}  // namespace run
