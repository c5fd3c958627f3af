#include "widgets/PathElision.h"

namespace widgets {
namespace {

// The encoding tag that the run writes behind a path, with the space
// before it; empty where there is none. In Japanese it is full-width
// ("　［Shift_JIS］"), in English ASCII (" [Shift_JIS]").
QString TagOf(const QString& caption) {
  const bool fullWidth = caption.endsWith(QChar(u'］'));
  if (!fullWidth && !caption.endsWith(QLatin1Char(']'))) return {};
  const qsizetype open = caption.lastIndexOf(fullWidth ? QStringLiteral("　［") : QStringLiteral(" ["));
  return open < 0 ? QString() : caption.mid(open);
}

}  // namespace

QString ElidedPath(const QString& caption, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(caption) <= width) return caption;
  const QString tag = TagOf(caption);
  const QString path = caption.left(caption.size() - tag.size());
  const qsizetype slash = path.lastIndexOf(u'/');
  const QString folder = path.left(slash + 1), name = path.mid(slash + 1);
  const int nameWidth = metrics.horizontalAdvance(name + tag);
  const QString ellipsis(QChar(u'…'));
  // The folder keeps at least its ellipsis and its final "/".
  if (!folder.isEmpty() && nameWidth + metrics.horizontalAdvance(ellipsis + u'/') <= width) {
    const int room = width - nameWidth - metrics.horizontalAdvance(u'/');
    return metrics.elidedText(folder.chopped(1), Qt::ElideMiddle, room) + u'/' + name + tag;
  }
  const int tagWidth = metrics.horizontalAdvance(tag);
  return metrics.elidedText(name, Qt::ElideMiddle, std::max(0, width - tagWidth)) + tag;
}

}  // namespace widgets
