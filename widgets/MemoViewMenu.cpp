// The view's context menu: the entries of the platform's multi-line edit
// control, enabled as that control enables them.

#include "widgets/MemoView.h"

#include "base/Texts.h"
#include "widgets/Codec.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>

#include <functional>

namespace widgets {
namespace {

// Passing `context` to connect ties the handler to that object's lifetime: once it is destroyed,
// `act` can no longer run on it.
void AddEntry(QMenu& menu, const std::string& utf8, bool enabled, QObject* context, std::function<void()> act) {
  QAction* action = menu.addAction(FromUtf8(utf8));
  action->setEnabled(enabled);
  QObject::connect(action, &QAction::triggered, context, std::move(act));
}

// The clipboard can return a null pointer for its data, which counts as no text.
bool ClipboardHoldsText() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data && data->hasText();
}

}  // namespace

void MemoView::contextMenuEvent(QContextMenuEvent* event) {
  const std::size_t selStart = buffer_.SelStart(), selLength = buffer_.SelLength();
  const bool selected = selLength > 0;
  // In an empty buffer 0 == 0 holds, so "select all" is disabled there too; with 10 bytes,
  // selecting 0 to 10 disables it and 0 to 9 does not.
  const bool wholeSelected = selStart == 0 && selLength == buffer_.Size();
  QMenu menu(this);
  AddEntry(menu, NUMORIA_TEXT("Widgets", "元に戻す(&U)"), buffer_.CanUndo(), this, [this] { Undo(); });
  menu.addSeparator();
  AddEntry(menu, NUMORIA_TEXT("Widgets", "切り取り(&T)"), selected, this, [this] { Cut(); });
  AddEntry(menu, NUMORIA_TEXT("Widgets", "コピー(&C)"), selected, this, [this] { CopySelection(); });
  AddEntry(menu, NUMORIA_TEXT("Widgets", "貼り付け(&P)"), ClipboardHoldsText(), this, [this] { Paste(); });
  AddEntry(menu, NUMORIA_TEXT("Widgets", "削除(&D)"), selected, this, [this] { ReplaceSelectionBy({}); });
  menu.addSeparator();
  // The size is read again when the entry is chosen, since the one compared above dates from
  // before the menu opened.
  AddEntry(menu, NUMORIA_TEXT("Widgets", "すべて選択(&A)"), !wholeSelected, this, [this] {
    buffer_.Select(0, buffer_.Size());
    viewport()->update();
  });
  // Blocks in a nested event loop until the menu closes, so the menu can live on the stack; the
  // enabled states stay as computed above.
  menu.exec(event->globalPos());
  event->accept();
}

}  // namespace widgets
