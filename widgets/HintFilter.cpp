#include "widgets/HintFilter.h"

#include "widgets/HintText.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace widgets {
namespace {

constexpr const char* kHintProperty = "numoria_hint";
constexpr int kTooltipDelayMs = 500;
constexpr int kTooltipDelayFromShownMs = 50;  // moving on from a shown tooltip
constexpr int kTooltipShownMs = 2500;
// The toolkit puts a tooltip a cursor's height below the pointer; with a
// large cursor that is far below. It stays within this.
constexpr int kTooltipMaxBelowPointer = 20;

// Moves the tooltip on screen up to just below the pointer, when the
// toolkit placed it further down.
void KeepJustBelow(const QPoint& pointer) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->inherits("QTipLabel") || !w->isVisible()) continue;
    const int lowest = pointer.y() + kTooltipMaxBelowPointer;
    if (w->y() > lowest) w->move(w->x(), lowest);
  }
}

// A key press puts the tooltip away at once, as a click does (the toolkit
// itself does so only on some platforms, and a click only fades it).
void HideTooltipNow() {
  if (!QToolTip::isVisible()) return;
  QToolTip::hideText();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QTipLabel")) w->hide();
}

bool IsKeyPress(const QEvent* event) {
  // A key that is a shortcut (Alt+F, F-keys of a menu) arrives as the
  // override request only.
  return event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
}

class TooltipTiming : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* ret) const override {
    // The toolkit asks at every pointer move, so a tooltip on screen at that
    // moment makes the next one come quickly.
    if (hint == SH_ToolTip_WakeUpDelay) return QToolTip::isVisible() ? kTooltipDelayFromShownMs : kTooltipDelayMs;
    // No grace period of the toolkit's own after a tooltip (it would use
    // its own fixed delay during it).
    if (hint == SH_ToolTip_FallAsleepDelay) return 0;
    return QProxyStyle::styleHint(hint, option, widget, ret);
  }
};

class HintFilter : public QObject {
 public:
  HintFilter() {
    wake_.setSingleShot(true);
    QObject::connect(&wake_, &QTimer::timeout, this, [this] { AskForTooltip(); });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType()) return false;
    if (IsKeyPress(event)) {
      HideTooltipNow();
      return false;
    }
    if (event->type() == QEvent::Enter) StartVisit(static_cast<QWidget*>(watched));
    if (event->type() == QEvent::Leave && watched == shownFor_) shownFor_ = nullptr;
    if (event->type() == QEvent::Leave && watched == candidate_) wake_.stop();
    if (event->type() != QEvent::ToolTip) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // A control shows its tooltip once per visit of the pointer.
    if (widget == shownFor_) return true;
    const std::string text = GetShortHint(HintOfWidget(widget));
    if (text.empty()) {
      QToolTip::hideText();
    } else {
      const QPoint pointer = static_cast<QHelpEvent*>(event)->globalPos();
      QToolTip::showText(pointer, QString::fromStdString(text), widget, {}, kTooltipShownMs);
      KeepJustBelow(pointer);
      shownFor_ = widget;
    }
    return true;
  }

 private:
  // The toolkit starts a tooltip's delay only when the pointer moves
  // inside a control; a pointer that comes straight back from outside the
  // window may enter a control without moving in it. Entering starts the
  // delay too (the control entered last is the innermost).
  void StartVisit(QWidget* widget) {
    candidate_ = widget;
    wake_.start(QToolTip::isVisible() ? kTooltipDelayFromShownMs : kTooltipDelayMs);
  }

  // The delay has ended: the toolkit's own request, as if the pointer had
  // moved, when the pointer still rests on the control in an active window.
  // A control shows its tooltip once per visit whoever asks.
  void AskForTooltip() {
    QWidget* widget = candidate_;
    if (!widget || !widget->isVisible() || !widget->isActiveWindow()) return;
    const QPoint pointer = QCursor::pos();
    if (QApplication::widgetAt(pointer) != widget) return;
    QHelpEvent request(QEvent::ToolTip, widget->mapFromGlobal(pointer), pointer);
    QApplication::sendEvent(widget, &request);
  }

  QPointer<QWidget> shownFor_;
  QPointer<QWidget> candidate_;
  QTimer wake_;
};

HintFilter* g_filter = nullptr;

}  // namespace

std::string OwnHint(const QObject* o) { return o ? o->property(kHintProperty).toByteArray().toStdString() : ""; }

void SetOwnHint(QObject* o, const std::string& hint) {
  o->setProperty(kHintProperty, QByteArray::fromStdString(hint));
}

std::string HintOfWidget(const QWidget* w) {
  for (; w; w = w->parentWidget()) {
    std::string hint = OwnHint(w);
    if (!hint.empty()) return hint;
  }
  return {};
}

void InstallHintFilter(bool on) {
  if (on && !g_filter) {
    g_filter = new HintFilter;
    qApp->installEventFilter(g_filter);
    QApplication::setStyle(new TooltipTiming);
  } else if (!on && g_filter) {
    qApp->removeEventFilter(g_filter);
    delete g_filter;
    g_filter = nullptr;
  }
}

}  // namespace widgets
