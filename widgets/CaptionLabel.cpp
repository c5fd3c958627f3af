/*
 * Refits the label whenever an event filter sees the parent resize, and elides the caption anew at
 * each paint, so text() is never altered.
 */
#include "widgets/CaptionLabel.h"

#include "widgets/PathElision.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace widgets {

CaptionLabel::CaptionLabel(QWidget* parent) : QLabel(parent) {
  // The parent's width sets the room; it changes with the window's.
  if (parent) parent->installEventFilter(this);
}

void CaptionLabel::Fit() {
  // Back to the full text size first, so that a label narrowed earlier can widen again.
  adjustSize();
  if (!parentWidget()) return;
  // right() is the last pixel inside, hence the + 1: with a contents rectangle from 0 to 199 and
  // x() = 10, the room is 190.
  const int room = parentWidget()->contentsRect().right() + 1 - x();
  if (width() > room) resize(std::max(0, room), height());
}

QString CaptionLabel::Drawn() const { return ElidedPath(text(), fontMetrics(), contentsRect().width()); }

bool CaptionLabel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) Fit();
  return QLabel::eventFilter(watched, event);
}

void CaptionLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                        isEnabled(), Drawn(), foregroundRole());
}

}  // namespace widgets
