#pragma once
// The one failure type: raised where an operation cannot be done, carried up
// through the caller's frames, and shown by the application object's box.

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

class Failure : public std::runtime_error {
 public:
  // message: UTF-8 text as the user will read it.
  explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

// The system's messages, with %s filled in by the (UTF-8) path.
std::string CannotOpenMessage(std::string_view path);    // "ﾌｧｲﾙ %s は開けません"
std::string CannotCreateMessage(std::string_view path);  // "ﾌｧｲﾙ %s を作成できません"
std::string StreamWriteErrorMessage();                   // "ｽﾄﾘｰﾑへの書き込みｴﾗｰ"
std::string MemoCapacityMessage();                       // "文字列の大きさが ﾒﾓ の制限を越えました"

// The failure box's text: the message, with "." appended when the message
// is not empty and its last character (a double-byte one taken whole)
// sorts after "." byte by byte. The message is UTF-8.
std::string FailureBoxText(std::string_view message);

}  // namespace platform
