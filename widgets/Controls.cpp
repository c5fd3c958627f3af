/*
 * Each wrapper makes its Qt widget under the given parent, keeps a plain pointer to it and casts
 * that pointer back to the type its constructor made. Calls go down as widget setters; clicks and
 * edits come back through signals bound to the wrapper's context object, and clicks pass through
 * Application().Invoke on their way to OnClick. TEdit, TLabel and TStatusBar also keep their own
 * copy of the text, and their getters answer from that copy, not from the widget.
 */
#include "widgets/Controls.h"

#include "text/TextBuffer.h"
#include "widgets/CaptionLabel.h"
#include "widgets/Codec.h"
#include "widgets/Fonts.h"
#include "widgets/FrameThrottle.h"
#include "widgets/HintFilter.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QValidator>

using namespace text;

namespace widgets {
namespace {

// Refuses, as typed or pasted, what the code page cannot hold, and keeps
// the first character that it could not.
class CodePageValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    if (EncodeText(input)) return Acceptable;
    // Stored before Invalid is returned, so the character is ready when the inputRejected handler
    // asks for it. The member is mutable because validate() is const.
    refused_ = FirstUnholdable(input);
    return Invalid;
  }
  char32_t Refused() const { return refused_; }

 private:
  static char32_t FirstUnholdable(const QString& text) {
    // Goes by whole code points, not UTF-16 units: a character outside the BMP is a surrogate
    // pair, and either half tested alone would be refused as a lone surrogate.
    for (const char32_t c : text.toUcs4())
      if (!EncodeText(QString::fromUcs4(&c, 1))) return c;
    // Reached only when each character encodes by itself.
    return 0;
  }
  mutable char32_t refused_ = 0;
};

class PushButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  // QPushButton answers Enter only as a default or auto-default button, and TButton switches
  // auto-default off, so the click is made here. Returning without the base call leaves the event
  // accepted, and the key does not travel on to the parent. With a modifier held, the key gets the
  // ordinary treatment.
  void keyPressEvent(QKeyEvent* event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier) {
      click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

}  // namespace

// TControl -------------------------------------------------------------------

TControl::TControl(QWidget* widget) : widget_(widget), context_(std::make_unique<QObject>()) {}

// Destroys the context object, which cuts the signal connections whose lambdas hold this wrapper's
// pointer. The widget is not deleted here; it belongs to its Qt parent.
TControl::~TControl() = default;

bool TControl::Enabled() const { return widget_->isEnabled(); }
void TControl::SetEnabled(bool on) { widget_->setEnabled(on); }
// Tells the control's own setting, not whether it is on the screen: after SetVisible(true) it is
// true even while the window has yet to be shown, when isVisible() would still be false.
bool TControl::Visible() const { return !widget_->isHidden(); }
void TControl::SetVisible(bool on) { widget_->setVisible(on); }

void TControl::SetHint(std::string hint) {
  hint_ = std::move(hint);
  SetOwnHint(widget_, hint_);
}

void TControl::SetBounds(int left, int top, int width, int height) { widget_->setGeometry(left, top, width, height); }

void TControl::SetFont(const TFontSpec& font) { widget_->setFont(MakeFont(font.face, font.heightPx)); }

// Buttons --------------------------------------------------------------------

TButtonControl::TButtonControl(QAbstractButton* button) : TControl(button) {
  QObject::connect(button, &QAbstractButton::clicked, Context(), [this] {
    // OnClick is looked up at each click, so it can be assigned or replaced after construction;
    // while it is empty, clicks do nothing.
    if (OnClick) Application().Invoke([this] { OnClick(this); });
  });
}

// Emits clicked() and so takes the same path as the mouse; Qt ignores the call on a disabled
// button.
void TButtonControl::Click() { static_cast<QAbstractButton*>(widget_)->click(); }

TButton::TButton(QWidget* parent) : TButtonControl(new PushButton(parent)) {
  static_cast<QPushButton*>(widget_)->setAutoDefault(false);
}
void TButton::SetCaption(const std::string& caption) { static_cast<QPushButton*>(widget_)->setText(FromUtf8(caption)); }
std::string TButton::Caption() const { return static_cast<QPushButton*>(widget_)->text().toStdString(); }

TSpeedButton::TSpeedButton(QWidget* parent) : TButtonControl(new QToolButton(parent)) {
  widget_->setFocusPolicy(Qt::NoFocus);
  static_cast<QToolButton*>(widget_)->setAutoRaise(false);
}

// Splits the picture down the middle: one of 36 x 16 gives an enabled image from x = 0 and a
// disabled one from x = 18, each 18 wide. With an odd width the last column is dropped. A picture
// that cannot be loaded leaves the present icon in place.
void TSpeedButton::SetGlyph(const std::string& resourcePath) {
  const QPixmap glyph(FromUtf8(resourcePath));
  if (glyph.isNull()) return;
  const int half = glyph.width() / 2;
  QIcon icon;
  icon.addPixmap(glyph.copy(0, 0, half, glyph.height()), QIcon::Normal);
  icon.addPixmap(glyph.copy(0, 0, half, glyph.height()), QIcon::Active);
  icon.addPixmap(glyph.copy(half, 0, half, glyph.height()), QIcon::Disabled);
  auto* button = static_cast<QToolButton*>(widget_);
  button->setIcon(icon);
  button->setIconSize(QSize(half, glyph.height()));
}

