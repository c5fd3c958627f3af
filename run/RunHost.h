#pragma once
// What the replacement run needs of the window, and nothing more: the
// inputs, read at the moment of use; the four flags of the confirmation
// box; the wait for a decision; the message pump; the caption above the
// working buffer; the run commands; and the working buffer itself.
// The window implements it; tests implement a small one of their own.

#include <cstdint>
#include <string>

namespace platform {
class TextBuffer;
}

namespace run {

// The buttons of the confirmation box, whose Tag values are the run's flags.
enum class ConfirmButton { Do, Next, All, Stop };

class RunHost {
 public:
  virtual ~RunHost() = default;

  // The directory text and the wildcard text (file names, UTF-8).
  virtual std::string DirectoryText() const = 0;
  virtual std::string WildcardText() const = 0;
  // The search and replacement texts (bytes of the code page).
  virtual std::string SearchText() const = 0;
  virtual std::string ReplaceText() const = 0;
  virtual bool SubDirChecked() const = 0;
  virtual bool ConfirmChecked() const = 0;

  // The Tag of one confirmation button: 0 or 1.
  virtual std::int32_t& Flag(ConfirmButton button) = 0;
  // Shows the confirmation box, handles events until the decision flag is
  // set, and hides the box again.
  virtual void WaitForDecision() = 0;
  // Handles every pending event, then returns.
  virtual void ProcessMessages() = 0;

  // The caption of the label above the working buffer (UTF-8).
  virtual void SetTarget(const std::string& caption) = 0;
  // The commands that could start another run or change the buffer.
  virtual void SetRunCommandsEnabled(bool on) = 0;
  // The working buffer's byte model, and a way to show it.
  virtual platform::TextBuffer& WorkingBuffer() = 0;
  virtual void ShowWorkingBuffer() = 0;
};

}  // namespace run
