#pragma once
// Broadcast: a class-wide list of callbacks, added and removed by identity (a key).
// Notes: raising an empty broadcast does nothing; a callback removed during a raise is not
//        called afterwards; one added during a raise is called from the next raise on.
//        A throwing callback is contained and the others still run.
#include <functional>
#include <string_view>
#include <vector>

#include "platform/scene/fault.h"

namespace tb {

template <class... Args>
class Broadcast {
 public:
  using Callback = std::function<void(Args...)>;

  void add(const void* key, Callback cb) { entries_.push_back({key, std::move(cb), true}); }
  void remove(const void* key) {
    for (auto& e : entries_)
      if (e.key == key) e.alive = false;
    if (raising_ == 0) sweep();
  }
  bool contains(const void* key) const {
    for (const auto& e : entries_)
      if (e.key == key && e.alive) return true;
    return false;
  }
  std::size_t size() const {
    std::size_t n = 0;
    for (const auto& e : entries_) n += e.alive;
    return n;
  }
  void clear() {
    for (auto& e : entries_) e.alive = false;
    if (raising_ == 0) sweep();
  }
  void raise(Args... args) {
    ++raising_;
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (!entries_[i].alive) continue;
      Callback cb = entries_[i].cb;  // the entry may move if a callback adds another
      contain(nullptr, "broadcast", [&] { cb(args...); });
    }
    if (--raising_ == 0) sweep();
  }

 private:
  struct Entry {
    const void* key;
    Callback cb;
    bool alive;
  };
  void sweep() { std::erase_if(entries_, [](const Entry& e) { return !e.alive; }); }
  std::vector<Entry> entries_;
  int raising_ = 0;
};

}  // namespace tb
