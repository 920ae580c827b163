#include "engine/LargePages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace brisvane {

namespace {
constexpr std::size_t kLargePage = std::size_t{2} << 20;

std::size_t roundedUp(std::size_t bytes) { return (bytes + kLargePage - 1) & ~(kLargePage - 1); }
} // namespace

void *allocateLarge(std::size_t bytes, bool largePages) {
  if (bytes < kLargePage) {
    // Smaller than one large page: the ordinary heap serves it as well.
    if (void *p = std::malloc(bytes == 0 ? 1 : bytes))
      return p;
    throw std::bad_alloc();
  }
  const std::size_t length = roundedUp(bytes);
  // One large page more than needed, so that a 2 MB boundary lies inside;
  // the ends around it are given back at once.
  void *mapped = ::mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED)
    throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kLargePage - 1) & ~(kLargePage - 1);
  if (aligned > start)
    ::munmap(mapped, aligned - start);
  if (const std::uintptr_t tail = start + length + kLargePage - (aligned + length); tail > 0)
    ::munmap(reinterpret_cast<void *>(aligned + length), tail);
  void *block = reinterpret_cast<void *>(aligned);
  // Only a wish: without it the pages are 4 KB. A last large page that
  // would be used in part stays in small pages, so the unused rest of it
  // is never touched and costs nothing.
  if (const std::size_t whole = bytes & ~(kLargePage - 1); largePages && whole > 0)
    ::madvise(block, whole, MADV_HUGEPAGE);
  return block;
}

void freeLarge(void *block, std::size_t bytes) noexcept {
  if (!block)
    return;
  if (bytes < kLargePage)
    std::free(block);
  else
    ::munmap(block, roundedUp(bytes));
}

void releasePages(void *from, std::size_t bytes) noexcept {
  const std::size_t page = 4096;
  const auto start = reinterpret_cast<std::uintptr_t>(from);
  const std::uintptr_t first = (start + page - 1) & ~(page - 1), last = (start + bytes) & ~(page - 1);
  if (last > first)
    ::madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED);
}

} // namespace brisvane
