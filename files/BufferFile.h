#pragma once
// Loading a file into the working buffer's byte model and saving it back:
// the run, the listing, the undo and the memo all go through here.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/FileDescriptor.h"
#include "files/FileSave.h"
#include "files/EarlyRead.h"
#include "files/FileStream.h"
#include "files/FileIdentity.h"
#include "text/FileEncoding.h"
#include "text/LineBreaks.h"

namespace text {
class TextBuffer;
}  // namespace text

namespace files {

class Folder;
class ReadAhead;
class SaveWitness;
struct SaveSeams;
// What a load into the buffer found out about the file, and what its save
// needs (the text itself is the buffer's).
struct FileAsLoaded {
  FileIdentity identity;
  // The file holds a NUL byte: the buffer holds its text up to there only,
  // so it must never be written back from the buffer.
  bool heldNul = false;
  // Lf when the file held no CR: it is written back with LF breaks.
  text::LineBreakStyle lineBreaks = text::LineBreakStyle::CrLf;
  // Size and ChecksumOf the file's bytes as read, before any change.
  std::size_t size = 0;
  std::uint64_t checksum = 0;
  // The encoding the file was read in, and is written back in.
  text::FileEncoding encoding = text::FileEncoding::Utf8;
  // The file as the load opened it, open for as long as this lasts: the
  // save takes the old file from it.
  base::FileDescriptor file;
};

// Reads the file `name` of folder (checked against expectedEntry when
// given) in the encoding `reading` decides, normalises its line breaks to
// CR LF and makes it the buffer's text, up to its first NUL. displayPath:
// the path for messages. With a read-ahead and an entry, takes what it
// read of the file, if anything.
FileAsLoaded LoadIntoBuffer(text::TextBuffer& buffer, const Folder& folder, const std::string& name,
                            const std::string& displayPath, const FileIdentity* expectedEntry,
                            ReadAhead* ahead, text::TextReading reading);
// The same with what the read-ahead read of the file, if anything.
FileAsLoaded LoadIntoBuffer(text::TextBuffer& buffer, const Folder& folder, const std::string& name,
                            const std::string& displayPath, const FileIdentity& expectedEntry,
                            std::optional<EarlyRead> early, text::TextReading reading);
// The same with the file's bytes as ReadWholeFile read them.
FileAsLoaded LoadIntoBuffer(text::TextBuffer& buffer, FileBytes file, text::TextReading reading,
                            const std::string& displayPath);
// The same for a path text (the side documents).
FileAsLoaded LoadIntoBuffer(text::TextBuffer& buffer, const std::string& path, const FileIdentity* expectedEntry,
                            text::TextReading reading);

// The bytes a save writes for text, whole lines of the text of a file
// loaded in `encoding` with `lineBreaks` (its byte-order mark not
// included): what a listing's diff shows of the file as a run leaves it.
// back: more of the text, behind text.
std::string SavedBytesOf(std::string_view text, text::FileEncoding encoding, text::LineBreakStyle lineBreaks,
                         std::string_view back = {});

// Writes the buffer's whole text to the file, safely, with the line breaks
// and in the encoding the load found; refuses when the file changed on disk since it was
// loaded or held a NUL byte. Returns the saved file's identity. seams: the
// tests' hooks in the save, none in the program.
FileIdentity SaveBuffer(const text::TextBuffer& buffer, const Folder& folder, const std::string& name,
                        const std::string& displayPath, const FileAsLoaded& loaded, SaveWitness* witness = nullptr,
                        const SaveSeams* seams = nullptr);
// The same for a path text, written with CR LF; with `loaded`, refuses
// when the file changed on disk since.
FileIdentity SaveBuffer(const text::TextBuffer& buffer, const std::string& path, const FileIdentity* loaded = nullptr);

}  // namespace files
