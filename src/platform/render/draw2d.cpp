/*
 * Holds the shared draw list and a flag, initially false, for whether it is drawn.
 */
#include "platform/render/draw2d.h"

namespace tb::draw2d {

namespace {
bool g_drawn = false;
}  // namespace

bool drawn() { return g_drawn; }
void set_drawn(bool drawn) { g_drawn = drawn; }

DrawList& current() {
  static DrawList list;
  return list;
}

}  // namespace tb::draw2d
