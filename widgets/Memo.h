#pragma once
// The working buffer: the byte model (TextBuffer) with its on-screen view,
// and the operations the program relies on, load and save included.

#include "files/BufferFile.h"
#include "files/FileSave.h"
#include "files/FileStream.h"
#include "text/LineBreaks.h"
#include "text/TextBuffer.h"
#include "widgets/Controls.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace files {
class Folder;
class ReadAhead;
class SaveWitness;
}  // namespace files

namespace widgets {

class MemoView;

class TMemo : public TControl {
 public:
  static constexpr std::size_t kCapacity = text::kWorkingBufferCapacity;

  // The view goes to parent as a child widget; capacity is for tests.
  explicit TMemo(QWidget* parent, std::size_t capacity = kCapacity);
  // Deletes the view unless its parent already has.
  ~TMemo() override;
  TMemo(const TMemo&) = delete;
  TMemo& operator=(const TMemo&) = delete;

  text::TextBuffer& Buffer() { return buffer_; }
  // Null once the view's parent has deleted it.
  MemoView* View() const;

  void Clear() { buffer_.Clear(); }
  // Reads the file `name` of folder (checked against expectedEntry when
  // given), normalises its line breaks to CR LF and makes it the text, up
  // to its first NUL. displayPath: the path for messages. With a
  // read-ahead and an entry, takes what it read of the file, if anything.
  files::FileAsLoaded LoadFromFile(const files::Folder& folder, const std::string& name, const std::string& displayPath,
                            const files::FileIdentity* expectedEntry, files::ReadAhead* ahead = nullptr);
  // The same for a path text (the side documents).
  // reading: how its bytes are taken (by default in the system's code page).
  files::FileAsLoaded LoadFromFile(const std::string& path, const files::FileIdentity* expectedEntry = nullptr,
                            text::TextReading reading = text::SystemReading(text::SystemCodePage()));
  // Writes the whole text to the file, safely, with the line breaks the
  // load found; refuses when the file changed on disk since it was loaded
  // or held a NUL byte. Returns the saved file's identity.
  files::FileIdentity SaveToFile(const files::Folder& folder, const std::string& name, const std::string& displayPath,
                          const files::FileAsLoaded& loaded, files::SaveWitness* witness = nullptr);
  // The same for a path text, written with CR LF; with `loaded`, refuses
  // when the file changed on disk since.
  files::FileIdentity SaveToFile(const std::string& path, const files::FileIdentity* loaded = nullptr);

  std::string_view Text() { return buffer_.Text(); }
  std::size_t Find(std::string_view needle, std::size_t from) { return buffer_.Find(needle, from); }
  void SetCaret(std::size_t pos) { buffer_.SetCaret(pos); }
  void SetSelLength(std::size_t length) { buffer_.SetSelLength(length); }
  std::size_t SelStart() const { return buffer_.SelStart(); }
  std::size_t SelLength() const { return buffer_.SelLength(); }
  // Past the capacity: throws Failure with the capacity message, changes nothing.
  void ReplaceSelection(std::string_view text) { buffer_.ReplaceSelection(text); }
  bool Modified() const { return buffer_.Modified(); }
  void SetModified(bool on) { buffer_.SetModified(on); }
  void AppendLine(std::string_view line) { buffer_.AppendLine(line); }
  void Show() { SetVisible(true); }

 private:
  struct ViewHandle;

  // Shared with the view, which keeps it alive as long as it needs it.
  std::shared_ptr<text::TextBuffer> bufferOwner_;
  text::TextBuffer& buffer_;
  std::unique_ptr<ViewHandle> view_;
};

}  // namespace widgets
