/*
 * Builds the user's failure messages and the forms they are shown in. Each message takes its
 * translated pattern from base::Text and has its paths put in by Fill; FailureBoxText then
 * finishes a message for the box, while DiagnosticLine adds the system cause for standard error.
 */
#include "base/Failure.h"

#include "base/Texts.h"
#include "base/Utf8.h"

#include <cstring>
#include <initializer_list>

namespace base {
namespace {

// Fills each "%s" in turn with the next of values.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out(pattern);
  std::size_t from = 0;
  for (std::string_view value : values) {
    const auto at = out.find("%s", from);
    // Values beyond the last "%s" are dropped.
    if (at == std::string::npos) break;
    out.replace(at, 2, value);
    // The search resumes behind the inserted value, so a path that itself contains "%s" is left as
    // it is.
    from = at + value.size();
  }
  return out;
}

std::size_t LastCharacterStart(std::string_view s) {
  // s must not be empty, or the subtraction wraps around; FailureBoxText returns early for that
  // case.
  std::size_t i = s.size() - 1;
  while (i > 0 && IsUtf8Continuation(s[i])) --i;
  return i;
}

}  // namespace

std::string CannotOpenMessage(std::string_view path) {
  return Fill(NUMORIA_TEXT("Failure", "ﾌｧｲﾙ %s は開けません"), {path});
}
std::string CannotCreateMessage(std::string_view path) {
  return Fill(NUMORIA_TEXT("Failure", "ﾌｧｲﾙ %s を作成できません"), {path});
}
std::string MatchLimitMessage(std::string_view path) {
  return Fill(NUMORIA_TEXT("Failure", "ﾌｧｲﾙ %s で正規表現の照合が限度を越えました"), {path});
}
std::string StreamWriteErrorMessage() { return NUMORIA_TEXT("Failure", "ｽﾄﾘｰﾑへの書き込みｴﾗｰ"); }
std::string MemoCapacityMessage() { return NUMORIA_TEXT("Failure", "文字列の大きさが ﾒﾓ の制限を越えました"); }

std::string WriteErrorKeptInMessage(std::string_view path, std::string_view backup) {
  // Two separately translated texts are joined, which is why the second begins with its own full
  // stop.
  return StreamWriteErrorMessage() +
         Fill(NUMORIA_TEXT("Failure", "。ﾌｧｲﾙ %s の元の内容は ﾊﾞｯｸｱｯﾌﾟ %s にあります"), {path, backup});
}

std::string InterruptedSaveMessage(std::string_view path, std::string_view backup) {
  // Fill goes by position alone: a translation must name the file first and the backup second.
  return Fill(NUMORIA_TEXT("Failure", "ﾌｧｲﾙ %s の保存が途中で中断されています。ﾊﾞｯｸｱｯﾌﾟ %s を確かめてください"),
              {path, backup});
}

std::string InterruptedNewFileMessage(std::string_view path, std::string_view temporary) {
  return Fill(NUMORIA_TEXT("Failure", "ﾌｧｲﾙ %s の保存が途中で中断されています。一時ﾌｧｲﾙ %s を確かめてください"),
              {path, temporary});
}

std::string SavedElsewhereMessage(std::string_view path) {
  return Fill(NUMORIA_TEXT("Failure", "ﾌｧｲﾙ %s は他のﾌﾟﾛｾｽが保存しています"), {path});
}

std::string RecordInUseMessage() { return NUMORIA_TEXT("Failure", "別の置き換えか元に戻す操作が実行中です"); }

std::string CannotRestoreMessage(std::string_view path, std::string_view backup) {
  return Fill(NUMORIA_TEXT("Failure", "ﾌｧｲﾙ %s を元に戻せません。元の内容は ﾊﾞｯｸｱｯﾌﾟ %s にあります"), {path, backup});
}

std::string FailureBoxText(std::string_view message) {
  std::string text(message);
  if (message.empty()) return text;
  // A final "ん" starts with byte 0xE3, above 0x2E, and gets a "."; a final ")" (0x29) or "." does
  // not.
  const std::string_view last = message.substr(LastCharacterStart(message));
  // char_traits<char> compares as unsigned bytes, as the rule asks.
  if (last.compare(".") > 0) text += '.';
  return text;
}

std::string DiagnosticLine(const std::exception& failure) {
  std::string line = "numoria: ";
  line += failure.what();
  // Any other exception type, or a Failure without a cause, gives just the prefix and its message.
  const auto* ours = dynamic_cast<const Failure*>(&failure);
  if (!ours || !ours->cause()) return line;
  const Cause& cause = *ours->cause();
  if (!cause.file.empty()) line += Fill(NUMORIA_TEXT("Failure", ": ﾌｧｲﾙ %s"), {cause.file});
  line += ": " + cause.call;
  if (cause.error != 0) line += std::string(": ") + std::strerror(cause.error);
  return line;
}

}  // namespace base
