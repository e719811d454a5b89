// Geometry of the interface: images (plain, sprite, rounded with a darker lower edge, filled,
// shining) and text with its shadow, emitted into the draw list in draw order.
#include <algorithm>
#include <cmath>

#include "platform/scene/engine.h"
#include "platform/ui/ui_internal.h"

namespace tb::ui::detail {
namespace {

using ImagePtr = std::shared_ptr<const draw2d::Image>;

// A circle 64 pixels across: its quadrants are the corners of a nine-sliced rounded rect.
const ImagePtr& rounded_image() {
  // Built on the first call and shared after that. Painter joins triangles into one batch by
  // comparing image pointers, so handing out a new image per call would split the batches.
  static const ImagePtr image = [] {
    auto img = std::make_shared<draw2d::Image>();
    constexpr int n = 64;
    img->width = img->height = n;
    img->name = "rounded-corner";
    img->rgba.resize(n * n * 4);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // Distance from the pixel's centre to the middle of the image, hence the half-pixel
        // offsets.
        const float d = std::hypot(x + 0.5f - n / 2.0f, y + 0.5f - n / 2.0f);
        std::uint8_t* px = &img->rgba[std::size_t(y * n + x) * 4];
        px[0] = px[1] = px[2] = 255;
        // Fades over one pixel at the rim: a distance of 31.5 gives full alpha, 32 gives half and
        // 32.5 gives none.
        px[3] = std::uint8_t(std::clamp(n / 2.0f - d + 0.5f, 0.0f, 1.0f) * 255.0f);
      }
    return img;
  }();
  return image;
}

// A soft vertical band, clear at both sides, for the shine.
const ImagePtr& shine_image() {
  static const ImagePtr image = [] {
    auto img = std::make_shared<draw2d::Image>();
    constexpr int n = 64;
    img->width = n;
    img->height = 1;
    img->name = "shine";
    img->rgba.resize(n * 4);
    for (int x = 0; x < n; ++x) {
      const float t = (x + 0.5f) / n;
      std::uint8_t* px = &img->rgba[std::size_t(x) * 4];
      px[0] = px[1] = px[2] = 255;
      // Squared sine: about 0 at both ends and close to 255 in the middle, with no hard edge on
      // either side.
      px[3] = std::uint8_t(std::pow(std::sin(t * math::kPi), 2.0f) * 255.0f);
    }
    return img;
  }();
  return image;
}

// Turns local geometry into screen triangles, grouped into batches by image. The batches of the
// previous frame are overwritten in place, and used_ counts those filled so far. begin() must run
// before an item's shapes, since it sets the matrix they go through.
class Painter {
 public:
  explicit Painter(draw2d::DrawList& list) : list_(list) {}
  // Batches past used_ still hold an earlier frame's triangles, so the list is right only after
  // the painter is destroyed.
  ~Painter() { list_.batches.resize(used_); }

  void begin(const Item& item) {
    // A projected canvas needs each vertex sent through the projection function; the others get by
    // with one matrix straight to the screen.
    projected_ = item.map->projected;
    if (projected_) to_world_ = item.map->to_world * item.to_canvas;
    else to_screen_ = item.map->to_screen * item.to_canvas;
  }

  void triangle(const ImagePtr& image, Color c, Vec2 a, Vec2 b, Vec2 d, Vec2 ua, Vec2 ub, Vec2 ud) {
    auto& v = batch(image).vertices;
    v.push_back({screen(a), ua, c});
    v.push_back({screen(b), ub, c});
    v.push_back({screen(d), ud, c});
  }

  // An axis-aligned quad in local units, cut to clip with its texture coordinates.
  void quad(const ImagePtr& image, Color c, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const UiRect* clip = nullptr) {
    Vec2 q0 = p0, q1 = p1;
    if (clip) {
      q0 = glm::max(q0, clip->min);
      q1 = glm::min(q1, clip->max());
    }
    // Drops quads that the clip leaves empty. It also guarantees that span is above zero on both
    // axes before the division below.
    if (q1.x <= q0.x || q1.y <= q0.y) return;
    const Vec2 span = p1 - p0;
    // Texture coordinates follow the cut: a quad from 0 to 100 clipped at 40, with u from 0 to 1,
    // ends at u = 0.4, so the picture is cropped and not squeezed.
    const auto uv = [&](Vec2 q) { return uv0 + (q - p0) / span * (uv1 - uv0); };
    const Vec2 a = q0, b{q1.x, q0.y}, d = q1, e{q0.x, q1.y};
    triangle(image, c, a, b, d, uv(a), uv(b), uv(d));
    triangle(image, c, a, d, e, uv(a), uv(d), uv(e));
  }

