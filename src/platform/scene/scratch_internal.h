#pragma once
// Internal to the runtime. Working lists for walks that may nest: a hook run from a walk may
// start another walk of the same kind. Each depth keeps its own list between uses, so a steady
// frame reuses their storage.
#include <cstddef>
#include <deque>
#include <vector>

namespace tb {

template <class T>
class ScratchLists {
 public:
  // The list of one walk: empty on the way in, emptied (capacity kept) on the way out.
  class Lease {
   public:
    explicit Lease(ScratchLists& lists) : lists_(lists), list_(lists.take()) {}
    ~Lease() {
      list_.clear();
      --lists_.depth_;
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    std::vector<T>& operator*() const { return list_; }
    std::vector<T>* operator->() const { return &list_; }

   private:
    ScratchLists& lists_;
    std::vector<T>& list_;
  };

  // Makes `depths` lists with room for `room` items each ahead of use.
  void prepare(std::size_t depths, std::size_t room) {
    while (lists_.size() < depths) lists_.emplace_back();
    for (std::vector<T>& list : lists_) list.reserve(room);
  }

 private:
  std::vector<T>& take() {
    if (depth_ == lists_.size()) lists_.emplace_back();  // a deque: deeper lists never move the others
    return lists_[depth_++];
  }

  std::deque<std::vector<T>> lists_;
  std::size_t depth_ = 0;
};

}  // namespace tb
