#include "widgets/OpenDialog.h"
#include "base/Texts.h"
#include "files/WriteRights.h"

#include "widgets/Codec.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QShowEvent>
#include <QTreeView>
#include <QLineEdit>
#include <QMessageBox>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

using namespace files;

namespace widgets {
namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> Split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = s.find(separator, start);
    parts.push_back(s.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// A pattern as the file model's wildcard: "*.*" is every name, dotted or
// not; ASCII letters match either case (the model itself matches case
// exactly, so no other letter is folded); brackets are plain characters.
QString ModelWildcard(std::string_view pattern) {
  if (pattern == "*.*") return QStringLiteral("*");
  std::string out;
  for (const char c : pattern) {
    const char lower = static_cast<char>(c | 0x20);
    if (lower >= 'a' && lower <= 'z') {
      out += {'[', lower, static_cast<char>(lower - 0x20), ']'};
    } else if (c == '[') {
      out += "[[]";
    } else if (c == ']') {
      out += "[]]";
    } else {
      out += c;
    }
  }
  return FromUtf8(out);
}

// An error that says the process lacks the right, rather than that the
// name is missing (which the dialog's own checks report).
bool Denied(int error) { return error == EACCES || error == EPERM || error == EROFS; }

bool MayNotWrite(const std::string& path) {
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && Denied(errno);
}

QString RefusalText(WriteRefusal refusal, const QString& path) {
  const std::string why = refusal == WriteRefusal::ReadOnlyFile
                          ? NUMORIA_TEXT("Widgets", "このファイルは読み取り専用です。")
                          : NUMORIA_TEXT("Widgets", "このファイルのあるフォルダには書き込めません。");
  return path + QLatin1Char('\n') + FromUtf8(why) + FromUtf8(NUMORIA_TEXT("Widgets", "\n別のファイルを選んでください。"));
}

// Qt's file dialog with the entries shown as given but filtered by their
// own patterns, and with the options Qt's dialog does not check itself.
class OpenFileDialog : public QFileDialog {
 public:
  OpenFileDialog(QWidget* owner, std::vector<TFilterEntry> entries, TOpenOptions options)
      : QFileDialog(owner), entries_(std::move(entries)), options_(std::move(options)) {
    setObjectName(QStringLiteral("OpenDialog"));
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(options_.contains(TOpenOption::FileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setFilter(filter() | QDir::CaseSensitive);
    QStringList texts;
    for (const auto& entry : entries_) texts << FromUtf8(entry.text);
    setNameFilters(texts);
    // Qt reads patterns out of the entry's text (and splits "(*.htm, *.html)"
    // on the space); ours replace them once it has done so.
    connect(this, &QFileDialog::filterSelected, this, [this] { ApplyPatterns(); });
    // Qt greys out Open for a name that does not exist, and Enter then does
    // nothing; such a name gets its warning instead.
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->installEventFilter(this);
    // Values arrive as the folder is read.
    if (auto* model = findChild<QFileSystemModel*>())
      connect(model, &QFileSystemModel::directoryLoaded, this, [this] { WidenColumns(); });
    WidenColumns();
  }

  // 0-based, -1 when there are no entries.
  int SelectedEntry() const {
    if (const auto* combo = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) return combo->currentIndex();
    return static_cast<int>(nameFilters().indexOf(selectedNameFilter()));
  }

  void SelectEntry(int index) {
    if (entries_.empty()) return;
    if (index < 0 || index >= static_cast<int>(entries_.size())) index = 0;
    selectNameFilter(FromUtf8(entries_[static_cast<std::size_t>(index)].text));
    ApplyPatterns();
  }

  // Opens in folder with name in the name field (empty: nothing typed).
  void Preset(const QString& folder, const QString& name) {
    setDirectory(folder);
    if (!name.isEmpty()) selectFile(name);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QFileDialog::showEvent(event);
    WidenColumns();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent*>(event)) && !OpenEnabled()) {
      const QString typed = static_cast<QLineEdit*>(watched)->text();
      if (!typed.isEmpty() && RefusedAsMissing(directory().absoluteFilePath(typed))) return true;
    }
    return QFileDialog::eventFilter(watched, event);
  }

  void accept() override {
    const QStringList files = selectedFiles();
    if (files.size() == 1 && Refused(files.front())) return;
    QFileDialog::accept();
  }

 private:
  // Qt sizes the detail columns for sample values in English; translated
  // headings and values (sizes, kinds, dates) can be wider. No column is
  // narrower than its heading or the values it shows.
  void WidenColumns() {
    auto* view = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view) return;
    QHeaderView* header = view->header();
    for (int i = 0; i < header->count(); ++i) {
      const int before = header->sectionSize(i);
      view->resizeColumnToContents(i);
      const int wanted = std::max({before, header->sectionSize(i), header->sectionSizeHint(i)});
      if (header->sectionSize(i) != wanted) header->resizeSection(i, wanted);
    }
  }

  void ApplyPatterns() {
    auto* model = findChild<QFileSystemModel*>();
    const int index = SelectedEntry();
    if (!model || index < 0 || index >= static_cast<int>(entries_.size())) return;
    QStringList wildcards;
    for (const auto& pattern : entries_[static_cast<std::size_t>(index)].patterns)
      wildcards << ModelWildcard(pattern);
    model->setNameFilters(wildcards);
  }

  static bool IsEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

  bool OpenEnabled() const {
    const auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    const QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    return !open || open->isEnabled();
  }

  // A name whose folder, or which itself, does not exist, refused with a
  // warning as the options ask; the dialog stays open.
  bool RefusedAsMissing(const QString& path) {
    const QFileInfo info(path);
    if (options_.contains(TOpenOption::PathMustExist) && !info.absoluteDir().exists()) {
      QMessageBox::warning(this, windowTitle(),
                           path + FromUtf8(NUMORIA_TEXT("Widgets", "\nパスが存在しません。\nパスが正しいかどうか確認してください。")));
      return true;
    }
    if (options_.contains(TOpenOption::FileMustExist) && !info.exists()) {
      QMessageBox::warning(this, windowTitle(),
                           path + FromUtf8(NUMORIA_TEXT("Widgets", "\nファイルが見つかりません。\nファイル名が正しいかどうか確認してください。")));
      return true;
    }
    return false;
  }

  // Refuses with a warning; the dialog stays open.
  bool Refused(const QString& path) {
    if (RefusedAsMissing(path)) return true;
    if (!options_.contains(TOpenOption::NoReadOnlyReturn)) return false;
    const WriteRefusal refusal = WriteRefusalOf(EncodeFileName(path));
    if (refusal == WriteRefusal::None) return false;
    QMessageBox::warning(this, windowTitle(), RefusalText(refusal, path));
    return true;
  }

  std::vector<TFilterEntry> entries_;
  TOpenOptions options_;
};

}  // namespace

