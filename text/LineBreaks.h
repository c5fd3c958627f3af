#pragma once
// Line breaks as the files a run touches are read and written: the buffer
// holds CR LF; a file that held no CR is written back with LF.

#include <functional>
#include <string>
#include <string_view>

#include "text/CodePage.h"

namespace text {

enum class LineBreakStyle {
  CrLf,  // written as the buffer holds it
  Lf,    // each CR LF of the buffer written as LF
};

// raw with each lone CR and lone LF turned into CR LF; CR LF stays as it is.
// The byte behind a lead byte of cp is part of its character, never a break.
// Returns raw itself (moved) when it holds no lone break, and otherwise
// works in raw's own buffer, grown only when its capacity has no room for
// the added bytes.
std::string NormaliseLineBreaks(std::string raw, CodePage cp);

// How a file's raw bytes are to be written back: Lf when they hold no CR.
LineBreakStyle LineBreakStyleOf(std::string_view raw);

// The bytes to write for the text front + back in style, handed out in
// order as pieces of front and back themselves (no copy). With Lf, a CR
// that is followed by LF and is no second byte of a double-byte character
// of cp is left out: the inverse of NormaliseLineBreaks for a file
// without CR.
void ForEachSavedPiece(std::string_view front, std::string_view back, LineBreakStyle style, CodePage cp,
                       const std::function<void(std::string_view)>& piece);

}  // namespace text
