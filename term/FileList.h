#pragma once
// The list of files that --files-from names: one path a line, or each
// ended by a NUL byte (-0), as `rg -l0` and `find -print0` write them.

#include <optional>
#include <string>
#include <vector>

namespace term {

enum class ListSeparator { Newline, Nul };

// The paths in `source` ("-": standard input), their bytes as given, in
// their order; empty entries are no paths. None when it cannot be read,
// with errno left as the read failed.
std::optional<std::vector<std::string>> ReadFileList(const std::string& source, ListSeparator separator);

// The paths in the bytes of such a list.
std::vector<std::string> SplitFileList(const std::string& bytes, ListSeparator separator);

}  // namespace term
