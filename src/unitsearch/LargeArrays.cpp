#include "unitsearch/LargeArrays.h"

#include <sys/mman.h>

#include <cstdint>

namespace vantor {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t MappedSize(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

} // namespace

void* AllocateLarge(std::size_t bytes) {
  if (bytes < kHugePage)
    return ::operator new(bytes);
  const std::size_t size = MappedSize(bytes);
  if (size < bytes)
    throw std::bad_alloc();
  // A huge page must start at a multiple of its size: map one more and give back the ends.
  void* const mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED)
    throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start)
    ::munmap(mapped, aligned - start);
  if (const std::uintptr_t end = start + size + kHugePage; end > aligned + size)
    ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
  void* const memory = reinterpret_cast<void*>(aligned);
  ::madvise(memory, size, MADV_HUGEPAGE); // a hint: without huge pages the memory serves as well
  return memory;
}

void FreeLarge(void* memory, std::size_t bytes) {
  if (memory == nullptr)
    return;
  if (bytes < kHugePage)
    ::operator delete(memory);
  else
    ::munmap(memory, MappedSize(bytes));
}

} // namespace vantor
