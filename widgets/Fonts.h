#pragma once
// Font faces of the layout, mapped to the faces installed here.

#include <QFont>
#include <string>

namespace widgets {

// "ＭＳ Ｐ明朝" → IPAPMincho, "ＭＳ Ｐゴシック" → IPAPGothic, "ＭＳ ゴシック" →
// IPAGothic; any other face is used as named.
QString SubstituteFace(const std::string& face);
QFont MakeFont(const std::string& face, int heightPx);

}  // namespace widgets
