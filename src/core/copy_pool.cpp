/*
 * Keeps copies grouped by template and parent, and uses the inactive flag as the mark of a free
 * copy. Callers switch a copy on to show it, and it is free again once it goes inactive.
 */
#include "core/copy_pool.h"

#include <algorithm>
#include <climits>

#include "platform/content/content.h"

namespace tb {

CopyPool::Kind& CopyPool::kind(SceneObject& source, Transform* parent) {
  // Templates that were destroyed are dropped first, so the search below compares live sources
  // only. The returned reference points into kinds_ and lasts only until the next call of kind().
  std::erase_if(kinds_, [](const Kind& k) { return !k.source; });
  for (Kind& k : kinds_)
    if (k.source.get() == &source && k.parent == parent) return k;
  kinds_.push_back({ObjectRef(&source), parent, {}});
  return kinds_.back();
}

std::vector<SceneObject*> CopyPool::prepare(SceneObject& source, int n, Transform* parent) {
  Kind& k = kind(source, parent);
  std::vector<SceneObject*> made;
  for (int i = 0; i < n; ++i) {
    SceneObject& copy = instantiate(source, parent);
    copy.set_active(false);
    k.copies.emplace_back(&copy);
    made.push_back(&copy);
  }
  return made;
}

SceneObject& CopyPool::take(SceneObject& source, Transform* parent) {
  Kind& k = kind(source, parent);
  // Copies destroyed elsewhere must go before the loop, which dereferences each entry.
  std::erase_if(k.copies, [](const ObjectRef& c) { return !c; });
  for (ObjectRef& c : k.copies)
    if (!c->active_self()) {
      c->transform().set_sibling_index(INT_MAX);
      return *c;
    }
  SceneObject& copy = instantiate(source, parent);
  // Handed out inactive, so until the caller activates it another take may return the same copy.
  copy.set_active(false);
  k.copies.emplace_back(&copy);
  return copy;
}

}  // namespace tb
