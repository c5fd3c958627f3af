#pragma once
// A string of size zero bytes for a whole file's text, with capacity for
// room bytes more that stay untouched (and so take no memory) until used.
// Large ones are offered to the kernel for huge pages: on some machines
// faulting in a fresh 100 MiB buffer page by page costs more than reading
// the file.

#include <cstddef>
#include <string>

namespace files {

std::string MakeWholeFileBuffer(std::size_t size, std::size_t room = 0);

// The room behind a file's bytes for the CR that the memo adds in front of
// each lone LF: text whose lines average four bytes or more gets its CR LF
// breaks where it was read, with no second copy of the file.
inline std::size_t RoomForLineBreaks(std::size_t size) { return size / 4; }

}  // namespace files
