#include "platform/render/draw2d.h"

namespace tb::draw2d {

DrawList& current() {
  static DrawList list;
  return list;
}

}  // namespace tb::draw2d
