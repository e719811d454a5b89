/*
 * Builds interface nodes by hanging Text, Image or Button components on a plain ui() node, then
 * returns each node by value for the caller to nest. Nothing is kept between calls.
 */
#include "gen/ui_kit.h"

namespace tbgen::kit {

Node label(const std::string& name, const Rect& r, const std::string& s, float size, Rgba color,
           const std::string& align) {
  Node n = ui(name, r);
  // The test below sums the channels: kInk gives 0.55 and loses its shadow, while kGrey at 1.79
  // keeps what text() set.
  J f = text(s, size, color, align);
  // Dark text sits on white cards, where a shadow only blurs it.
  if (color.r + color.g + color.b < 1.2f) f["shadow"] = false;
  n.comp("Text", f);
  return n;
}

Node panel(const std::string& name, const Rect& r, Rgba color, float radius, bool raycast) {
  Node n = ui(name, r);
  n.comp("Image", image(color, true, radius, true, raycast));
  return n;
}

Node button(const std::string& name, const Rect& r, Rgba color, const std::string& caption, float size,
            const std::string& target, const std::string& method, const std::string& arg, J value) {
  Node n = ui(name, r);
  // The corners follow the shorter side: a 400 by 130 button gets a radius of 41.6.
  const float radius = std::min(r.size.y, r.size.x) * 0.32f;
  n.comp("Image", image(color, true, radius, true, true))
      .comp("Button", {{"on_click", J::array({bind(target, method, arg, std::move(value))})}});
  // The caption is white, so the button colour must contrast with it.
  if (!caption.empty()) n.child(label("Caption", stretch(), caption, size));
  return n;
}

Node icon(const std::string& name, const Rect& r, const std::string& sprite) {
  Node n = ui(name, r);
  J f = image(kWhite, false, 0, false, false);
  f["sprite"] = sprite;
  n.comp("Image", f);
  return n;
}

Node veil(const std::string& name, Rgba color, bool raycast) {
  Node n = ui(name, stretch());
  n.comp("Image", image(color, false, 0, false, raycast));
  return n;
}

}  // namespace tbgen::kit
