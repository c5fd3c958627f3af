/*
 * Reserves a string's storage, advises huge pages for the part within size, and only then writes
 * the zeros, so that the advice precedes the page faults.
 */
#include "files/WholeFileBuffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace files {

std::string MakeWholeFileBuffer(std::size_t size, std::size_t room) {
  constexpr std::uintptr_t kHugePage = 2u << 20;
  std::string buffer;
  buffer.reserve(size + room);
  const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data());
  // Rounds inward, so a buffer holding no whole aligned 2 MiB page gets no advice.
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // advice only
  buffer.resize(size);
  return buffer;
}

}  // namespace files
