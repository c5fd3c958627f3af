#pragma once
// A label sized to its caption but never wider than its parent leaves it
// room for; a caption that names a file is drawn elided to that width
// (PathElision), while the label's text stays the whole caption.

#include <QLabel>

namespace widgets {

class CaptionLabel : public QLabel {
 public:
  explicit CaptionLabel(QWidget* parent);

  // Sizes the label to its text, up to its parent's right edge.
  void Fit();
  // The text as drawn at the label's present width.
  QString Drawn() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace widgets
