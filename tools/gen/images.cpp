// Pictures drawn from distance functions: interface icons (sprites) and weapon skins (textures).
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <stb_image_write.h>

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

// A stage bar of the home map: a pill with a darker lower edge and a light upper band.
Picture stage_bar(Rgba fill) {
  Picture p(96, 40);
  p.fill(rounded_box(48, 21, 47, 18.5f, 18), darker(fill, 0.6f));
  p.fill(rounded_box(48, 18, 47, 17, 17), fill);
  p.fill(rounded_box(48, 11, 38, 4, 4), {1, 1, 1, 0.35f});
  return p;
}

// The pointer over a level stage: a gold arrow pointing down, outlined.
Picture arrow_icon() {
  Picture p(96, 112);
  const Rgba outline = {0.08f, 0.08f, 0.12f, 1}, gold = rgb255(255, 206, 40);
  auto arrow = [](float grow) {
    return [grow](float x, float y) {
      const float stem = std::max(std::fabs(x - 48) - 16, std::max(8 - y, y - 60)) - grow;
      // The head: a triangle whose point is at the bottom.
      const float u = y - 104, v = std::fabs(x - 48);
      const float head = std::max(-(y - 50), (v * 0.9f + u * 0.55f)) - grow;
      return std::min(stem, head);
    };
  };
  p.fill(arrow(6), outline);
  p.fill(arrow(0), gold);
  p.fill(rounded_box(42, 30, 5, 18, 4), {1, 1, 1, 0.4f});
  return p;
}

// The pointer over the boss stage: the monster's green head with horns and tusks.
Picture boss_head_icon() {
  Picture p(112, 112);
  const Rgba outline = {0.08f, 0.08f, 0.12f, 1}, ogre = rgb255(125, 170, 80), dark = rgb255(70, 110, 50);
  const Rgba ivory = rgb255(240, 230, 200), glow = rgb255(255, 235, 70);
  for (float side : {-1.0f, 1.0f}) {
    p.fill(rounded_box(56 + side * 34, 20, 9, 20, 8, side * 28), outline);
    p.fill(rounded_box(56 + side * 34, 20, 5, 16, 5, side * 28), ivory);
  }
  p.fill(circle(56, 62, 44), outline);
  p.fill(circle(56, 62, 39), ogre);
  p.fill(rounded_box(56, 44, 30, 6, 3), dark);  // brow
  for (float side : {-1.0f, 1.0f}) {
    p.fill(circle(56 + side * 16, 56, 8), outline);
    p.fill(circle(56 + side * 16, 56, 5), glow);
    p.fill(rounded_box(56 + side * 14, 88, 4, 9, 3), ivory);  // tusks
  }
  p.fill(rounded_box(56, 82, 20, 4, 3), outline);  // mouth
  return p;
}

// A picture of a stretch's world for the home map: sky, ground and its landmarks.
enum class World { park, canyon, frozen };
Picture world_picture(World w) {
  Picture p(192, 120);
  struct Look { Rgba sky_top, sky_low, far, near; };
  const Look look = w == World::park     ? Look{rgb255(80, 150, 240), rgb255(190, 225, 255), rgb255(110, 190, 110), rgb255(80, 165, 80)}
                    : w == World::canyon ? Look{rgb255(240, 150, 80), rgb255(255, 215, 150), rgb255(200, 110, 60), rgb255(230, 170, 90)}
                                         : Look{rgb255(70, 90, 170), rgb255(170, 200, 240), rgb255(200, 220, 240), rgb255(240, 245, 255)};
  for (int y = 0; y < p.h; ++y) {
    const float t = y / float(p.h - 1);
    const Rgba c{look.sky_top.r + (look.sky_low.r - look.sky_top.r) * t, look.sky_top.g + (look.sky_low.g - look.sky_top.g) * t,
                 look.sky_top.b + (look.sky_low.b - look.sky_top.b) * t, 1};
    p.fill([y](float, float py) { return std::fabs(py - (y + 0.5f)) - 0.5f; }, c);
  }
  if (w == World::canyon) {
    p.fill(circle(150, 26, 14), rgb255(255, 245, 200));
    p.fill(rounded_box(40, 70, 30, 40, 4), look.far);
    p.fill(rounded_box(150, 62, 26, 48, 4), darker(look.far, 0.85f));
  } else if (w == World::frozen) {
    p.fill(circle(40, 24, 10), rgb255(245, 245, 255));
    p.fill([](float x, float y) { return std::max(std::fabs(x - 120) * 0.8f + (y - 100), 40 - y); }, look.far);
    p.fill([](float x, float y) { return std::max(std::fabs(x - 60) * 0.9f + (y - 110), 55 - y); }, darker(look.far, 0.9f));
  } else {
    p.fill(circle(160, 22, 12), rgb255(255, 240, 150));
    p.fill(circle(50, 150, 80), look.far);
    p.fill(circle(160, 160, 85), look.far);
  }
  p.fill([](float, float y) { return 92 - y; }, look.near);
  for (float x : {24.0f, 96.0f, 168.0f}) {
    if (w == World::park) {
      p.fill(rounded_box(x, 86, 3, 10, 1), rgb255(120, 80, 50));
      p.fill(circle(x, 72, 13), rgb255(60, 150, 70));
    } else if (w == World::canyon) {
      p.fill(rounded_box(x, 80, 5, 16, 5), rgb255(60, 150, 80));
      p.fill(rounded_box(x - 9, 78, 3, 7, 3), rgb255(60, 150, 80));
    } else {
      p.fill(rounded_box(x, 80, 6, 15, 2, 20), rgb255(150, 210, 250));
    }
  }
  // Framed with rounded corners: a window onto the stretch.
  Picture framed(p.w, p.h);
  const auto inside = rounded_box(96, 60, 96, 60, 16);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const float cover = std::clamp(0.5f - inside(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
      const std::size_t i = (std::size_t(y) * p.w + x) * 4;
      for (int k = 0; k < 3; ++k) framed.px[i + k] = p.px[i + k];
      framed.px[i + 3] = p.px[i + 3] * cover;
    }
  return framed;
}

// A speaker, with sound waves when on and a cross when off, in white for a coloured button.
Picture speaker_icon(bool on) {
  Picture p(128, 128);
  const Rgba white{1, 1, 1, 1};
  p.fill(rounded_box(34, 64, 14, 18, 4), white);
  p.fill([](float x, float y) { return std::max(std::max(x - 72, 36 - x), std::fabs(y - 64) - (x - 36) * 0.9f - 14); }, white);
  if (on) {
    for (float r : {20.0f, 36.0f})
      p.fill([r](float x, float y) {
        const float d = std::fabs(std::hypot(x - 70, y - 64) - r) - 4.5f;
        return std::max(d, std::fabs(y - 64) - (x - 70) * 1.1f);
      }, white);
  } else {
    p.fill(rounded_box(98, 64, 26, 5, 4, 45), white);
    p.fill(rounded_box(98, 64, 26, 5, 4, -45), white);
  }
  return p;
}

// The hit flash: white at the screen's edges fading to nothing over the middle.
Picture edge_flash() {
  Picture p(64, 112);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const float dx = std::fabs((x + 0.5f) / p.w - 0.5f) * 2, dy = std::fabs((y + 0.5f) / p.h - 0.5f) * 2;
      const float edge = std::clamp((std::max(dx, dy) - 0.55f) / 0.45f, 0.0f, 1.0f);
      float* px = &p.px[(std::size_t(y) * p.w + x) * 4];
      px[0] = px[1] = px[2] = 1;
      px[3] = edge * edge;
    }
  return p;
}

