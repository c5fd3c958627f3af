#pragma once
// Line breaks as the files a run touches are written: every break CR LF.

#include <string>

#include "platform/CodePage.h"

namespace platform {

// raw with each lone CR and lone LF turned into CR LF; CR LF stays as it is.
// The byte behind a lead byte of cp is part of its character, never a break.
// Returns raw itself (moved) when it holds no lone break.
std::string NormaliseLineBreaks(std::string raw, CodePage cp);

}  // namespace platform
