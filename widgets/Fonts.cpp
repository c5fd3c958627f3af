#include "widgets/Fonts.h"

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

}  // namespace widgets
