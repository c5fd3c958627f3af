#pragma once
// Font faces of the layout, mapped to the faces installed here.

#include <QFont>
#include <string>

namespace widgets {

// "ＭＳ Ｐ明朝" → IPAPMincho, "ＭＳ Ｐゴシック" → IPAPGothic, "ＭＳ ゴシック" →
// IPAGothic; any other face is used as named.
QString SubstituteFace(const std::string& face);
QFont MakeFont(const std::string& face, int heightPx);

// The font that draws the backslash (U+005C) beside `base`: the Japanese faces draw
// that code as a yen sign, as Shift-JIS systems expect, which under UTF-8
// reads wrong, so a face with a real backslash stands in for that glyph.
QFont BackslashFont(const QFont& base);

}  // namespace widgets