 private:
  Vec2 screen(Vec2 local) const {
    if (!projected_) return apply(to_screen_, local);
    const auto& project = world_to_screen();
    const auto p = project ? project(Vec3(to_world_ * Vec4(local, 0, 1))) : std::nullopt;
    // A point that cannot be projected is sent far off the screen instead of being skipped, which
    // keeps three vertices to a triangle.
    return p ? Vec2(*p) : Vec2(-1e6f);
  }

  draw2d::Batch& batch(const ImagePtr& image) {
    // Only the latest batch may be extended. Adding to an earlier one would draw the new triangles
    // beneath whatever came between, so image A, text, image A makes three batches.
    if (used_ > 0 && list_.batches[used_ - 1].image == image) return list_.batches[used_ - 1];
    if (used_ == list_.batches.size()) list_.batches.emplace_back();
    draw2d::Batch& b = list_.batches[used_++];
    b.image = image;
    b.vertices.clear();  // keeps its capacity from earlier frames
    return b;
  }

  draw2d::DrawList& list_;
  std::size_t used_ = 0;
  bool projected_ = false;
  Mat4 to_screen_{1};
  Mat4 to_world_{1};
};

// Nine slices of the circle image: corners keep their radius whatever the rect's size.
void rounded(Painter& p, const UiRect& r, float radius, Color c, const UiRect* clip) {
  // Held to half the shorter side so that opposite corners do not overlap: a radius of 16 on a 100
  // by 20 rect becomes 10.
  radius = std::max(0.0f, std::min({radius, r.size.x * 0.5f, r.size.y * 0.5f}));
  const float xs[4] = {r.min.x, r.min.x + radius, r.max().x - radius, r.max().x};
  const float ys[4] = {r.min.y, r.min.y + radius, r.max().y - radius, r.max().y};
  // The middle slices sample the single point 0.5, the opaque centre of the circle, so the curve
  // shows in the corners alone.
  const float uvs[4] = {0, 0.5f, 0.5f, 1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Slices without area are left out, such as the middle row when the radius is half the
      // height.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      p.quad(rounded_image(), c, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {uvs[i], uvs[j]}, {uvs[i + 1], uvs[j + 1]}, clip);
    }
}

Vec2 on_boundary(const UiRect& r, float angle) {
  const Vec2 h = r.size * 0.5f, d{std::cos(angle), std::sin(angle)};
  // Finds how far a ray from the centre runs before it meets the nearer side. For a 200 by 100
  // rect, angle 0 gives 100 and a quarter turn gives 50. An axis the ray barely moves along is
  // skipped to avoid dividing by nearly zero.
  float t = 1e30f;
  if (std::abs(d.x) > 1e-6f) t = std::min(t, h.x / std::abs(d.x));
  if (std::abs(d.y) > 1e-6f) t = std::min(t, h.y / std::abs(d.y));
  return r.center() + d * t;
}

// A pie of the rect from the origin side's middle, split at the corners so it covers exactly.
void radial(Painter& p, const ImagePtr& image, Color c, const UiRect& r, float amount, int origin, bool clockwise) {
  constexpr float two_pi = 2 * math::kPi;
  // Origins 0 to 3 start at the middle of the bottom, right, top and left side, with y growing
  // upward. Other values are clamped to the nearest of these.
  const float starts[4] = {-math::kPi / 2, 0, math::kPi / 2, math::kPi};
  const float start = starts[std::clamp(origin, 0, 3)];
  const float dir = clockwise ? -1.0f : 1.0f;
  const float total = amount * two_pi;
  const Vec2 h = r.size * 0.5f;
  // Room for the start, at most four corners and the end of the sweep.
  float cuts[6] = {0};
  int n = 1;
  for (float corner : {std::atan2(h.y, h.x), std::atan2(h.y, -h.x), std::atan2(-h.y, -h.x), std::atan2(-h.y, h.x)}) {
    // The corner's distance from the start, measured in the direction of the sweep. For a square
    // filled by half anticlockwise from the bottom, the corners at 45 and 135 degrees fall inside
    // the 180 degree sweep, which makes three triangles.
    const float s = math::repeat((corner - start) * dir, two_pi);
    if (s > 0 && s < total) cuts[n++] = s;
  }
  for (int i = 2; i < n; ++i)  // at most four corners: a plain insertion sort
    for (int j = i; j > 1 && cuts[j - 1] > cuts[j]; --j) std::swap(cuts[j - 1], cuts[j]);
  // Goes in after the sort, as it is larger than the corner cuts kept above.
  cuts[n++] = total;
  const auto uv = [&](Vec2 q) { return (q - r.min) / r.size; };
  const Vec2 centre = r.center();
  for (int i = 0; i + 1 < n; ++i) {
    const Vec2 a = on_boundary(r, start + dir * cuts[i]), b = on_boundary(r, start + dir * cuts[i + 1]);
    p.triangle(image, c, centre, a, b, uv(centre), uv(a), uv(b));
  }
}

void draw_image(Painter& p, const Image& img, const UiRect& r) {
  if (r.size.x <= 0 || r.size.y <= 0) return;
  Color c = img.color;
  // Tints just the image that sits on the button's own object; images on its children keep their
  // colour.
  if (const Button* b = img.object().get_component<Button>(); b && b->pressed()) c *= b->pressed_color;
  const float f = img.fill_amount();
  // Horizontal and vertical fills shrink this clip and leave the shape alone, so corners and
  // texture stay in place as the amount changes.
  UiRect clip = r;
  if (img.fill_method == FillMethod::horizontal) {
    clip.size.x = r.size.x * f;
    // Origin 1 fills from the far side: a width of 200 at 0.25 keeps 150 to 200.
    if (img.fill_origin == 1) clip.min.x = r.max().x - clip.size.x;
  } else if (img.fill_method == FillMethod::vertical) {
    clip.size.y = r.size.y * f;
    if (img.fill_origin == 1) clip.min.y = r.max().y - clip.size.y;
  }
  // An empty fill leaves before the shine as well.
  if (img.fill_method != FillMethod::none && f <= 0) return;
  const ImagePtr sprite = img.sprite ? img.sprite->image : nullptr;
  if (c.a > 0) {
    if (img.fill_method == FillMethod::radial) {
      radial(p, img.style == ImageStyle::rounded && !sprite ? rounded_image() : sprite, c, r, f, img.fill_origin,
             img.fill_clockwise);
    } else if (img.style == ImageStyle::rounded) {
      UiRect face = r;
      if (img.lower_edge) {
        // The edge is 12% of the height and at most 14 units: 50 high gives 6. The darker shape is
        // drawn first over the whole rect, and the face, raised by the edge, then covers all but
        // the strip at the bottom.
        const float edge = std::min(r.size.y * 0.12f, 14.0f);
        rounded(p, r, img.corner_radius, Color(Vec3(c) * 0.62f, c.a), &clip);
        face.min.y += edge;
        face.size.y -= edge;
      }
      rounded(p, face, img.corner_radius, c, &clip);
    } else {
      p.quad(sprite, c, r.min, r.max(), {0, 0}, {1, 1}, &clip);
    }
  }
  if (img.shine) {
    // Sweeps across in the first part of each period, then rests, so it reads as a glint.
    constexpr float period = 2.2f, moving = 0.55f;
    // Runs from 0 to 1 in the first 1.21 of each 2.2 seconds, and the part above 1 is the rest.
    // Unscaled time keeps it independent of the game's time scale.
    const float phase = float(math::repeat(float(engine().clock().unscaled_time), period)) / (period * moving);
    if (phase < 1) {
      const float band = std::max(r.size.x * 0.3f, 20.0f);
      // Starts one band width before the left side and ends at the right side: for a width of 200
      // the band is 60 and x goes from -60 to 200 relative to the rect. The clip hides what sticks
      // out.
      const float x = r.min.x - band + phase * (r.size.x + band);
      p.quad(shine_image(), Color(1, 1, 1, 0.45f * img.color.a), {x, r.min.y}, {x + band, r.max().y}, {0, 0}, {1, 1}, &clip);
    }
  }
}

void draw_text(Painter& p, const Text& text, const UiRect& r) {
  const Font& f = font(text.bold);
  if (!f.ok || text.text.empty()) return;
  // Reused between calls, so drawing text does not allocate buffers once they have grown.
  static thread_local std::vector<unsigned> codes;
  static thread_local std::vector<float> widths;
  decode_utf8(text.text, codes);
  const float k = text.font_size / f.bake_px;
  // There is one width per line, starting with the first, so widths.size() is also the line count.
  widths.assign(1, 0);
  for (unsigned cp : codes) {
    if (cp == '\n') { widths.push_back(0); continue; }
    // '?' lies in the baked ASCII range, so a usable font has it and g is not null.
    const Glyph* g = f.glyph(cp) ? f.glyph(cp) : f.glyph('?');
    widths.back() += g->advance * k;
  }
  const float line_h = (f.ascent - f.descent + f.line_gap) * k;
  const float block_h = line_h * float(widths.size());
  const int align = int(text.alignment);
  // The alignment is a three by three grid read row by row from the top left: 5 means column 2,
  // row 1, which is right and middle.
  const int col = align % 3, row = align / 3;
  const float top = row == 0 ? r.max().y : row == 1 ? r.center().y + block_h * 0.5f : r.min.y + block_h;
  const auto emit = [&](Vec2 offset, Color c) {
    std::size_t line = 0;
    // Baselines are counted downward from the top of the block, the first lying one ascent below
    // it.
    float base = top - f.ascent * k;
    const auto line_x = [&](std::size_t i) {
      return col == 0 ? r.min.x : col == 1 ? r.center().x - widths[i] * 0.5f : r.max().x - widths[i];
    };
    float x = line_x(0);
    for (unsigned cp : codes) {
      if (cp == '\n') {
        base -= line_h;
        // Both passes break lines at the same character, so the index stays within widths.
        x = line_x(++line);
        continue;
      }
      const Glyph* g = f.glyph(cp) ? f.glyph(cp) : f.glyph('?');
      const Vec2 pen = Vec2(x, base) + offset;
      // A glyph without width, such as a space, draws nothing but still moves the pen. No clip is
      // passed, so long text runs past its rect.
      if (g->offset1.x > g->offset0.x)
        p.quad(f.atlas, c, pen + g->offset0 * k, pen + g->offset1 * k, g->uv0, g->uv1);
      x += g->advance * k;
    }
  };
  if (text.shadow) {
    // Two offsets at low alpha read as a soft shadow.
    const float s = text.font_size;
    // Multiplied by the text's own alpha, so the shadow fades out together with the text.
    const float a = text.shadow_color.a * text.color.a;
    emit({s * 0.03f, -s * 0.05f}, Color(Vec3(text.shadow_color), a * 0.6f));
    emit({s * 0.05f, -s * 0.08f}, Color(Vec3(text.shadow_color), a * 0.4f));
  }
  // Comes last so that the text covers its shadow.
  emit({0, 0}, text.color);
}

}  // namespace

void draw(draw2d::DrawList& out, const std::vector<Item>& items) {
  Painter p(out);
  for (const Item& item : items) {
    p.begin(item);
    // Items are drawn in list order, later ones on top. A graphic that is neither Image nor Text
    // is passed over.
    if (auto* img = dynamic_cast<const Image*>(item.graphic)) draw_image(p, *img, item.rect);
    else if (auto* text = dynamic_cast<const Text*>(item.graphic)) draw_text(p, *text, item.rect);
  }
}

}  // namespace tb::ui::detail

void tb::ui::build_draw_list(draw2d::DrawList& out) { detail::draw(out, detail::collect()); }

void tb::ui::draw_overlay(draw2d::DrawList& out, const std::vector<OverlayGraphic>& graphics) {
  detail::CanvasMap screen;  // canvas units are screen pixels
  screen.visible = true;
  // The items point at the local map above, which therefore has to outlive the draw call.
  std::vector<detail::Item> items;
  items.reserve(graphics.size());
  for (const OverlayGraphic& g : graphics)
    items.push_back({g.graphic, &screen, Mat4(1), UiRect{g.min, g.max - g.min}});
  detail::draw(out, items);
}
