/*
 * Moves text between files and a TextBuffer. The load functions differ in where the bytes come
 * from (a plain read, a read made ahead, or bytes the caller already has), but all end in the
 * first TakeLoaded, which checks the size, fills the buffer and returns a FileAsLoaded. The caller
 * keeps that record and gives it back to the folder form of SaveBuffer, which takes from it the
 * encoding, line breaks, identity and open file needed to write the text back in the file's own
 * form.
 */
#include "files/BufferFile.h"

#include <cstring>
#include <optional>

#include "base/Failure.h"
#include "files/FileSave.h"
#include "files/FileStream.h"
#include "files/PreparedText.h"
#include "files/ReadAhead.h"
#include "text/CodePage.h"
#include "text/TextBuffer.h"

using namespace base;
using namespace text;

namespace files {

namespace {

// A file that holds a NUL is only partly in the buffer.
void RefusePartialText(const FileAsLoaded& loaded, const std::string& displayPath) {
  // Saving would replace the whole file by the part before its first NUL, so this throws before
  // anything is written.
  if (loaded.heldNul) throw Failure(FailureKind::CannotCreate, CannotCreateMessage(displayPath), Cause{"holds a NUL byte", 0});
}

// Makes the loaded text the buffer's, as a load does.
FileAsLoaded TakeLoaded(TextBuffer& buffer, PreparedText file, const FileIdentity& identity, FileDescriptor opened,
                        const std::string& displayPath) {
  std::string& text = file.text;
  // The readers limit the file's size, but preparing the text can lengthen it, so the limit is
  // checked again here. The buffer is still untouched at this point and keeps its old text on
  // failure; a text of exactly the capacity passes.
  if (text.size() > kWorkingBufferCapacity)
    throw Failure(FailureKind::OverCapacity, MemoCapacityMessage(), Cause{"line breaks made it too large", 0, displayPath});
  FileAsLoaded loaded{identity, false, file.lineBreaks, file.size, file.checksum, file.encoding, std::move(opened)};
  const CodePage cp = BufferCodePage(file.encoding);
  // Size and code page are compared first, so the full text is compared only when both agree. An
  // equal text stays in place without a SetText.
  if (buffer.Size() == text.size() && buffer.TextCodePage() == cp && buffer.Text() == text) {
    buffer.ClearUndo();  // a load never leaves an undo into another text
    return loaded;
  }
  // Only the part before the first NUL goes into the buffer: five bytes "ab", NUL, "cd" become
  // "ab". The flag set here is what makes a later SaveBuffer refuse.
  if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
    loaded.heldNul = true;
    text.resize(static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
  }
  buffer.SetText(std::move(text), cp);
  return loaded;
}

FileAsLoaded TakeLoaded(TextBuffer& buffer, FileBytes file, TextReading reading, const std::string& displayPath) {
  return TakeLoaded(buffer, PrepareText(std::move(file.bytes), reading), file.identity, std::move(file.file),
                    displayPath);
}

// The file's bytes for a text that a byte-order mark begins: the mark,
// then the text, in UTF-16 in the file's byte order where it is UTF-16.
std::string MarkedBytes(const TextBuffer& buffer, const FileAsLoaded& loaded) {
  return std::string(ByteOrderMark(loaded.encoding)) +
         SavedBytesOf(buffer.Front(), loaded.encoding, loaded.lineBreaks, buffer.Back());
}

}  // namespace

// The result never includes the byte-order mark; MarkedBytes puts that in front.
std::string SavedBytesOf(std::string_view text, FileEncoding encoding, LineBreakStyle lineBreaks,
                         std::string_view back) {
  // With a mark the save writes what is in UTF-8 its text; without one,
  // the text in the code page the buffer holds it in.
  const CodePage cp = ByteOrderMark(encoding).empty() ? BufferCodePage(encoding) : CodePage::Utf8;
  std::string bytes;
  bytes.reserve(text.size() + back.size());
  ForEachSavedPiece(text, back, lineBreaks, cp, [&](std::string_view piece) { bytes += piece; });
  // Line breaks are settled while the text is still in bytes of cp; the conversion to UTF-16 comes
  // last, over front and back joined.
  return IsTranscoded(encoding) ? Utf8ToUtf16(bytes, encoding) : bytes;
}

FileAsLoaded LoadIntoBuffer(TextBuffer& buffer, const Folder& folder, const std::string& name,
                            const std::string& displayPath, const FileIdentity* expectedEntry, ReadAhead* ahead,
                            TextReading reading) {
  // A read made ahead is used only if there is also an expected entry to hold it against;
  // otherwise the file is read here.
  if (ahead && expectedEntry)
    return LoadIntoBuffer(buffer, folder, name, displayPath, *expectedEntry, ahead->Collect(folder, name), reading);
  return TakeLoaded(buffer, ReadWholeFile(folder, name, displayPath, kWorkingBufferCapacity, expectedEntry), reading,
                    displayPath);
}

FileAsLoaded LoadIntoBuffer(TextBuffer& buffer, const Folder& folder, const std::string& name,
                            const std::string& displayPath, const FileIdentity& expectedEntry,
                            std::optional<EarlyRead> early, TextReading reading) {
  // Passed over unread as text: read anew.
  if (early && early->passedOver) early.reset();
  if (!early)
    return TakeLoaded(buffer, ReadWholeFile(folder, name, displayPath, kWorkingBufferCapacity, &expectedEntry), reading,
                      displayPath);
  // The early read comes back already prepared, so this goes straight to the first TakeLoaded and
  // skips PrepareText.
  PreparedFile loaded =
      ReadWholeFile(folder, name, displayPath, kWorkingBufferCapacity, expectedEntry, std::move(*early), reading);
  return TakeLoaded(buffer, std::move(loaded.text), loaded.identity, std::move(loaded.file), displayPath);
}

FileAsLoaded LoadIntoBuffer(TextBuffer& buffer, FileBytes file, TextReading reading, const std::string& displayPath) {
  return TakeLoaded(buffer, std::move(file), reading, displayPath);
}

FileAsLoaded LoadIntoBuffer(TextBuffer& buffer, const std::string& path, const FileIdentity* expectedEntry,
                            TextReading reading) {
  return TakeLoaded(buffer, ReadWholeFile(path, kWorkingBufferCapacity, expectedEntry), reading, path);
}

FileIdentity SaveBuffer(const TextBuffer& buffer, const Folder& folder, const std::string& name,
                        const std::string& displayPath, const FileAsLoaded& loaded, SaveWitness* witness,
                        const SaveSeams* seams) {
  RefusePartialText(loaded, displayPath);
  // MarkedBytes has already applied the file's line breaks and encoding, so the save is given CrLf
  // and the buffer's home code page, not the loaded values, which would treat the bytes a second
  // time.
  if (!ByteOrderMark(loaded.encoding).empty())
    return SaveFileSafely(folder, name, displayPath, MarkedBytes(buffer, loaded), {}, loaded.identity,
                          LineBreakStyle::CrLf, buffer.HomeCodePage(), witness, loaded.file.get(), seams);
  // Without a mark, front and back go out as they lie, and the save itself applies the loaded line
  // breaks.
  return SaveFileSafely(folder, name, displayPath, buffer.Front(), buffer.Back(), loaded.identity,
                        loaded.lineBreaks, BufferCodePage(loaded.encoding), witness, loaded.file.get(), seams);
}

// With just an identity to go by, this form knows nothing of a held NUL, a mark or a line-break
// style; a file loaded with any of these belongs to the form above.
FileIdentity SaveBuffer(const TextBuffer& buffer, const std::string& path, const FileIdentity* loaded) {
  return SaveFileSafely(path, buffer.Front(), buffer.Back(), loaded);
}

}  // namespace files
