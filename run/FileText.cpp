/*
 * Turns typed text into a file's code page and builds the caption, which leaves out an encoding
 * the system already implies.
 */
#include "run/FileText.h"

#include "base/Texts.h"

#include "text/TextCodec.h"

namespace run {

using namespace text;

std::optional<std::string> InTextCodePage(const std::string& typed, CodePage typedIn, CodePage text) {
  return Transcode(typed, typedIn, text);
}

std::string ShownEncodingName(FileEncoding encoding, CodePage system) {
  // On a UTF-8 system a byte-order mark alone earns no label, so such a file's caption is the bare
  // path.
  if (encoding == EncodingOf(system) || (encoding == FileEncoding::Utf8Bom && system == CodePage::Utf8)) return {};
  return EncodingName(encoding);
}

std::string TargetCaption(const std::string& path, FileEncoding encoding, CodePage system) {
  const std::string name = ShownEncodingName(encoding, system);
  return name.empty() ? path : base::Arguments(NUMORIA_TEXT("Run", "%1　［%2］"), {path, name});
}

}  // namespace run
