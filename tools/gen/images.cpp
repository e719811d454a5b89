// Pictures drawn from distance functions: interface icons (sprites) and weapon skins (textures).
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// The writer is compiled here, privately, so it cannot clash with another copy in the runtime.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "gen/gen.h"

namespace tbgen {
namespace {

using Sdf = std::function<float(float, float)>;  // distance in pixels, negative inside

struct Picture {
  int w, h;
  std::vector<float> px;  // premultiplied-free RGBA, 0..1, rows top to bottom
  Picture(int w_, int h_) : w(w_), h(h_), px(std::size_t(w_) * h_ * 4, 0.0f) {}

  void fill(const Sdf& sdf, Rgba c) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float cover = std::clamp(0.5f - sdf(x + 0.5f, y + 0.5f), 0.0f, 1.0f) * c.a;
        if (cover <= 0) continue;
        float* p = &px[(std::size_t(y) * w + x) * 4];
        const float a = cover + p[3] * (1 - cover);
        const float src[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i) p[i] = a > 0 ? (src[i] * cover + p[i] * p[3] * (1 - cover)) / a : 0;
        p[3] = a;
      }
  }

  std::string png() const {
    std::vector<unsigned char> bytes(px.size());
    for (std::size_t i = 0; i < px.size(); ++i)
      bytes[i] = static_cast<unsigned char>(std::lround(std::clamp(px[i], 0.0f, 1.0f) * 255.0f));
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
        &out, w, h, 4, bytes.data(), w * 4);
    return out;
  }
};

Sdf rounded_box(float cx, float cy, float hw, float hh, float r, float angle_deg = 0) {
  const float a = angle_deg * 3.14159265f / 180.0f, ca = std::cos(a), sa = std::sin(a);
  return [=](float x, float y) {
    const float dx0 = x - cx, dy0 = y - cy;
    const float dx = std::fabs(ca * dx0 + sa * dy0) - (hw - r), dy = std::fabs(-sa * dx0 + ca * dy0) - (hh - r);
    const float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0f) - r;
  };
}

