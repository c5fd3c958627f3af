#pragma once
// The encodings a file's text is read in, and the rule that decides one
// from the file's bytes:
//
// 1. A byte-order mark decides: EF BB BF is UTF-8; FF FE and FE FF are
//    UTF-16 LE and BE, when the rest is whole UTF-16 without NUL.
// 2. Bytes all below 0x80 need no decision: the system's code page.
// 3. Well-formed UTF-8 is UTF-8.
// 4. Otherwise Shift-JIS (code page 932) and EUC-JP: the one that decodes
//    every byte wins; when both do, the one whose text scores higher,
//    counting kana and kanji for it and half-width kana and rare symbols
//    against it; a tie goes to Shift-JIS.
// 5. What none of them decodes is taken in the system's code page, its
//    bytes kept exactly.

#include <string_view>

#include "text/CodePage.h"

namespace text {

enum class FileEncoding { Utf8, Utf8Bom, Utf16Le, Utf16Be, ShiftJis, EucJp };

// Whether each file is read in the encoding its bytes show, or all in the
// system's code page.
enum class EncodingChoice { DetectPerFile, SystemCodePage };

// How a load reads a file's bytes.
struct TextReading {
  CodePage system = CodePage::Utf8;
  EncodingChoice choice = EncodingChoice::SystemCodePage;
  bool operator==(const TextReading&) const = default;
};

// Every file in the system's code page `system`, as the side documents
// and the memo's own loads read them.
TextReading SystemReading(CodePage system);

FileEncoding DetectEncoding(std::string_view bytes, CodePage system);
// The encoding the reading takes the bytes in.
FileEncoding EncodingFor(std::string_view bytes, TextReading reading);

// The encoding that the code page reads a file in.
FileEncoding EncodingOf(CodePage cp);
// The code page of the text as the working buffer holds it: UTF-16 is held
// as UTF-8, and turned back into UTF-16 when saved.
CodePage BufferCodePage(FileEncoding encoding);
// Whether the buffer holds other bytes than the file (UTF-16).
bool IsTranscoded(FileEncoding encoding);
// The byte-order mark that begins a file of the encoding, as its bytes
// hold it; empty for an encoding without one. It is no part of the text:
// a load takes it off, a save puts it back first.
std::string_view ByteOrderMark(FileEncoding encoding);
// "UTF-8", "UTF-8 BOM", "UTF-16LE", "UTF-16BE", "Shift_JIS", "EUC-JP".
const char* EncodingName(FileEncoding encoding);

// The UTF-16 file's bytes (its BOM included) as UTF-8, the BOM as U+FEFF;
// false when they are no whole UTF-16 without NUL.
bool Utf16ToUtf8(std::string_view bytes, FileEncoding encoding, std::string& utf8);
// The inverse: UTF-8 text as UTF-16 bytes of the encoding.
std::string Utf8ToUtf16(std::string_view utf8, FileEncoding encoding);

}  // namespace text
