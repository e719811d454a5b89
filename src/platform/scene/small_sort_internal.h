#pragma once
// Internal to the runtime. A stable sort that needs no heap for short lists: std::stable_sort
// takes a buffer from the heap even for two items, and a steady frame sorts a few (animation
// events, a tree activated).
#include <algorithm>
#include <iterator>
#include <utility>

namespace tb {

template <class It, class Less>
void stable_sort_small(It first, It last, Less less) {
  // Insertion sort up to here: the lists are nearly in order (a tree activated in play: its
  // components by priority), so this stays cheap well past a few items.
  constexpr std::ptrdiff_t kInPlace = 512;
  if (last - first > kInPlace) {
    std::stable_sort(first, last, less);
    return;
  }
  for (It i = first; i != last; ++i) {
    auto item = std::move(*i);
    It j = i;
    for (; j != first && less(item, *std::prev(j)); --j) *j = std::move(*std::prev(j));
    *j = std::move(item);
  }
}

}  // namespace tb
