// Replaces the global operator new and delete to count every allocation of
// the program. Include it in exactly one source file of a program.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace vorlent::testing {
inline std::atomic<long> g_allocations{0};
// Allocations made through operator new since the program started.
inline long AllocationCount() { return g_allocations.load(); }
}  // namespace vorlent::testing

void* operator new(std::size_t size) {
  ++vorlent::testing::g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// GCC pairs the replaced new with free() when it inlines them; the pair is right.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
