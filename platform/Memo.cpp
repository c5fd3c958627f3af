#include "platform/Memo.h"

#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/LineBreaks.h"
#include "platform/MemoView.h"

#include <cstring>

namespace platform {

// The view needs the buffer, which is built after the base class.
TMemo::TMemo(QWidget* parent) : TControl(nullptr) { widget_ = new MemoView(buffer_, parent); }

// The view observes the buffer, so it goes first.
TMemo::~TMemo() { delete widget_; }

MemoView* TMemo::View() const { return static_cast<MemoView*>(widget_); }

TLoadedText TMemo::LoadFromFile(const std::string& path, const FileIdentity* expectedEntry) {
  LoadedFile file = ReadWholeFile(path, kCapacity, expectedEntry);
  std::string text = NormaliseLineBreaks(std::move(file.bytes), SystemCodePage());
  if (text.size() > kCapacity) throw Failure(MemoCapacityMessage());
  TLoadedText loaded{file.identity, false};
  if (buffer_.Size() == text.size() && buffer_.Text() == text) return loaded;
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