Sdf circle(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

// A hammer at 45 degrees: wooden handle, steel head with a lighter striking face.
Picture hammer_icon(Rgba handle, Rgba head, Rgba face) {
  Picture p(128, 128);
  const Rgba outline = {0.08f, 0.08f, 0.12f, 1};
  p.fill(rounded_box(60, 70, 12, 50, 10, 45), outline);
  p.fill(rounded_box(60, 70, 8, 46, 7, 45), handle);
  p.fill(rounded_box(80, 46, 40, 22, 9, 45), outline);
  p.fill(rounded_box(80, 46, 36, 18, 7, 45), head);
  p.fill(rounded_box(96, 62, 14, 18, 5, 45), face);
  return p;
}

// The program's icon for menus: the hammer on a rounded orange tile with a darker lower edge.
Picture app_icon(Rgba handle, Rgba head, Rgba face) {
  Picture p(256, 256);
  p.fill(rounded_box(128, 134, 116, 114, 44), rgb255(200, 96, 20));
  p.fill(rounded_box(128, 124, 116, 112, 44), rgb255(255, 148, 41));
  // The sprite's hammer, scaled up about its middle.
  const float k = 1.6f;
  auto box = [&](float x, float y, float hw, float hh, float r) {
    return rounded_box(128 + (x - 64) * k, 124 + (y - 64) * k, hw * k, hh * k, r * k, 45);
  };
  const Rgba outline = {0.08f, 0.08f, 0.12f, 1};
  p.fill(box(60, 70, 12, 50, 10), outline);
  p.fill(box(60, 70, 8, 46, 7), handle);
  p.fill(box(80, 46, 40, 22, 9), outline);
  p.fill(box(80, 46, 36, 18, 7), head);
  p.fill(box(96, 62, 14, 18, 5), face);
  return p;
}

// A banknote behind a coin.
Picture cash_icon(Rgba note, Rgba coin, Rgba mark) {
  Picture p(128, 128);
  const Rgba outline = {0.08f, 0.08f, 0.12f, 1};
  p.fill(rounded_box(56, 58, 48, 30, 8, -12), outline);
  p.fill(rounded_box(56, 58, 44, 26, 6, -12), note);
  p.fill(circle(56, 58, 12), darker(note, 0.75f));
  p.fill(circle(88, 86, 30), outline);
  p.fill(circle(88, 86, 26), coin);
  p.fill(rounded_box(88, 86, 5, 14, 2), mark);
  return p;
}

Picture coin_icon(Rgba coin, Rgba mark) {
  Picture p(64, 64);
  p.fill(circle(32, 32, 30), {0.08f, 0.08f, 0.12f, 1});
  p.fill(circle(32, 32, 26), coin);
  p.fill(circle(32, 32, 19), darker(coin, 0.85f));
  p.fill(rounded_box(32, 32, 4, 11, 2), mark);
  return p;
}

// A pointing hand for the tutorial: palm, finger, thumb.
Picture hand_icon() {
  Picture p(128, 160);
  const Rgba outline = {0.08f, 0.08f, 0.12f, 1}, skin = {1, 0.86f, 0.72f, 1};
  p.fill(rounded_box(64, 30, 15, 30, 14), outline);
  p.fill(rounded_box(64, 100, 42, 44, 22), outline);
  p.fill(rounded_box(28, 96, 14, 26, 12, -30), outline);
  p.fill(rounded_box(64, 30, 11, 26, 11), skin);
  p.fill(rounded_box(64, 100, 38, 40, 20), skin);
  p.fill(rounded_box(28, 96, 10, 22, 10, -30), skin);
  return p;
}

// A ring with a gap at the top right and an arrowhead on one end: "play again".
Picture restart_icon() {
  Picture p(128, 128);
  const float cx = 64, cy = 66, R = 38, t = 9, gap_center = 60, half_gap = 28;
  auto ring = [=](float grow) {
    return [=](float x, float y) {
      const float dx = x - cx, dy = cy - y;
      const float a = std::atan2(dy, dx) * 180.0f / 3.14159265f;
      float off = std::fabs(a - gap_center);
      if (off > 180) off = 360 - off;
      const float in_gap = (half_gap - off) * R * 3.14159265f / 180.0f;
      return std::max(std::fabs(std::hypot(dx, dy) - R) - t - grow, in_gap - grow);
    };
  };
  // Arrowhead at the gap's clockwise end, pointing along the ring.
  const float ea = (gap_center - half_gap) * 3.14159265f / 180.0f;
  const float ax = cx + R * std::cos(ea), ay = cy - R * std::sin(ea);
  auto head = [=](float grow) {
    return [=](float x, float y) {
      // Triangle: apex towards the ring's clockwise direction (down-right at this angle).
      const float tx = std::sin(ea), ty = std::cos(ea);  // tangent, screen coordinates
      const float nx = std::cos(ea), ny = -std::sin(ea);  // outward normal
      const float u = (x - ax) * tx + (y - ay) * ty;      // along the tangent
      const float v = (x - ax) * nx + (y - ay) * ny;      // across the ring
      const float d1 = -u - 4;                             // back edge
      const float d2 = (u * 0.5f + std::fabs(v) * 0.87f) - 14;  // the two slanted edges
      return std::max(d1, d2) - grow;
    };
  };
  p.fill(ring(0), {1, 1, 1, 1});
  p.fill(head(0), {1, 1, 1, 1});
  return p;
}

// An upgrade card's face at half its reference size (460 x 350), with the darker lower edge.
Picture card_panel(Rgba fill) {
  Picture p(230, 175);
  p.fill(rounded_box(115, 87.5f, 114, 86.5f, 24), darker(fill, 0.62f));
  p.fill(rounded_box(115, 84, 114, 83, 24), fill);
  return p;
}

// A vertical gradient for full-screen backdrops, top colour first.
Picture gradient(Rgba top, Rgba bottom) {
  Picture p(4, 256);
  for (int y = 0; y < p.h; ++y) {
    const float t = y / float(p.h - 1);
    const Rgba c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t, 1};
    p.fill([y](float, float py) { return std::fabs(py - (y + 0.5f)) - 0.5f; }, c);
  }
  return p;
}

// Rolling hills for the loading screen: a far ridge behind a near one.
Picture hills() {
  Picture p(512, 320);
  p.fill(circle(120, 420, 300), rgb255(84, 170, 96));
  p.fill(circle(430, 460, 320), rgb255(84, 170, 96));
  p.fill(circle(260, 620, 420), rgb255(120, 206, 110));
  return p;
}

// Weapon skin: horizontal bands with a highlight, tiling vertically.
Picture skin(Rgba base) {
  Picture p(32, 32);
  p.fill([](float, float) { return -1.0f; }, base);
  p.fill(rounded_box(16, 8, 16, 3, 0), {1, 1, 1, 0.35f});
  p.fill(rounded_box(16, 24, 16, 2, 0), darker(base, 0.7f));
  return p;
}

