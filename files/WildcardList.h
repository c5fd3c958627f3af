#pragma once
// The wildcard field's text as a list: patterns separated by ";" or
// spaces, each an inclusion, or an exclusion when it begins with "!". A
// pattern ending with "/" names folders. A file is selected when some
// inclusion matches its name (every name when there is none) and no file
// exclusion does; a folder is entered unless a folder exclusion matches
// its name. One pattern alone is matched exactly as WildcardMatch says.

#include <string>
#include <string_view>
#include <vector>

namespace files {

class WildcardList {
 public:
  // The field's text, read as a list.
  static WildcardList Parse(std::string_view text);
  // One pattern taken as it stands, separators and "!" included.
  static WildcardList Single(std::string_view pattern);

  // Whether a file of this name (UTF-8 bytes) is selected.
  bool Selects(std::string_view fileName) const;
  // Whether a folder of this name may be entered.
  bool Enters(std::string_view folderName) const;
  // One inclusion and nothing else: the wildcard of old, matched as one
  // pattern (its folder part, if any, included).
  bool IsSingle() const { return includes_.size() == 1 && excludedFiles_.empty() && excludedFolders_.empty(); }
  const std::vector<std::string>& Includes() const { return includes_; }
  // The same list with every inclusion led by `prefix` (an only-exclusions
  // list gains the inclusion prefix + "*").
  WildcardList Prefixed(std::string_view prefix) const;

 private:
  std::vector<std::string> includes_;
  std::vector<std::string> excludedFiles_;
  std::vector<std::string> excludedFolders_;
};

}  // namespace files
