#pragma once
// Qt's own texts (file dialog, message box buttons, context menus) in
// Japanese, whatever the locale's language.

namespace platform {

// Loads Qt's Japanese translation (qtbase_ja) into the application; true
// when it was found. Loading it twice loads it once.
bool InstallToolkitTranslation();

}  // namespace platform