TCheckBox::TCheckBox(QWidget* parent) : TButtonControl(new QCheckBox(parent)) {}
void TCheckBox::SetCaption(const std::string& caption) { static_cast<QCheckBox*>(widget_)->setText(FromUtf8(caption)); }
std::string TCheckBox::Caption() const { return static_cast<QCheckBox*>(widget_)->text().toStdString(); }
bool TCheckBox::Checked() const { return static_cast<QCheckBox*>(widget_)->isChecked(); }
void TCheckBox::SetChecked(bool on) { static_cast<QCheckBox*>(widget_)->setChecked(on); }

// TEdit ------------------------------------------------------------------------

TEdit::TEdit(QWidget* parent, TextKind kind) : TControl(new QLineEdit(parent)), kind_(kind) {
  // QLineEdit cuts at 32,767 characters without a word; a pasted text is
  // taken whole, up to what the working buffer could ever hold.
  edit()->setMaxLength(static_cast<int>(kWorkingBufferCapacity));
  if (kind_ == TextKind::Ansi) {
    // The edit is the validator's Qt parent and deletes it, so the pointer captured below stays
    // good as long as the edit can send the signal.
    auto* validator = new CodePageValidator(edit());
    edit()->setValidator(validator);
    // A refusal is heard and named, not silent.
    QObject::connect(edit(), &QLineEdit::inputRejected, Context(), [this, validator] {
      QApplication::beep();
      if (OnRefuse) OnRefuse(validator->Refused());
    });
  }
  // What the user types replaces the bytes; bytes set by the program stay
  // exactly as set until then, even where they do not decode.
  QObject::connect(edit(), &QLineEdit::textEdited, Context(), [this](const QString& text) {
    if (kind_ == TextKind::FileName) {
      bytes_ = EncodeFileName(text);
    } else if (auto bytes = EncodeText(text)) {
      // When the text cannot be encoded, this is skipped and bytes_ keeps its last good value.
      bytes_ = std::move(*bytes);
    }
  });
}

QLineEdit* TEdit::edit() const { return static_cast<QLineEdit*>(widget_); }

// setText() does not emit textEdited, so showing the text never writes back to bytes_. A byte that
// decodes to the placeholder is therefore still returned unchanged by Text() until the user edits.
void TEdit::SetText(std::string bytes) {
  bytes_ = std::move(bytes);
  edit()->setText(kind_ == TextKind::FileName ? DecodeFileName(bytes_) : DecodeText(bytes_));
}

// Labels, panels, boxes ----------------------------------------------------------

TLabel::TLabel(QWidget* parent)
    : TControl(new CaptionLabel(parent)), throttle_(std::make_unique<FrameThrottle>([this] { ShowCaption(); })) {}

TLabel::~TLabel() = default;

void TLabel::SetCaption(const std::string& caption) {
  // Caption() gives the new value at once, while the widget follows when the throttle calls
  // ShowCaption. That reads caption_ afresh, so values in between may never be drawn.
  caption_ = caption;
  throttle_->Changed();
}

void TLabel::ShowCaption() {
  auto* label = static_cast<CaptionLabel*>(widget_);
  // The text must be set before Fit(), which measures it.
  label->setText(DecodeFileName(caption_));
  label->Fit();  // sized to its text, within the parent
}

// Reads the widget, not caption_, so it can still give the previous caption while a change waits
// in the throttle.
std::string TLabel::DrawnCaption() const { return static_cast<CaptionLabel*>(widget_)->Drawn().toStdString(); }

TPanel::TPanel(QWidget* parent) : TControl(new QFrame(parent)) {
  auto* frame = static_cast<QFrame*>(widget_);
  frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
  frame->setLineWidth(1);
  // A child widget shows its parent's background unless told to fill its own; the role below picks
  // the colour.
  frame->setAutoFillBackground(true);
  frame->setBackgroundRole(QPalette::Button);
}

TGroupBox::TGroupBox(QWidget* parent) : TControl(new QGroupBox(parent)) {}

void TGroupBox::SetCaption(const std::string& caption) { static_cast<QGroupBox*>(widget_)->setTitle(FromUtf8(caption)); }

// The box's own colour; the buttons inside keep the ordinary button colour.
void TGroupBox::SetColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // The style rule selects by object name, so group boxes nested inside do not take the colour
  // too. A name already given is kept, and an unnamed box becomes "box".
  widget_->setObjectName(widget_->objectName().isEmpty() ? QStringLiteral("box") : widget_->objectName());
  // A frame with the caption in its top edge, all in the box's colour.
  widget_->setStyleSheet(QStringLiteral("QGroupBox#%1 { background-color: rgb(%2, %3, %4);"
                                        " border: 1px solid palette(mid); margin-top: 0px; padding-top: 6px; }"
                                        " QGroupBox#%1::title { subcontrol-origin: border; left: 6px; top: -1px;"
                                        " padding: 0px 2px; }")
                             .arg(widget_->objectName())
                             .arg(red)
                             .arg(green)
                             .arg(blue));
  QPalette palette = widget_->palette();
  // The automatic fill paints with the palette's Window colour, so it has to match the style
  // sheet's.
  palette.setColor(QPalette::Window, QColor(red, green, blue));
  widget_->setPalette(palette);
  widget_->setAutoFillBackground(true);  // the band above the frame line too
}

TStatusBar::TStatusBar(QWidget* parent) : TControl(new QStatusBar(parent)) {
  auto* bar = static_cast<QStatusBar*>(widget_);
  bar->setSizeGripEnabled(true);
  label_ = new QLabel(bar);
  // The stretch of 1 gives the label all the width that is left.
  bar->addWidget(label_, 1);
}

void TStatusBar::SetSimpleText(const std::string& text) {
  if (text == text_) return;  // redrawn only when it differs
  text_ = text;
  label_->setText(FromUtf8(text));
}

}  // namespace widgets
