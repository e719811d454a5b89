#include "platform/scene/handle.h"

#include <memory>
#include <vector>

namespace tb {
namespace {

constexpr std::uint32_t kChunk = 4096;

// Slots live in chunks that never move; released slots are reused.
struct SlotTable {
  std::vector<std::unique_ptr<Slot[]>> chunks;
  std::uint32_t used = 0;
  std::vector<Slot*> free;
};

// Never destroyed: objects held by other statics (cached templates) release their slots during
// exit, after a function-local table would already be gone.
SlotTable& table() {
  static SlotTable* t = [] {
    auto* table = new SlotTable;
    table->free.reserve(kChunk);  // a chunk's worth released in play grows nothing
    return table;
  }();
  return *t;
}

}  // namespace

Handle acquire_handle() {
  SlotTable& t = table();
  Slot* slot;
  if (!t.free.empty()) {
    slot = t.free.back();
    t.free.pop_back();
  } else {
    if (t.used == t.chunks.size() * kChunk) t.chunks.push_back(std::make_unique<Slot[]>(kChunk));
    slot = &t.chunks[t.used / kChunk][t.used % kChunk];
    ++t.used;
  }
  return Handle{slot, slot->generation};
}

void keep_spare_handles() {
  SlotTable& t = table();
  while (t.chunks.size() * kChunk < std::size_t(t.used) + kChunk) t.chunks.push_back(std::make_unique<Slot[]>(kChunk));
  t.chunks.reserve(t.chunks.size() + 1);
  t.free.reserve(t.chunks.size() * kChunk);
}

void release_handle(Handle& handle) {
  if (!handle.alive()) return;
  Slot* slot = handle.slot;
  ++slot->generation;
  if (slot->generation == 0) slot->generation = 1;  // 0 never names a live object
  table().free.push_back(slot);
  handle = Handle{};
}

void raise_fault(const std::string& what) { throw ReferenceFault(what); }

}  // namespace tb
