#pragma once
// File-name wildcards as the directory search understands them.

#include <string_view>

namespace files {

// True when name (UTF-8 bytes) matches wildcard: "*" takes any run of
// characters, "?" exactly one character (a whole UTF-8 sequence; a byte
// that starts no valid sequence counts alone), ASCII letters match either
// case, every other byte only itself. "*.*" matches every name, with or
// without a dot.
bool WildcardMatch(std::string_view wildcard, std::string_view name);

}  // namespace files
