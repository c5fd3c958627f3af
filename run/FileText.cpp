#include "run/FileText.h"

#include "text/TextCodec.h"

namespace run {

using namespace text;

std::optional<std::string> InTextCodePage(const std::string& typed, CodePage text) {
  return Transcode(typed, SystemCodePage(), text);
}

std::string ShownEncodingName(FileEncoding encoding) {
  if (encoding == EncodingOf(SystemCodePage()) || (encoding == FileEncoding::Utf8Bom && SystemCodePage() == CodePage::Utf8))
    return {};
  return EncodingName(encoding);
}

std::string TargetCaption(const std::string& path, FileEncoding encoding) {
  const std::string name = ShownEncodingName(encoding);
  return name.empty() ? path : path + "　［" + name + "］";
}

}  // namespace run
