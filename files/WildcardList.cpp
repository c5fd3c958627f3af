/*
 * Sorts the patterns of a text into inclusions, file exclusions and folder exclusions, which
 * Selects and Enters then test against names. Parsing strips the marks "!" and a folder
 * exclusion's "/", so the lists hold bare patterns for WildcardMatch. An empty inclusion list
 * stands for every name.
 */
#include "files/WildcardList.h"

#include "files/Wildcard.h"

#include <algorithm>

namespace files {

namespace {

bool IsSeparator(char c) { return c == ';' || c == ' ' || c == '\t'; }

// False for an empty list: right for exclusions, while Selects must check for empty inclusions
// itself.
bool AnyMatches(const std::vector<std::string>& patterns, std::string_view name) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [name](const std::string& pattern) { return WildcardMatch(pattern, name); });
}

}  // namespace

WildcardList WildcardList::Parse(std::string_view text) {
  WildcardList list;
  std::size_t at = 0;
  while (at < text.size()) {
    if (IsSeparator(text[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    std::string_view pattern = text.substr(at, end - at);
    at = end;
    if (pattern[0] != '!') {
      list.includes_.emplace_back(pattern);
      continue;
    }
    pattern.remove_prefix(1);
    // "!" alone excludes nothing.
    if (pattern.empty()) continue;
    // For example, "*.txt;!old*;!bak/" gives the inclusion "*.txt", the file exclusion "old*" and
    // the folder exclusion "bak".
    if (pattern.back() == '/')
      list.excludedFolders_.emplace_back(pattern.substr(0, pattern.size() - 1));
    else
      list.excludedFiles_.emplace_back(pattern);
  }
  // Nothing but separators: the text is the one pattern it always was.
  if (list.includes_.empty() && list.excludedFiles_.empty() && list.excludedFolders_.empty()) return Single(text);
  return list;
}

WildcardList WildcardList::Single(std::string_view pattern) {
  WildcardList list;
  list.includes_.emplace_back(pattern);
  return list;
}

bool WildcardList::Selects(std::string_view fileName) const {
  if (!includes_.empty() && !AnyMatches(includes_, fileName)) return false;
  return !AnyMatches(excludedFiles_, fileName);
}

bool WildcardList::Enters(std::string_view folderName) const { return !AnyMatches(excludedFolders_, folderName); }

WildcardList WildcardList::Prefixed(std::string_view prefix) const {
  WildcardList list = *this;
  // Returns before "*" is added, so an empty prefix leaves an only-exclusions list as it was.
  // Exclusions never get the prefix.
  if (prefix.empty()) return list;
  if (list.includes_.empty()) list.includes_.emplace_back("*");
  for (std::string& pattern : list.includes_) pattern.insert(0, prefix);
  return list;
}

}  // namespace files
