#include "widgets/Memo.h"

#include "text/CodePage.h"
#include "base/Failure.h"
#include "files/FileText.h"
#include "widgets/MemoView.h"
#include "files/ReadAhead.h"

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

namespace {

// A file that holds a NUL is only partly in the buffer.
void RefusePartialText(const TLoadedText& loaded, const std::string& displayPath) {
  if (loaded.heldNul) throw Failure(CannotCreateMessage(displayPath), Cause{"holds a NUL byte", 0});
}

// Makes the loaded text the buffer's, as a load does.
TLoadedText TakeLoaded(TextBuffer& buffer, FileText file, const FileIdentity& identity) {
  std::string& text = file.text;
  if (text.size() > TMemo::kCapacity) throw Failure(MemoCapacityMessage(), Cause{"line breaks made it too large", 0});
  TLoadedText loaded{identity, false, file.lineBreaks, file.size, file.checksum};
  if (buffer.Size() == text.size() && buffer.Text() == text) {
    buffer.ClearUndo();  // a load never leaves an undo into another text
    return loaded;
  }
  if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
    loaded.heldNul = true;
    text.resize(static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
  }
  buffer.SetText(std::move(text));
  return loaded;
}

TLoadedText TakeLoaded(TextBuffer& buffer, LoadedFile file) {
  return TakeLoaded(buffer, MakeFileText(std::move(file.bytes), SystemCodePage()), file.identity);
}

}  // namespace

TLoadedText TMemo::LoadFromFile(const Folder& folder, const std::string& name, const std::string& displayPath,
                                const FileIdentity* expectedEntry, ReadAhead* ahead) {
  if (ahead && expectedEntry) {
    if (std::optional<EarlyRead> early = ahead->Take(folder, name)) {
      LoadedText loaded = ReadWholeFile(folder, name, displayPath, kCapacity, *expectedEntry, std::move(*early));
      return TakeLoaded(buffer_, std::move(loaded.text), loaded.identity);
    }
  }
  return TakeLoaded(buffer_, ReadWholeFile(folder, name, displayPath, kCapacity, expectedEntry));
}

TLoadedText TMemo::LoadFromFile(const std::string& path, const FileIdentity* expectedEntry) {
  return TakeLoaded(buffer_, ReadWholeFile(path, kCapacity, expectedEntry));
}

FileIdentity TMemo::SaveToFile(const Folder& folder, const std::string& name, const std::string& displayPath,
                               const TLoadedText& loaded, SaveWitness* witness) {
  RefusePartialText(loaded, displayPath);
  return SaveFileSafely(folder, name, displayPath, buffer_.Front(), buffer_.Back(), loaded.identity,
                        loaded.lineBreaks, witness);
}

FileIdentity TMemo::SaveToFile(const std::string& path, const FileIdentity* loaded) {
  return SaveFileSafely(path, buffer_.Front(), buffer_.Back(), loaded);
}

}  // namespace platform
