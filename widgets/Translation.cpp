/*
 * Adds Qt's Japanese texts to the application and remembers success in a static pointer.
 */
#include "widgets/Translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

bool InstallToolkitTranslation() {
  static QTranslator* translator = nullptr;
  if (translator) return true;
  auto* loaded = new QTranslator(QCoreApplication::instance());
  if (!loaded->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete loaded;
    return false;
  }
  QCoreApplication::installTranslator(loaded);
  // Set only after a successful load, so a failed one is tried again next call.
  translator = loaded;
  return true;
}

}  // namespace platform
