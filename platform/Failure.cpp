/*
 * Fills paths into fixed UTF-8 message patterns and closes a failure box's text with a period
 * where its last character calls for one.
 */
#include "platform/Failure.h"

namespace platform {
namespace {

std::string Fill(std::string_view pattern, std::string_view path) {
  std::string out(pattern);
  const auto at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, path);
  return out;
}

std::size_t LastCharacterStart(std::string_view s) {
  // Needs a non-empty s, or the subtraction wraps; FailureBoxText returns earlier for an empty
  // message.
  std::size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}

}  // namespace

std::string CannotOpenMessage(std::string_view path) { return Fill("ﾌｧｲﾙ %s は開けません", path); }
std::string CannotCreateMessage(std::string_view path) { return Fill("ﾌｧｲﾙ %s を作成できません", path); }
std::string StreamWriteErrorMessage() { return "ｽﾄﾘｰﾑへの書き込みｴﾗｰ"; }
std::string MemoCapacityMessage() { return "文字列の大きさが ﾒﾓ の制限を越えました"; }

std::string FailureBoxText(std::string_view message) {
  std::string text(message);
  if (message.empty()) return text;
  // A final "." compares equal and "!" sorts below it, so neither gains a period; letters and
  // multi-byte characters do.
  const std::string_view last = message.substr(LastCharacterStart(message));
  // char_traits<char> compares as unsigned bytes, as the rule asks.
  if (last.compare(".") > 0) text += '.';
  return text;
}

}  // namespace platform
