#include "platform/HintFilter.h"

#include "platform/Application.h"

#include <QApplication>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QToolTip>
#include <QWidget>

namespace platform {
namespace {

constexpr const char* kHintProperty = "numoria_hint";
constexpr int kTooltipDelayMs = 500;
constexpr int kTooltipShownMs = 2500;

class TooltipTiming : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* ret) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return kTooltipDelayMs;
    return QProxyStyle::styleHint(hint, option, widget, ret);
  }
};

class HintFilter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    auto* help = static_cast<QHelpEvent*>(event);
    const std::string text = GetShortHint(HintOfWidget(widget));
    if (text.empty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos() + QPoint(0, 20), QString::fromStdString(text), widget, {},
                         kTooltipShownMs);
    }
    return true;
  }
};

HintFilter* g_filter = nullptr;

}  // namespace

std::string OwnHint(const QWidget* w) { return w ? w->property(kHintProperty).toByteArray().toStdString() : ""; }

void SetOwnHint(QWidget* w, const std::string& hint) {
  w->setProperty(kHintProperty, QByteArray::fromStdString(hint));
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
