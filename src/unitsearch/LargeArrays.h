#pragma once

#include <cstddef>
#include <new>

namespace vantor {

// Memory for arrays of megabytes, taken from the system in huge pages where it gives them:
// the store's arrays of millions of entries would otherwise cost a page fault every 4 KiB
// when first written, more than the writing itself. Smaller arrays come from operator new.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* memory, std::size_t bytes);

// Frees what AllocateLarge gave, for a std::unique_ptr of the memory.
struct TLargeFree {
  std::size_t Bytes = 0;
  void operator()(void* memory) const { FreeLarge(memory, Bytes); }
};

template <class T> struct TLargeArrayAllocator {
  using value_type = T;

  TLargeArrayAllocator() = default;
  template <class U> TLargeArrayAllocator(const TLargeArrayAllocator<U>&) {}

  T* allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T))
      throw std::bad_array_new_length();
    return static_cast<T*>(AllocateLarge(count * sizeof(T)));
  }
  void deallocate(T* memory, std::size_t count) { FreeLarge(memory, count * sizeof(T)); }
  template <class U> bool operator==(const TLargeArrayAllocator<U>&) const { return true; }
};

} // namespace vantor
