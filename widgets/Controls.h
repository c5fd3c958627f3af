#pragma once
// The controls the window is built from: thin wrappers over Qt widgets with
// the properties the program relies on (Enabled, Visible, Hint, Tag,
// Caption, Text, Checked, OnClick). Texts are UTF-8 unless said otherwise.

#include "widgets/Application.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QObject;
class QWidget;
class QAbstractButton;
class QLineEdit;
class QLabel;
class QStatusBar;

namespace widgets {

class FrameThrottle;

// A font as the layout names it: face, character height in pixels at 96 dpi.
struct TFontSpec {
  std::string face;
  int heightPx = 13;
};

class TControl : public TObject {
 public:
  explicit TControl(QWidget* widget);
  ~TControl() override;

  bool Enabled() const;
  void SetEnabled(bool on);
  bool Visible() const;
  void SetVisible(bool on);
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint);
  void SetBounds(int left, int top, int width, int height);
  void SetFont(const TFontSpec& font);

  // A free integer for the program's own use.
  std::int32_t Tag = 0;

  QWidget* Widget() const { return widget_; }

 protected:
  // The receiver of this wrapper's signal connections: they end with the
  // wrapper, even where the widget outlives it.
  QObject* Context() const { return context_.get(); }

  QWidget* widget_;
  std::string hint_;

 private:
  std::unique_ptr<QObject> context_;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

class TButtonControl : public TControl {
 public:
  explicit TButtonControl(QAbstractButton* button);
  TNotifyEvent OnClick;
  // Clicks as the user would (through the handler wrapper).
  void Click();
};

// A push button with a caption. Enter, like Space, presses the button that
// has the focus, though it is no default button.
class TButton : public TButtonControl {
 public:
  explicit TButton(QWidget* parent);
  void SetCaption(const std::string& caption);
  std::string Caption() const;
};

// A picture button that never takes the keyboard focus; its glyph holds
// two images side by side: enabled, then disabled.
class TSpeedButton : public TButtonControl {
 public:
  explicit TSpeedButton(QWidget* parent);
  void SetGlyph(const std::string& resourcePath);
};

class TCheckBox : public TButtonControl {
 public:
  explicit TCheckBox(QWidget* parent);
  void SetCaption(const std::string& caption);
  std::string Caption() const;
  bool Checked() const;
  void SetChecked(bool on);
};

// What an edit's text is: text of the code page (search strings) or a file
// name (always UTF-8).
enum class TextKind { Ansi, FileName };

// A single-line edit. Text() gives bytes: of the code page for TextKind::Ansi
// (characters the code page cannot hold, and NUL, are refused as typed or
// pasted), UTF-8 for TextKind::FileName.
class TEdit : public TControl {
 public:
  TEdit(QWidget* parent, TextKind kind);
  const std::string& Text() const { return bytes_; }
  void SetText(std::string bytes);
  // A character typed or pasted that the code page cannot hold (TextKind::
  // Ansi): the edit beeps, keeps its text, and tells this handler which.
  std::function<void(char32_t refused)> OnRefuse;

 private:
  QLineEdit* edit() const;
  TextKind kind_;
  std::string bytes_;
};

class TLabel : public TControl {
 public:
  explicit TLabel(QWidget* parent);
  ~TLabel() override;
  // The caption is UTF-8 (a UI text or a file name). A burst of changes
  // reaches the screen once a frame.
  void SetCaption(const std::string& caption);
  const std::string& Caption() const { return caption_; }
  // The caption as drawn: a path too long for the label loses the middle
  // of its folder part first, never the file name or the encoding tag.
  std::string DrawnCaption() const;

 private:
  void ShowCaption();

  std::string caption_;
  std::unique_ptr<FrameThrottle> throttle_;
};

class TPanel : public TControl {
 public:
  explicit TPanel(QWidget* parent);
};

// A frame with its caption in the top edge.
class TGroupBox : public TControl {
 public:
  explicit TGroupBox(QWidget* parent);
  void SetCaption(const std::string& caption);
  void SetColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
};

// A status bar in its one-field mode.
class TStatusBar : public TControl {
 public:
  explicit TStatusBar(QWidget* parent);
  void SetSimpleText(const std::string& text);
  const std::string& SimpleText() const { return text_; }

 private:
  QLabel* label_;
  std::string text_;
};

}  // namespace widgets
