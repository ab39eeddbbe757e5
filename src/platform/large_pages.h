#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace piyomaru {

/// The size of the large pages that `adviseLargePages` may have memory
/// backed with; 0 where it never does.
std::size_t largePageSize();

/// Asks the system to back the memory from `data` for `bytes` bytes with
/// large pages where it can: only the whole large pages inside that range,
/// aligned to `largePageSize()`, can be. A hint alone: the memory reads and
/// writes the same whatever the system does with it.
///
/// An array that is read at random places, line after line, takes a miss in
/// the processor's page translations at nearly every access when each of
/// its small pages is a translation of its own; a few large pages cover it.
void adviseLargePages(void* data, std::size_t bytes);

/// An allocator for arrays read at random places: a block of at least a
/// quarter of a large page is given whole large pages, aligned, and advised
/// to be backed with them; a smaller block, or any block where there are no
/// large pages, comes from the ordinary allocator.
template <typename T>
struct LargePageAllocator {
  using value_type = T;

  LargePageAllocator() = default;
  template <typename U>
  LargePageAllocator(const LargePageAllocator<U>&) noexcept {}

  /// The bytes that a block for `n` values takes: a whole number of large
  /// pages, or 0 for a block of the ordinary allocator.
  static std::size_t largeBytes(std::size_t n) {
    const std::size_t page = largePageSize();
    const std::size_t bytes = n * sizeof(T);
    if (page == 0 || bytes < page / 4) return 0;
    return (bytes + page - 1) / page * page;
  }

  T* allocate(std::size_t n) {
    const std::size_t bytes = largeBytes(n);
    if (bytes == 0) return std::allocator<T>().allocate(n);
    if (n > std::allocator_traits<std::allocator<T>>::max_size(std::allocator<T>())) throw std::bad_array_new_length();
    void* data = ::operator new(bytes, std::align_val_t{largePageSize()});
    adviseLargePages(data, bytes);
    return static_cast<T*>(data);
  }

  void deallocate(T* data, std::size_t n) noexcept {
    const std::size_t bytes = largeBytes(n);
    if (bytes == 0) {
      std::allocator<T>().deallocate(data, n);
    } else {
      ::operator delete(data, std::align_val_t{largePageSize()});
    }
  }

  template <typename U>
  bool operator==(const LargePageAllocator<U>&) const noexcept {
    return true;
  }
};

/// A vector whose larger blocks lie in large pages (`LargePageAllocator`).
template <typename T>
using LargePageVector = std::vector<T, LargePageAllocator<T>>;

}  // namespace piyomaru
