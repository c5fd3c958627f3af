#include "term/Translation.h"

#include "text/TextCodec.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <cstdlib>
#include <string>
#include <string_view>

using namespace text;

namespace term {

bool InstallToolkitTranslation() {
  // Owned by the application object: gone with it, so that the next one
  // (the command line's, then the window's) gets its own.
  static QPointer<QTranslator> translator;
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
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (qstrcmp(context, "QCommandLineParser") != 0) return {};
    if (qstrcmp(source, "Displays help on commandline options.") == 0)
      return QStringLiteral("コマンドラインオプションのヘルプを表示する。");
    if (qstrcmp(source, "Displays help including Qt specific options.") == 0)
      return QStringLiteral("Qt 固有のオプションも含めたヘルプを表示する。");
    return {};
  }
};

}  // namespace

bool InstallParserTranslation() {
  const bool found = InstallToolkitTranslation();
  QCoreApplication::installTranslator(new ParserTexts(QCoreApplication::instance()));
  return found;
}

bool JapaneseMessages() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    const std::string_view locale(value);
    return locale.substr(0, 2) == "ja" && (locale.size() == 2 || locale[2] == '_' || locale[2] == '.');
  }
  return false;
}

void WriteToTerminal(std::FILE* stream, const QString& text) {
  const auto bytes =
      EncodeUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())), SystemCodePage());
  const std::string out = bytes ? *bytes : text.toStdString();
  std::fwrite(out.data(), 1, out.size(), stream);
  std::fflush(stream);
}

}  // namespace term
