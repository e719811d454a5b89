#include "platform/render/screen.h"

#include <algorithm>

namespace tb::screen {
namespace {
int g_width = kReferenceWidth;
int g_height = kReferenceHeight;
}  // namespace

int width() { return g_width; }
int height() { return g_height; }
void set_size(int w, int h) {
  g_width = std::max(1, w);
  g_height = std::max(1, h);
}
float reference_scale() {
  // Fit the portrait reference inside the window so nothing is cut off.
  return std::min(float(g_width) / kReferenceWidth, float(g_height) / kReferenceHeight);
}

}  // namespace tb::screen
