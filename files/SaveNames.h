#pragma once
// The fixed names a save makes beside a file: one for the copy of the old
// content during a save in place, one for the new file of a save by
// rename. Fixed, so that the next run finds what a dead save left.

#include <string>
#include <string_view>

namespace files {

// ".<name>.numoria-backup"; a name too long for the file system's 255
// bytes is cut and a hash of the whole name added, so it stays fixed and
// unique.
std::string BackupNameFor(std::string_view name);
// ".<name>.numoria-new", cut the same way.
std::string NewFileNameFor(std::string_view name);

// A name that a save makes: the walk passes such entries over.
bool IsSaveLeftoverName(std::string_view name);

// The display path of a name beside displayPath's file.
std::string BesidePath(std::string_view displayPath, std::string_view name);

}  // namespace files
