#pragma once
// Whole trees of the state folder: the runs the record keeps and drops.
// The single steps (OpenAt, ForEachEntry, ...) are files/FileIo's.

#include <atomic>
#include <cstdint>
#include <string>

namespace undo {

// The bytes held below a folder entry (by file size, as the user counts).
std::uint64_t TreeSize(int at, const std::string& name);
// Removes the entry and all below it; true when it is gone. Stops early,
// leaving the rest, once `stop` (when given) turns true.
bool RemoveTree(int at, const std::string& name, const std::atomic<bool>* stop = nullptr);

}  // namespace undo
