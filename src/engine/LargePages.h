// Memory for the comparison's big tables in 2 MB pages where the system
// lends them on request: a table of a million records is faulted in a few
// dozen times instead of tens of thousands of times, and on a virtual
// machine each fault of a 4 KB page costs microseconds.
#pragma once

#include <cstddef>
#include <new>

namespace brisvane {

// At least `bytes` of memory, starting on a 2 MB boundary when it spans at
// least one large page, and then asked for in large pages unless
// `largePages` is false (a first block that may stay almost empty); the
// part past the last whole large page stays in small pages. Throws
// std::bad_alloc. The pages are not written: the first write faults them in.
void *allocateLarge(std::size_t bytes, bool largePages = true);
// Gives back what allocateLarge(bytes) returned.
void freeLarge(void *block, std::size_t bytes) noexcept;
// Gives back the memory of the small pages that lie wholly inside
// [from, from + bytes) of a block from allocateLarge, which stays allocated;
// those bytes read as zeros afterwards.
void releasePages(void *from, std::size_t bytes) noexcept;

// An allocator on allocateLarge.
template <typename T> struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <typename U> LargeAllocator(const LargeAllocator<U> &) noexcept {}
  T *allocate(std::size_t n) { return static_cast<T *>(allocateLarge(n * sizeof(T))); }
  void deallocate(T *p, std::size_t n) noexcept { freeLarge(p, n * sizeof(T)); }
  friend bool operator==(const LargeAllocator &, const LargeAllocator &) { return true; }
};

// The same, leaving new elements unwritten: each is written once by whoever
// fills it, on the thread that fills it.
template <typename T> struct LargeUnfilledAllocator : LargeAllocator<T> {
  template <typename U> struct rebind {
    using other = LargeUnfilledAllocator<U>;
  };
  LargeUnfilledAllocator() = default;
  template <typename U> LargeUnfilledAllocator(const LargeUnfilledAllocator<U> &) noexcept {}
  template <typename U> void construct(U *) noexcept {}
  template <typename U, typename... Args> void construct(U *p, Args &&...args) {
    ::new (static_cast<void *>(p)) U(static_cast<Args &&>(args)...);
  }
};

} // namespace brisvane
