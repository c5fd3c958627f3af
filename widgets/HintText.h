#pragma once
// A hint's two parts: short part, "|", long part. The tooltip shows the
// short part, the status bar the long part.

#include <string>

namespace widgets {

// Before and after the first "|" that is not the second byte of a
// double-byte character; a hint without one is both parts whole. UTF-8.
std::string GetShortHint(const std::string& hint);
std::string GetLongHint(const std::string& hint);

}  // namespace widgets
