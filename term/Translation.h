#pragma once
// Qt's own texts (file dialog, message box buttons, context menus, the
// command line's help and errors) in Japanese.

#include <cstdio>

class QString;

namespace term {

// Loads Qt's Japanese translation (qtbase_ja) into the application object
// of the moment, for as long as that object lives; true when it was found.
// Loading it twice into one object loads it once.
bool InstallToolkitTranslation();

// The same, and the texts of the command-line parser that it lacks.
bool InstallParserTranslation();

// Whether the locale's language for messages is Japanese: the first
// non-empty of LC_ALL, LC_MESSAGES and LANG names "ja".
bool JapaneseMessages();

// Writes text to a terminal's stream in the code page in force (UTF-8
// where the code page cannot hold it).
void WriteToTerminal(std::FILE* stream, const QString& text);

}  // namespace term
