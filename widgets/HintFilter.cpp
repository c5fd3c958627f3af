#include "widgets/HintFilter.h"

#include "widgets/HintText.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QToolTip>
#include <QWidget>

namespace platform {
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
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType()) return false;
    if (event->type() == QEvent::Leave && watched == shownFor_) shownFor_ = nullptr;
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
  QPointer<QWidget> shownFor_;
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

}  // namespace platform
