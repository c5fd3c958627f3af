/*
 * Gives the program's version record as compile-time C strings that any including file can share;
 * the description is marked for translation but stays Japanese until it is passed to base::Text
 * with the context "CommandLine".
 */
#pragma once
// The program's version record.

#include "base/Texts.h"

namespace version_info {

inline constexpr const char* kFileVersion = "1.1.0.1";
inline constexpr const char* kProductVersion = "1.1.0.0";
inline constexpr const char* kFileDescription = NUMORIA_MARK("CommandLine", "テキストファイルの文字列置換");
inline constexpr const char* kProductName = "【ヌモリア！】";
inline constexpr const char* kInternalName = "【ヌモリア！】";
inline constexpr const char* kLegalTrademarks = "【ヌモリア！】";
inline constexpr const char* kOriginalFilename = "NUMORIA.EXE";
inline constexpr const char* kCompanyName = "Numoria Project";
inline constexpr const char* kLegalCopyright = "Copyright (C) 1998-2026 Numoria Project";

}  // namespace version_info
