/*
 * Replaces the global allocation operators of the program it is linked into, so that heap use
 * through new can be counted. The replaced forms of new pass through counted_new, which counts,
 * runs the optional hook and then takes memory from the C heap; the deletes hand it back with
 * free. The total only grows, so a caller measures a stretch of code by the difference of two
 * readings.
 */
#include "counting_new.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Both atomics are initialised at compile time, so allocations made by static constructors before
// main are counted too.
std::atomic<long long> g_news{0};
std::atomic<void (*)()> g_hook{nullptr};

void count() {
  g_news.fetch_add(1, std::memory_order_relaxed);
  // The pointer is loaded once, so a concurrent set_hook cannot clear it between test and call. A
  // hook that allocates with new comes back here and calls itself again.
  if (void (*h)() = g_hook.load(std::memory_order_relaxed)) h();
}
void* counted_new(std::size_t n) {
  count();
  // malloc(0) may return null, which would look like failure, so an empty request takes one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* counted_new(std::size_t n, std::align_val_t a) {
  count();
  const std::size_t al = std::max(std::size_t(a), sizeof(void*));
  // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at
  // 64 become 128, and 0 bytes become 64.
  if (void* p = std::aligned_alloc(al, (std::max<std::size_t>(n, 1) + al - 1) / al * al)) return p;
  throw std::bad_alloc();
}
}  // namespace

namespace tb::alloc_count {
long long total() { return g_news.load(std::memory_order_relaxed); }
void set_hook(void (*hook)()) { g_hook.store(hook, std::memory_order_relaxed); }
}  // namespace tb::alloc_count

void* operator new(std::size_t n) { return counted_new(n); }
void* operator new[](std::size_t n) { return counted_new(n); }
void* operator new(std::size_t n, std::align_val_t a) { return counted_new(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return counted_new(n, a); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  // The nothrow form reports failure as null; an exception leaving a noexcept function would end
  // the program.
  try { return counted_new(n); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try { return counted_new(n); } catch (...) { return nullptr; }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
// free accepts memory from aligned_alloc as well as malloc, so alignment and size can be ignored.
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
