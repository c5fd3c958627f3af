#include "widgets/HintText.h"

#include "text/CodePage.h"
#include "widgets/Codec.h"

#include <string_view>

using namespace text;

namespace widgets {
namespace {

// The "|" that separates a hint's parts, in the hint's code-page bytes: a
// "|" that is the second byte of a double-byte character is no separator.
std::size_t HintSeparator(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '|' && !IsSecondByte(bytes, i, SystemCodePage())) return i;
  return std::string::npos;
}

enum class HintPart { Short, Long };

std::string HintPartOf(const std::string& hint, HintPart part) {
  const std::string bytes = Ansi(hint, SystemCodePage());
  const auto i = HintSeparator(bytes);
  if (i == std::string::npos) return hint;
  const std::string_view piece = part == HintPart::Short ? std::string_view(bytes).substr(0, i)
                                                         : std::string_view(bytes).substr(i + 1);
  return DecodeText(piece).toStdString();
}

}  // namespace

std::string GetShortHint(const std::string& hint) { return HintPartOf(hint, HintPart::Short); }

std::string GetLongHint(const std::string& hint) { return HintPartOf(hint, HintPart::Long); }

}  // namespace widgets
