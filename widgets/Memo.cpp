/*
 * Joins a text buffer to its on-screen view and hands loading and saving to the file functions,
 * which work on that same buffer. The buffer is made first and shared with the view, so it lasts
 * as long as either of them holds it.
 */
#include "widgets/Memo.h"
#include "files/FileSave.h"

#include "widgets/MemoView.h"

#include <QPointer>

using namespace text;
using namespace files;


namespace widgets {

// The view's parent owns it too: whoever goes first, the other must know.
struct TMemo::ViewHandle {
  QPointer<MemoView> view;
};

// buffer_ refers to what bufferOwner_ holds, so bufferOwner_ must stay declared in front of it.
// The base starts without a widget because the view needs the buffer first.
TMemo::TMemo(QWidget* parent, std::size_t capacity)
    : TControl(nullptr),
      bufferOwner_(std::make_shared<TextBuffer>(SystemCodePage(), capacity)),
      buffer_(*bufferOwner_),
      view_(std::make_unique<ViewHandle>()) {
  view_->view = new MemoView(bufferOwner_, parent);
  widget_ = view_->view;
}

// The QPointer is null once the parent has deleted the view, and deleting null does nothing.
TMemo::~TMemo() { delete view_->view.data(); }

MemoView* TMemo::View() const { return view_->view.data(); }

FileAsLoaded TMemo::LoadFromFile(const Folder& folder, const std::string& name, const std::string& displayPath,
                                 const FileIdentity* expectedEntry, ReadAhead* ahead) {
  return LoadIntoBuffer(buffer_, folder, name, displayPath, expectedEntry, ahead, SystemReading(SystemCodePage()));
}

FileAsLoaded TMemo::LoadFromFile(const std::string& path, const FileIdentity* expectedEntry, TextReading reading) {
  return LoadIntoBuffer(buffer_, path, expectedEntry, reading);
}

FileIdentity TMemo::SaveToFile(const Folder& folder, const std::string& name, const std::string& displayPath,
                               const FileAsLoaded& loaded, SaveWitness* witness) {
  return SaveBuffer(buffer_, folder, name, displayPath, loaded, witness);
}

FileIdentity TMemo::SaveToFile(const std::string& path, const FileIdentity* loaded) {
  return SaveBuffer(buffer_, path, loaded);
}

}  // namespace widgets