// A banknote for the flying cash.
Picture note_icon() {
  Picture p(128, 80);
  const Rgba outline = {0.08f, 0.08f, 0.12f, 1}, note = rgb255(88, 200, 96), mark = rgb255(40, 130, 60);
  p.fill(rounded_box(64, 40, 60, 36, 8), outline);
  p.fill(rounded_box(64, 40, 56, 32, 6), note);
  p.fill(rounded_box(64, 40, 48, 24, 4), darker(note, 0.85f));
  p.fill(circle(64, 40, 13), note);
  p.fill(rounded_box(64, 40, 3, 9, 1), mark);
  return p;
}

}  // namespace

void build_images(Output& out) {
  const Rgba wood = rgb255(176, 110, 58), steel = rgb255(150, 162, 178), face = rgb255(214, 222, 232);
  const Rgba grey = rgb255(150, 150, 156), grey_dark = rgb255(110, 110, 116), grey_light = rgb255(190, 190, 196);
  const Rgba green = rgb255(88, 200, 96), gold = rgb255(255, 200, 40), gold_mark = rgb255(200, 130, 20);

  out.files["sprites/icon_hammer.png"] = hammer_icon(wood, steel, face).png();
  out.files["sprites/icon_hammer_gray.png"] = hammer_icon(grey_dark, grey, grey_light).png();
  out.files["sprites/icon_hammer_green.png"] = hammer_icon(wood, rgb255(70, 200, 90), rgb255(160, 240, 170)).png();
  out.files["sprites/icon_hammer_gold.png"] = hammer_icon(wood, rgb255(240, 180, 30), rgb255(255, 230, 140)).png();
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
  out.files["sprites/bar_grey.png"] = stage_bar(rgb255(120, 126, 148)).png();
  out.files["sprites/bar_green.png"] = stage_bar(rgb255(70, 200, 90)).png();
  out.files["sprites/bar_yellow.png"] = stage_bar(rgb255(255, 214, 40)).png();
  out.files["sprites/pointer_arrow.png"] = arrow_icon().png();
  out.files["sprites/pointer_boss.png"] = boss_head_icon().png();
  out.files["sprites/world_park.png"] = world_picture(World::park).png();
  out.files["sprites/world_canyon.png"] = world_picture(World::canyon).png();
  out.files["sprites/world_frozen.png"] = world_picture(World::frozen).png();
  out.files["sprites/icon_sound_on.png"] = speaker_icon(true).png();
  out.files["sprites/icon_sound_off.png"] = speaker_icon(false).png();
  out.files["sprites/flash_edges.png"] = edge_flash().png();
  out.files["sprites/icon_note.png"] = note_icon().png();
  out.files["textures/hammer_green.png"] = skin(rgb255(70, 200, 90)).png();
  out.files["textures/hammer_yellow.png"] = skin(rgb255(250, 210, 50)).png();
  out.files["textures/hazard_drum.png"] = hazard_drum().png();
  out.files["textures/crate_face.png"] = crate_face().png();
}

}  // namespace tbgen
