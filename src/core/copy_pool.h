#pragma once
// CopyPool: copies of templates made once and shown again. A hit or a kill takes a copy whose
// showing has ended (it went inactive) instead of copying the template, so play does not
// allocate for its effects and notes; copies are made ahead at level start and only when every
// one is still showing is another made.
#include <vector>

#include "platform/scene/scene.h"

namespace tb {

class CopyPool {
 public:
  // n more inactive copies of source under parent (a root when null); returns them.
  std::vector<SceneObject*> prepare(SceneObject& source, int n, Transform* parent = nullptr);
  // An inactive copy of source under parent, last among its siblings as a fresh copy would be.
  SceneObject& take(SceneObject& source, Transform* parent = nullptr);

 private:
  struct Kind {
    ObjectRef source;
    Transform* parent;  // compared only; the copies are its children
    std::vector<ObjectRef> copies;
  };
  Kind& kind(SceneObject& source, Transform* parent);
  std::vector<Kind> kinds_;
};

}  // namespace tb
