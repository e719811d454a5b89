#pragma once
// Internal to the runtime. Change counters of the scene model: two readings that compare equal
// mean nothing the counter covers changed in between, so a module may keep what it derived from
// the scene (world poses, lookups by type) until the counter moves.
// Notes: counters only grow. `tree` covers objects and components coming and going, and moves
//        between scenes; `order` covers moves within a scene (parents, sibling order); `structure`
//        covers those and activity, layers and enabled flags; `poses` covers every local pose and
//        moves with `structure` too.
#include <cstdint>

namespace tb::generation {

namespace detail {
inline std::uint64_t poses = 1;
inline std::uint64_t structure = 1;
inline std::uint64_t tree = 1;
inline std::uint64_t order = 1;
}  // namespace detail

inline std::uint64_t poses() { return detail::poses; }          // any world pose may have changed
inline std::uint64_t structure() { return detail::structure; }  // the tree, its components or their state changed
inline std::uint64_t tree() { return detail::tree; }            // objects or components came or went
inline std::uint64_t order() { return detail::order; }          // something moved within its scene's tree
inline void pose_changed() { ++detail::poses; }
inline void structure_changed() {
  ++detail::structure;
  ++detail::poses;
}
inline void tree_changed() {
  ++detail::tree;
  ++detail::order;
  structure_changed();
}
inline void order_changed() {
  ++detail::order;
  structure_changed();
}

}  // namespace tb::generation
