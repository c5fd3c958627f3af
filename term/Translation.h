#pragma once
// The language of the program's texts, and the translations that show
// them: Qt's own texts (file dialog, message box buttons, context menus,
// the command line's help and errors) in Japanese, or every text of the
// program in English.

#include <cstdio>

class QString;

namespace term {

enum class Language { Japanese, English };

// The language of the texts, for both front ends: Japanese under a
// Japanese locale and under C/POSIX (or none), English under any other.
// The locale for messages is the first non-empty of LC_ALL, LC_MESSAGES
// and LANG; outside C, LANGUAGE's list goes first, as Qt reads it.
Language ChosenLanguage();

// Loads the texts of language into the application object of the moment
// and hands the core its translation: English, or Qt's own Japanese. A
// second call with the other language takes the first one's back.
void InstallTranslations(Language language);

// Takes back every translation loaded here: the texts are the source
// texts again, and Qt's own are its English ones.
void RemoveTranslations();

// Whether Qt's Japanese translation is loaded.
bool HasToolkitTranslation();

// Loads Qt's Japanese translation (qtbase_ja) into the application object
// of the moment, for as long as that object lives; true when it was found.
// Loading it twice into one object loads it once.
bool InstallToolkitTranslation();

// The same, and the texts of the command-line parser that it lacks.
bool InstallParserTranslation();

// Whether the command line's own texts (its help, its usage errors) are
// Japanese: in the chosen language, except under C/POSIX, where a command
// line speaks English.
bool JapaneseMessages();

// A text of the command line (its help, its usage errors), marked with
// NUMORIA_MARK in context: the Japanese where JapaneseMessages() says so,
// else its English (under C too, where the run's reports stay Japanese).
QString CommandLineText(const char* context, const char* japanese);

// The translations for a terminal's command: English where it is the
// chosen language; under a Japanese locale Qt's own Japanese with the
// parser's texts; under C/POSIX none (the run's reports stay Japanese,
// the command line's texts English).
void InstallCommandLineTranslations();

// Writes text to a terminal's stream in the code page in force (UTF-8
// where the code page cannot hold it).
void WriteToTerminal(std::FILE* stream, const QString& text);

}  // namespace term
