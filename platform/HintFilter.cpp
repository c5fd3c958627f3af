#include "platform/HintFilter.h"

#include "platform/Application.h"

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
      const QPoint below = static_cast<QHelpEvent*>(event)->globalPos() + QPoint(0, 20);
      QToolTip::showText(below, QString::fromStdString(text), widget, {}, kTooltipShownMs);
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
