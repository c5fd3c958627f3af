/*
 * Ties a text buffer to its view and moves whole files in and out. Loading reads, normalises and
 * checks the text before replacing the buffer's, so a failure leaves the old text standing. Saving
 * passes the buffer's two runs on without joining them.
 */
#include "platform/Memo.h"

#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/LineBreaks.h"
#include "platform/MemoView.h"

#include <QPointer>

#include <cstring>

namespace platform {

// The view's parent owns it too: whoever goes first, the other must know.
struct TMemo::ViewHandle {
  QPointer<MemoView> view;
};

TMemo::TMemo(QWidget* parent, std::size_t capacity)
    : TControl(nullptr),
      bufferOwner_(std::make_shared<TextBuffer>(capacity)),
      buffer_(*bufferOwner_),
      view_(std::make_unique<ViewHandle>()) {
  view_->view = new MemoView(bufferOwner_, parent);
  widget_ = view_->view;
}

TMemo::~TMemo() { delete view_->view.data(); }

MemoView* TMemo::View() const { return view_->view.data(); }

TLoadedText TMemo::LoadFromFile(const std::string& path, const FileIdentity* expectedEntry) {
  LoadedFile file = ReadWholeFile(path, kCapacity, expectedEntry);
  std::string text = NormaliseLineBreaks(std::move(file.bytes), SystemCodePage());
  // ReadWholeFile checked the raw bytes, but each lone CR or LF has since grown by one byte.
  if (text.size() > kCapacity) throw Failure(MemoCapacityMessage());
  TLoadedText loaded{file.identity, false};
  if (buffer_.Size() == text.size() && buffer_.Text() == text) return loaded;
  // The text ends at its first NUL: ab, NUL, cd is kept as ab.
  if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
    loaded.heldNul = true;
    text.resize(static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
  }
  buffer_.SetText(std::move(text));
  return loaded;
}

FileIdentity TMemo::SaveToFile(const std::string& path, const FileIdentity* loaded) {
  return SaveFileSafely(path, buffer_.Front(), buffer_.Back(), loaded);
}

}  // namespace platform
