#pragma once
// The open-file dialog: modal, one file, Explorer-like (Qt's own widget
// dialog, so it behaves the same on every desktop and offscreen). Each
// opening builds a fresh dialog from the settings below, which live as long
// as the object: the next opening presets the chosen path and the filter
// entry selected last. Texts and paths are UTF-8 bytes.

#include "widgets/Application.h"

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class QFileDialog;
class QWidget;

namespace widgets {

enum class TOpenOption {
  HideReadOnly,      // no "open read-only" check box (Qt's dialog has none)
  PathMustExist,     // a typed name whose folder does not exist is refused
  FileMustExist,     // only an existing file can be chosen
  NoReadOnlyReturn,  // a file that may not be written, or one in a folder
                     // that may not be written, is refused
};
using TOpenOptions = std::set<TOpenOption>;

// One entry of a filter: the text shown and the patterns it stands for.
struct TFilterEntry {
  std::string text;
  std::vector<std::string> patterns;
  bool operator==(const TFilterEntry&) const = default;
};

// "text|patterns|text|patterns", patterns separated by ";". A text left
// without patterns at the end is dropped.
std::vector<TFilterEntry> ParseFilter(std::string_view filter);

// Why a chosen file is refused under NoReadOnlyReturn.
enum class WriteRefusal { None, ReadOnlyFile, ReadOnlyFolder };

// "Read-only" is a mode with no write bit at all (refused even for root),
// or a file or folder that this process may not write.
WriteRefusal WriteRefusalOf(const std::string& path);

class TOpenDialog : public TObject {
 public:
  // The dialog is modal over owner.
  explicit TOpenDialog(QWidget* owner);
  ~TOpenDialog() override;

  std::string Title;
  std::string Filter;
  int FilterIndex = 1;    // 1-based entry of Filter
  std::string FileName;   // the last chosen path; preset on the next opening
  std::string InitialDir;
  TOpenOptions Options;

  // Runs the dialog modally. True on a confirmed choice: FileName and
  // FilterIndex then hold the chosen path and the entry selected at that
  // moment. On a cancellation (or any failure) nothing changes.
  bool Execute();

  // The Qt dialog while Execute runs it (objectName "OpenDialog"), else
  // nullptr.
  QFileDialog* Running() const { return running_; }

 private:
  QWidget* owner_;
  QFileDialog* running_ = nullptr;
};

}  // namespace widgets