// The explosive drum's wrap: red with dark rims, a hazard band of yellow and black stripes round
// the middle and a warning diamond on two sides. Rows run top (lid) to bottom.
Picture hazard_drum() {
  Picture p(128, 64);
  const Rgba red = rgb255(215, 40, 35), rim = rgb255(60, 20, 20), yellow = rgb255(255, 205, 30), ink = rgb255(25, 22, 25);
  p.fill([](float, float) { return -1.0f; }, red);
  for (float y : {3.0f, 61.0f}) p.fill(rounded_box(64, y, 64, 3, 0), rim);
  for (float y : {17.0f, 47.0f}) p.fill(rounded_box(64, y, 64, 1.2f, 0), darker(red, 0.7f));
  p.fill(rounded_box(64, 32, 64, 7, 0), yellow);
  for (int i = -2; i < 18; ++i) {
    const float x = float(i) * 8;
    p.fill([x](float px, float py) { return std::max(std::fabs((px - x) - (py - 32)) - 2.2f, std::fabs(py - 32) - 7); },
           ink);
  }
  for (float x : {32.0f, 96.0f}) {
    p.fill(rounded_box(x, 15, 8, 8, 1.5f, 45), ink);
    p.fill(rounded_box(x, 15, 6.5f, 6.5f, 1, 45), yellow);
    p.fill(rounded_box(x, 13.5f, 1.2f, 4, 0.6f), ink);
    p.fill(circle(x, 19.5f, 1.3f), ink);
  }
  return p;
}

// A crate face: planks with dark seams inside a frame, and a brace from corner to corner.
Picture crate_face() {
  Picture p(64, 64);
  const Rgba wood = rgb255(214, 150, 80), frame = rgb255(150, 96, 50), seam = rgb255(120, 76, 40);
  p.fill([](float, float) { return -1.0f; }, wood);
  for (float y : {22.0f, 32.0f, 42.0f}) p.fill(rounded_box(32, y, 32, 0.7f, 0), seam);
  p.fill(rounded_box(32, 32, 30, 5, 1, 45), frame);
  p.fill([](float x, float y) { return -std::min(std::min(x, 64 - x), std::min(y, 64 - y)) + 7; }, frame);
  p.fill([](float x, float y) { return std::fabs(std::min(std::min(x, 64 - x), std::min(y, 64 - y)) - 7) - 0.6f; },
         seam);
  return p;
}

}  // namespace

void build_images(Output& out) {
  const Rgba wood = rgb255(176, 110, 58), steel = rgb255(150, 162, 178), face = rgb255(214, 222, 232);
  const Rgba grey = rgb255(150, 150, 156), grey_dark = rgb255(110, 110, 116), grey_light = rgb255(190, 190, 196);
  const Rgba green = rgb255(88, 200, 96), gold = rgb255(255, 200, 40), gold_mark = rgb255(200, 130, 20);

  out.files["sprites/icon_hammer.png"] = hammer_icon(wood, steel, face).png();
  out.files["sprites/icon_hammer_gray.png"] = hammer_icon(grey_dark, grey, grey_light).png();
  out.files["icons/throwback.png"] = app_icon(wood, steel, face).png();
  out.files["sprites/icon_cash.png"] = cash_icon(green, gold, gold_mark).png();
  out.files["sprites/icon_cash_gray.png"] = cash_icon(grey, grey_light, grey_dark).png();
  out.files["sprites/icon_coin.png"] = coin_icon(gold, gold_mark).png();
  out.files["sprites/icon_coin_gray.png"] = coin_icon(grey_light, grey_dark).png();
  out.files["sprites/icon_hand.png"] = hand_icon().png();
  out.files["sprites/icon_restart.png"] = restart_icon().png();
  out.files["sprites/panel_gray.png"] = card_panel(rgb255(140, 144, 156)).png();
  out.files["sprites/panel_orange.png"] = card_panel(rgb255(255, 148, 41)).png();
  out.files["sprites/panel_blue.png"] = card_panel(rgb255(51, 143, 250)).png();
  out.files["sprites/bg_sky.png"] = gradient(rgb255(34, 96, 214), rgb255(128, 200, 255)).png();
  out.files["sprites/hills.png"] = hills().png();
  out.files["sprites/dummy.png"] = Picture(4, 4).png();
  out.files["textures/hammer_green.png"] = skin(rgb255(70, 200, 90)).png();
  out.files["textures/hammer_yellow.png"] = skin(rgb255(250, 210, 50)).png();
  out.files["textures/hazard_drum.png"] = hazard_drum().png();
  out.files["textures/crate_face.png"] = crate_face().png();
}

}  // namespace tbgen
