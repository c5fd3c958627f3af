#include "widgets/Fonts.h"

#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>

namespace widgets {

QString SubstituteFace(const std::string& face) {
  if (face == "ＭＳ Ｐ明朝") return QStringLiteral("IPAPMincho");
  if (face == "ＭＳ Ｐゴシック") return QStringLiteral("IPAPGothic");
  if (face == "ＭＳ ゴシック") return QStringLiteral("IPAGothic");
  return QString::fromStdString(face);
}

QFont MakeFont(const std::string& face, int heightPx) {
  QFont font(SubstituteFace(face));
  font.setPixelSize(heightPx);
  font.setStyleStrategy(QFont::PreferMatch);
  return font;
}

QFont BackslashFont(const QFont& base) {
  QFont font(base);
  font.setFamilies(QStringList{QStringLiteral("DejaVu Sans Mono")});
  // No taller than the base face above the baseline, so a line that holds
  // a backslash keeps the baseline of the others.
  const qreal room = QFontMetricsF(base).ascent(), ascent = QFontMetricsF(font).ascent();
  if (base.pixelSize() > 0 && ascent > room)
    font.setPixelSize(std::max(1, static_cast<int>(base.pixelSize() * room / ascent)));
  return font;
}

}  // namespace widgets
