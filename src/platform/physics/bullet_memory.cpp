// Bullet takes and frees small blocks all through play (a proxy and tree nodes each time a body is
// re-added, a compound's tree when its boxes change, a collision algorithm's arrays as pairs meet
// and part). Those blocks come from free lists of a few sizes kept for the process: a block freed
// is at hand for the next of its size, so a steady frame takes nothing from the heap. The lists
// grow from the heap through operator new, never shrink, and never hand memory back. Once a scene
// is built, each size gets twice as many blocks spare as it has in use (four chunks at least): figures
// and pieces that first join the world in play, and a barrier that breaks into a heap of boards,
// take from those.
#include "platform/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TB_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TB_POISON(p, n) ((void)(p), (void)(n))
#define TB_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace tb::physics_detail {
namespace {

// Block sizes include the 16-byte alignment and back pointer Bullet adds to each request: an
// array that doubles to a power of two asks for that and 23 bytes, hence the larger classes.
constexpr std::size_t kSizes[] = {32,   48,   64,   96,   128,  192,  256,  384,  512,  768,
                                  1024, 1536, 2048, 3072, 4128, 8224, 16416, 32800};
constexpr int kClasses = int(std::size(kSizes));
constexpr int kLarge = -1;  // a block of its own, larger than any class
constexpr std::size_t kChunkBytes = 32 * 1024;
// Two blocks a chunk at least: the larger classes are arrays that grew, and may grow again.
constexpr std::size_t chunk_bytes(int c) { return std::max(kChunkBytes, 2 * kSizes[c]); }
constexpr std::size_t blocks_per_chunk(int c) { return chunk_bytes(c) / kSizes[c]; }

struct Chunk {
  char* begin;
  char* end;
  int size_class;  // or kLarge
};

class Pool {
 public:
  void* take(std::size_t n) {
    std::lock_guard<std::mutex> hold(lock_);
    const int c = class_of(n);
    if (c == kLarge) return add_chunk(n, kLarge);
    if (!free_[c]) grow(c);
    void* block = free_[c];
    TB_UNPOISON(block, kSizes[c]);
    free_[c] = *static_cast<void**>(block);
    --free_count_[c];
    return block;
  }

  void keep_spare() {
    std::lock_guard<std::mutex> hold(lock_);
    for (int c = 0; c < kClasses; ++c)
      while (free_count_[c] < std::max(4 * blocks_per_chunk(c), 2 * (made_[c] - free_count_[c]))) grow(c);
  }

  // False for a block the pool did not hand out (one Bullet took before the pool was installed).
  bool give_back(void* block) {
    std::lock_guard<std::mutex> hold(lock_);
    auto at = std::upper_bound(chunks_.begin(), chunks_.end(), static_cast<char*>(block),
                               [](const char* p, const Chunk& k) { return p < k.begin; });
    if (at == chunks_.begin()) return false;
    --at;
    if (static_cast<char*>(block) >= at->end) return false;
    if (at->size_class == kLarge) {
      ::operator delete(at->begin);
      chunks_.erase(at);
      return true;
    }
    push(at->size_class, block);
    return true;
  }

 private:
  static int class_of(std::size_t n) {
    for (int c = 0; c < kClasses; ++c)
      if (n <= kSizes[c]) return c;
    return kLarge;
  }

  void* add_chunk(std::size_t bytes, int size_class) {
    char* mem = static_cast<char*>(::operator new(bytes));
    const Chunk k{mem, mem + bytes, size_class};
    chunks_.insert(std::upper_bound(chunks_.begin(), chunks_.end(), mem,
                                    [](const char* p, const Chunk& q) { return p < q.begin; }),
                   k);
    return mem;
  }

  void grow(int c) {
    char* mem = static_cast<char*>(add_chunk(chunk_bytes(c), c));
    const std::size_t size = kSizes[c];
    for (std::size_t at = blocks_per_chunk(c) * size; at >= size; at -= size) push(c, mem + at - size);
    made_[c] += blocks_per_chunk(c);
  }

  // A free block holds the next; the rest of it is out of bounds to a sanitized build.
  void push(int c, void* block) {
    *static_cast<void**>(block) = free_[c];
    free_[c] = block;
    ++free_count_[c];
    TB_POISON(static_cast<char*>(block) + sizeof(void*), kSizes[c] - sizeof(void*));
  }

  std::mutex lock_;  // Bullet is stepped on one thread, but nothing here should assume it
  std::vector<Chunk> chunks_;  // by address
  void* free_[kClasses] = {};
  std::size_t free_count_[kClasses] = {};
  std::size_t made_[kClasses] = {};
};

Pool& pool() {
  static Pool* p = new Pool();  // never destroyed: Bullet objects may outlive static destruction
  return *p;
}

void* take(std::size_t n) { return pool().take(n); }

void give_back(void* block) {
  if (block && !pool().give_back(block)) std::free(block);  // Bullet's default takes from malloc
}

}  // namespace

void keep_spare_bullet_blocks() { pool().keep_spare(); }

void use_bullet_pool() {
  static const bool installed = [] {
    btAlignedAllocSetCustom(take, give_back);
    return true;
  }();
  (void)installed;
}

}  // namespace tb::physics_detail
