#pragma once
// A caption that names a file, fitted to a width: the folder part gives
// way first, in its middle; the file name and the encoding tag behind it
// ("　［Shift_JIS］") stay whole as long as they fit.

#include <QFontMetrics>
#include <QString>

namespace widgets {

// The caption as drawn in `width` pixels of `metrics`' font: whole when it
// fits; else "…" in the middle of the folder part; else, where even the
// name does not fit, "…" in the middle of the name, the tag kept whole.
QString ElidedPath(const QString& caption, const QFontMetrics& metrics, int width);

}  // namespace widgets
