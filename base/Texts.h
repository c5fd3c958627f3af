#pragma once
// The user-visible texts of the core. Each is written in the source as its
// Japanese text, marked for Qt's lupdate (the build passes these macros to
// it as aliases of QT_TRANSLATE_NOOP), and translated through the
// translation that a front end hands in; with none handed in, the
// Japanese text itself is the text.

#include <initializer_list>
#include <string>
#include <string_view>

// A text to show: the translation of source, as a std::string (UTF-8).
#define NUMORIA_TEXT(context, source) ::base::Text(context, source)
// A text marked for translation but kept as written (a table's entry); it
// is translated where it is shown, with base::Text and the same context.
#define NUMORIA_MARK(context, source) source

namespace base {

// A front end's translation: the text of (context, source) in its
// language, UTF-8. It may be called from any thread.
using Translation = std::string (*)(const char* context, const char* source);

// Hands in the translation into language (a code such as "en"); nullptr
// takes it back (the source texts).
void SetTranslation(Translation translation, const char* language = "");

// The language handed in with the translation; "" for the source texts.
std::string TranslationLanguage();

// source translated by the translation handed in, or source itself.
std::string Text(const char* context, const char* source);

// Fills %1, %2, … in text with arguments, in one pass, so that an argument
// holding "%2" stays as it is.
std::string Arguments(const std::string& text, std::initializer_list<std::string_view> arguments);

}  // namespace base
