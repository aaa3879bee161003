// Replaces the global operator new and delete with versions that count every
// allocation in AllocationCount(). Include from exactly one source file of a
// program: the replacements may not be inline.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace vorlent::testing {

inline std::size_t& AllocationCount() {
  static std::size_t count = 0;
  return count;
}

}  // namespace vorlent::testing

// GCC cannot see that these replacements pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++vorlent::testing::AllocationCount();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
