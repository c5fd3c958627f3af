#pragma once
// The one failure type: raised where an operation cannot be done, carried up
// through the caller's frames, and shown by the application object's box.

#include <exception>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace base {

// The system call that failed and the errno it left: for standard error,
// never for the box. A refusal that no call reported names its reason as
// `call`, with error 0.
struct Cause {
  std::string call;
  int error = 0;
  // The file the call was made on, where the message names no file, or
  // another one (the box's texts are fixed).
  std::string file = {};
};

// What went wrong, for code that acts on it; the message is for the user.
enum class FailureKind {
  CannotOpen,       // a file or folder could not be read
  CannotCreate,     // a file or folder could not be written or made
  WriteError,       // a write failed part way
  OverCapacity,     // the text would not fit the working buffer
  SavedElsewhere,   // another instance is saving the file right now
  InterruptedSave,  // a dead save left the file for someone to look at
  RecordInUse,      // another instance is running a replacement or an undo
  BadPattern,       // a regular expression or its replacement is refused
  MatchLimit,       // a regular expression took too long on a file
};

class Failure : public std::runtime_error {
 public:
  // message: UTF-8 text as the user will read it.
  Failure(FailureKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Failure(FailureKind kind, const std::string& message, Cause cause)
      : std::runtime_error(message), kind_(kind), cause_(std::move(cause)) {}

  FailureKind Kind() const { return kind_; }
  const std::optional<Cause>& cause() const { return cause_; }

 private:
  FailureKind kind_;
  std::optional<Cause> cause_;
};

// The system's messages, with %s filled in by the (UTF-8) path.
std::string CannotOpenMessage(std::string_view path);    // "ﾌｧｲﾙ %s は開けません"
std::string CannotCreateMessage(std::string_view path);  // "ﾌｧｲﾙ %s を作成できません"
std::string StreamWriteErrorMessage();                   // "ｽﾄﾘｰﾑへの書き込みｴﾗｰ"
std::string MemoCapacityMessage();                       // "文字列の大きさが ﾒﾓ の制限を越えました"
// A regular expression that ran past the engine's limits on a file.
std::string MatchLimitMessage(std::string_view path);

// A save in place whose old content could not be put back: the write error,
// and where the old content is kept.
std::string WriteErrorKeptInMessage(std::string_view path, std::string_view backup);
// A save in place that was cut off (the program died): the file is refused
// until someone looks at the copy.
std::string InterruptedSaveMessage(std::string_view path, std::string_view backup);
// A rename save's new file that a dead save left and that cannot be removed.
std::string InterruptedNewFileMessage(std::string_view path, std::string_view temporary);
// Another instance of the program is saving the file right now.
std::string SavedElsewhereMessage(std::string_view path);
// Another instance of the program holds the undo record: its run or its
// undo is under way.
std::string RecordInUseMessage();  // "別の置き換えか元に戻す操作が実行中です"
// A cut-off save whose old content could not be put back.
std::string CannotRestoreMessage(std::string_view path, std::string_view backup);

// The failure box's text: the message, with "." appended when the message
// is not empty and its last character (a double-byte one taken whole)
// sorts after "." byte by byte. The message is UTF-8.
std::string FailureBoxText(std::string_view message);

// One line for standard error: "numoria: <message>", then ": ﾌｧｲﾙ <file>",
// ": <call>" and ": <strerror>" as far as the failure carries its cause.
// No line break.
std::string DiagnosticLine(const std::exception& failure);

}  // namespace base
