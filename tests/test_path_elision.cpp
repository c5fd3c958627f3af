// A caption that names a file, fitted to a width: the folder gives way
// first, in its middle; the name and the encoding tag stay whole.

#include "ui/Layout.h"
#include "widgets/Fonts.h"
#include "widgets/PathElision.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

using widgets::ElidedPath;

namespace {

const QString kTag = QStringLiteral("　［Shift_JIS］");
const QString kFolder = QStringLiteral("/home/someone/projects/a-folder-with-a-long-name/and-below-it/");
const QString kName = QStringLiteral("見本のファイル.txt");

// Measures in the font the layout gives the caption's control, so the widths below come from the
// same face and size.
QFontMetrics TargetMetrics() {
  const auto& font = layout::Font(layout::Control("Target").font);
  return QFontMetrics(widgets::MakeFont(font.face, font.heightPx));
}

TEST(PathElision, FolderGivesWayFirstThenTheName) {
  const QFontMetrics m = TargetMetrics();
  const QString whole = kFolder + kName + kTag;
  // The room that name and tag need with no folder at all. The cases add to it or stay below it,
  // and since every width but one is measured, they do not depend on the font installed.
  const int nameAndTag = m.horizontalAdvance(kName + kTag);
  struct Case {
    const char* what;
    QString caption;
    int width;
    QString expected;  // empty: checked by the parts below
  } cases[] = {
      {"fits", whole, m.horizontalAdvance(whole), whole},
      {"no slash, fits", QStringLiteral("置換えが終了しました。"), 1000, QStringLiteral("置換えが終了しました。")},
      {"folder elided", whole, nameAndTag + m.horizontalAdvance(QStringLiteral("/home/some…/and-below-it/")), {}},
      {"only the folder's ellipsis left", whole, nameAndTag + m.horizontalAdvance(QStringLiteral("…/")) + 1, {}},
      {"name elided, tag kept", whole, m.horizontalAdvance(QStringLiteral("見本…txt")) + m.horizontalAdvance(kTag), {}},
      {"no tag, folder elided", kFolder + kName, m.horizontalAdvance(kName) + 120, {}},
  };
  for (const auto& c : cases) {
    const QString drawn = ElidedPath(c.caption, m, c.width);
    EXPECT_LE(m.horizontalAdvance(drawn), c.width) << c.what << ": " << drawn.toStdString();
    if (!c.expected.isEmpty()) {
      EXPECT_EQ(drawn, c.expected) << c.what;
      continue;
    }
    EXPECT_TRUE(drawn.contains(u'…')) << c.what << ": " << drawn.toStdString();
    // One case has no tag, so the tag is expected only where the caption ended with it.
    const bool tagged = c.caption.endsWith(kTag);
    if (tagged) {
      EXPECT_TRUE(drawn.endsWith(kTag)) << c.what << ": " << drawn.toStdString();
    }
    // Decides which part had to give way. With room to spare, the name has to follow a slash, so
    // something of the folder is left, if only "…/".
    const bool nameFits = m.horizontalAdvance(kName + (tagged ? kTag : QString())) < c.width;
    if (nameFits) {
      EXPECT_TRUE(drawn.endsWith("/" + kName + (tagged ? kTag : QString()))) << c.what << ": " << drawn.toStdString();
    } else {
      // Too narrow for the name: the folder is gone down to its last slash, and the name keeps its
      // first character and is cut further on.
      EXPECT_TRUE(drawn.startsWith(QStringLiteral("見"))) << c.what << ": " << drawn.toStdString();
      EXPECT_FALSE(drawn.contains(u'/')) << c.what << ": " << drawn.toStdString();
    }
  }
}

}  // namespace