std::vector<TFilterEntry> ParseFilter(std::string_view filter) {
  std::vector<TFilterEntry> entries;
  if (filter.empty()) return entries;
  const auto parts = Split(filter, '|');
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    TFilterEntry entry{std::string(parts[i]), {}};
    for (const auto pattern : Split(parts[i + 1], ';'))
      if (!Trimmed(pattern).empty()) entry.patterns.emplace_back(Trimmed(pattern));
    entries.push_back(std::move(entry));
  }
  return entries;
}

WriteRefusal WriteRefusalOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return WriteRefusal::None;  // the dialog opens folders
    if (HasNoWriteBit(st.st_mode) || MayNotWrite(path)) return WriteRefusal::ReadOnlyFile;
  }
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return MayNotWrite(folder.empty() ? std::string(".") : folder.string()) ? WriteRefusal::ReadOnlyFolder
                                                                           : WriteRefusal::None;
}

TOpenDialog::TOpenDialog(QWidget* owner) : owner_(owner) {}

TOpenDialog::~TOpenDialog() = default;

bool TOpenDialog::Execute() {
  OpenFileDialog dialog(owner_, ParseFilter(Filter), Options);
  dialog.setWindowTitle(FromUtf8(Title.empty() ? NUMORIA_TEXT("Widgets", "開く") : Title));
  dialog.SelectEntry(FilterIndex - 1);
  // The preset path's folder comes first, then the initial folder, then the
  // current one.
  const QFileInfo preset(DecodeFileName(FileName));
  if (!FileName.empty() && preset.absoluteDir().exists())
    dialog.Preset(preset.absolutePath(), preset.absoluteFilePath());
  else
    dialog.Preset(!InitialDir.empty() && QFileInfo(DecodeFileName(InitialDir)).isDir() ? DecodeFileName(InitialDir)
                                                                                      : QDir::currentPath(),
                  FileName.empty() ? QString() : preset.fileName());

  running_ = &dialog;
  const bool confirmed = dialog.exec() == QDialog::Accepted;
  running_ = nullptr;
  const QStringList files = dialog.selectedFiles();
  if (!confirmed || files.size() != 1) return false;
  FileName = EncodeFileName(files.front());
  if (const int entry = dialog.SelectedEntry(); entry >= 0) FilterIndex = entry + 1;
  return true;
}

}  // namespace widgets
