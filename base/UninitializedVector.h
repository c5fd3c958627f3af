#pragma once
// A vector whose resize leaves new elements of a trivial type as they come
// from the allocator: for buffers that are written right after they grow,
// where zeroing them first would be a second pass over the memory.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace base {

template <typename T>
class UninitializedAllocator : public std::allocator<T> {
 public:
  template <typename U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <typename U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

  template <typename U>
  void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Arguments>
  void construct(U* place, Arguments&&... arguments) {
    ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
  }
};

template <typename T>
using UninitializedVector = std::vector<T, UninitializedAllocator<T>>;

// Makes the buffer hold at least size elements, dropping what it held: a
// vector that grows moves its elements one by one through the allocator,
// which for a buffer about to be overwritten is a slow copy of nothing.
template <typename T>
void GrowDiscarding(UninitializedVector<T>& buffer, std::size_t size) {
  if (buffer.size() >= size) return;
  buffer.clear();
  buffer.resize(size);
}

}  // namespace base
