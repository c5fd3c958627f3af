/*
 * Works out the message language from the environment and loads the translators that go with it.
 * InstallTranslations removes the other language's tracked translator before it loads its own,
 * then gives the core either CoreText or no function at all. Translators are children of the
 * current application object, so that object must exist before they are installed. CommandLineText
 * stands apart, with an English translator of its own.
 */
#include "term/Translation.h"

#include "text/TextCodec.h"

#include "base/Texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <cstdlib>
#include <string>
#include <string_view>

using namespace text;

namespace term {

namespace {

// Owned by the application object: gone with it, so that the next one
// (the command line's, then the window's) gets its own.
QPointer<QTranslator> toolkitJapanese;
QPointer<QTranslator> programEnglish;

// Deleting the translator also clears the QPointer, so a later install finds it null and loads
// afresh. It is null too once the application object has deleted its children.
void Remove(QPointer<QTranslator>& translator) {
  if (!translator) return;
  QCoreApplication::removeTranslator(translator);
  delete translator;
}

// The core's translation: the application object's, whatever the thread.
std::string CoreText(const char* context, const char* source) {
  return QCoreApplication::translate(context, source).toStdString();
}

// The locale for messages; empty for none.
std::string_view MessagesLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset: LC_ALL="" with LANG=ja_JP.UTF-8 yields ja_JP.UTF-8. The
    // view points into the environment, so it must not be kept across a change to it.
    if (value && *value) return value;
  }
  return {};
}

bool IsCLocale(std::string_view locale) {
  return locale.empty() || locale == "C" || locale == "POSIX" || locale.substr(0, 2) == "C.";
}

}  // namespace

Language ChosenLanguage() {
  // Decided before Qt is asked, so LANGUAGE's list has no say under C.
  if (IsCLocale(MessagesLocale())) return Language::Japanese;
  const QStringList languages = QLocale::system().uiLanguages();
  // Only the first entry counts: ja-JP before en-US gives Japanese, the reverse gives English, and
  // so does an empty list.
  const bool japanese = !languages.isEmpty() && QLocale(languages.first()).language() == QLocale::Japanese;
  return japanese ? Language::Japanese : Language::English;
}

void InstallTranslations(Language language) {
  if (language == Language::Japanese) {
    Remove(programEnglish);
    base::SetTranslation(nullptr);
    InstallToolkitTranslation();
    return;
  }
  Remove(toolkitJapanese);
  if (!programEnglish) {
    auto* loaded = new QTranslator(QCoreApplication::instance());
    // On failure programEnglish stays null, so the next call tries again. CoreText is set below
    // all the same, and returns the source text when no translator has a match.
    if (loaded->load(QStringLiteral(":/i18n/numoria_en.qm"))) {
      QCoreApplication::installTranslator(loaded);
      programEnglish = loaded;
    } else {
      delete loaded;
    }
  }
  base::SetTranslation(&CoreText, "en");
}

void RemoveTranslations() {
  Remove(programEnglish);
  Remove(toolkitJapanese);
  base::SetTranslation(nullptr);
}

bool HasToolkitTranslation() { return !toolkitJapanese.isNull(); }

bool InstallToolkitTranslation() {
  QPointer<QTranslator>& translator = toolkitJapanese;
  if (translator) return true;
  auto* loaded = new QTranslator(QCoreApplication::instance());
  if (!loaded->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete loaded;
    return false;
  }
  QCoreApplication::installTranslator(loaded);
  translator = loaded;
  return true;
}

namespace {

// The command-line parser's texts that Qt's own Japanese translation lacks.
class ParserTexts : public QTranslator {
 public:
  using QTranslator::QTranslator;
  // No file is loaded into this translator, so the base class would call it empty although
  // translate has texts to give.
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (qstrcmp(context, "QCommandLineParser") != 0) return {};
    if (qstrcmp(source, "Displays help on commandline options.") == 0)
      return QStringLiteral("コマンドラインオプションのヘルプを表示する。");
    if (qstrcmp(source, "Displays help including Qt specific options.") == 0)
      return QStringLiteral("Qt 固有のオプションも含めたヘルプを表示する。");
    // A null string tells Qt to go on to the next translator.
    return {};
  }
};

}  // namespace

bool InstallParserTranslation() {
  const bool found = InstallToolkitTranslation();
  // Qt asks the translator installed last first, so these texts come before qtbase_ja, which still
  // answers for everything else.
  QCoreApplication::installTranslator(new ParserTexts(QCoreApplication::instance()));
  return found;
}

bool JapaneseMessages() { return !IsCLocale(MessagesLocale()) && ChosenLanguage() == Language::Japanese; }

QString CommandLineText(const char* context, const char* japanese) {
  if (JapaneseMessages()) return QString::fromUtf8(japanese);
  // Read apart from the application's translators, which under C hold none.
  static QTranslator english;
  // Tried once per process, at the first text needed in English. If it fails, this and later calls
  // fall back to the Japanese.
  static const bool loaded = english.load(QStringLiteral(":/i18n/numoria_en.qm"));
  const QString text = loaded ? english.translate(context, japanese) : QString();
  return text.isEmpty() ? QString::fromUtf8(japanese) : text;
}

void InstallCommandLineTranslations() {
  if (ChosenLanguage() == Language::English)
    InstallTranslations(Language::English);
  else if (JapaneseMessages())
    InstallParserTranslation();
}

void WriteToTerminal(std::FILE* stream, const QString& text) {
  const auto bytes =
      EncodeUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())), SystemCodePage());
  const std::string out = bytes ? *bytes : text.toStdString();
  std::fwrite(out.data(), 1, out.size(), stream);
  std::fflush(stream);
}

}  // namespace term
