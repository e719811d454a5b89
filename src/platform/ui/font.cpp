// Glyph atlases baked with stb_truetype, one per face, on first use.
#include <cstdio>
#include <fstream>
#include <iterator>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#include "platform/log/log.h"
#include "platform/scene/asset_registry.h"
#include "platform/ui/ui_internal.h"

namespace tb::ui::detail {
namespace {

// Bakes a typeface into one atlas image plus glyph boxes and line metrics, all at a fixed pixel
// size that users scale to their own font size. font() is the way in: it drops both faces when the
// content root changes and bakes a face when its slot is empty. A failed bake is kept too, with ok
// unset, so it is not retried or logged on each call. Measuring and drawing text read the same
// tables.
constexpr float kBakePx = 72;
constexpr int kAtlasSize = 1024;
constexpr int kFirst = 32, kCount = 95;  // printable ASCII

// The faces shipped with the content; tests may name other files.
constexpr const char* kContentFonts[2] = {"fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf"};

struct Fonts {
  std::string files[2];            // empty: the content root's
  // Null means not baked yet; a face that failed to load is not null.
  std::unique_ptr<Font> loaded[2];
  std::uint32_t generation = 0;    // of the content root the faces were read from
};

Fonts& fonts() {
  static Fonts f;
  return f;
}

void to_glyphs(const stbtt_packedchar* packed, int n, std::vector<Glyph>& out) {
  out.resize(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    const stbtt_packedchar& p = packed[i];
    Glyph& g = out[std::size_t(i)];
    // stb_truetype counts y downward from the baseline and the interface counts it upward, so
    // signs flip and top and bottom swap: yoff -50 and yoff2 10 become 50 and -10.
    g.offset0 = {p.xoff, -p.yoff2};
    g.offset1 = {p.xoff2, -p.yoff};
    // uv0 belongs to the lower corner, hence y1 here. The v values still run downward until bake()
    // flips them.
    g.uv0 = {p.x0 / float(kAtlasSize), p.y1 / float(kAtlasSize)};
    g.uv1 = {p.x1 / float(kAtlasSize), p.y0 / float(kAtlasSize)};
    g.advance = p.xadvance;
  }
}

std::string read_font(const std::string& file, std::string& error) {
  if (file.empty()) return {};
  std::ifstream in(file, std::ios::binary);
  if (!in) error = "no file " + file;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::unique_ptr<Font> bake(const std::string& file, bool bold) {
  auto font = std::make_unique<Font>();
  std::string error;
  // An empty name reads the default face through the asset reader; a given name is opened directly
  // as a file.
  const std::string bytes = file.empty() ? assets::read_file(kContentFonts[bold ? 1 : 0], error).value_or("")
                                         : read_font(file, error);
  // Points into bytes, which must stay alive until the metrics have been read. The finished Font
  // keeps nothing of it.
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  stbtt_fontinfo info;
  // stb_truetype is given no length, so empty data has to be ruled out before it looks at the
  // header.
  if (bytes.empty() || !stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, 0))) {
    const std::string name = file.empty() ? kContentFonts[bold ? 1 : 0] : file;
    log_error("font " + name + ": " + (error.empty() ? "unreadable" : error) + "; text is not drawn");
    return font;
  }
  std::vector<unsigned char> alpha(std::size_t(kAtlasSize) * kAtlasSize);
  stbtt_pack_context pack;
  stbtt_packedchar ascii[kCount], latin[96];
  // Two pixels of padding keep neighbouring glyphs from bleeding into each other when the atlas is
  // filtered.
  stbtt_PackBegin(&pack, alpha.data(), kAtlasSize, kAtlasSize, 0, 2, nullptr);
  // Packs ASCII and then codes 160 to 255. If either range does not fit, the whole face counts as
  // failed.
  const bool ok = stbtt_PackFontRange(&pack, data, 0, kBakePx, kFirst, kCount, ascii) &&
                  stbtt_PackFontRange(&pack, data, 0, kBakePx, 160, 96, latin);
  // Runs before the result is tested, so the packer's memory is released on failure too.
  stbtt_PackEnd(&pack);
  if (!ok) {
    log_warning("font atlas too small for " + file);
    return font;
  }
  to_glyphs(ascii, kCount, font->glyphs);
  to_glyphs(latin, 96, font->latin1);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  // Uses the same size as the packing, so line metrics and glyph advances share one scale.
  const float scale = stbtt_ScaleForPixelHeight(&info, kBakePx);
  font->ascent = ascent * scale;
  // stb_truetype gives the descent as a negative number below the baseline, which is why line
  // heights subtract it.
  font->descent = descent * scale;
  font->line_gap = gap * scale;
  font->bake_px = kBakePx;
  auto atlas = std::make_shared<draw2d::Image>();
  atlas->width = atlas->height = kAtlasSize;
  atlas->name = bold ? "glyphs-bold" : "glyphs";
  // Rows flipped so that v grows upward like the screen.
  atlas->rgba.resize(alpha.size() * 4);
  for (int y = 0; y < kAtlasSize; ++y)
    for (int x = 0; x < kAtlasSize; ++x) {
      // Atlas row 0 lands in row 1023, and so on down.
      std::uint8_t* px = &atlas->rgba[(std::size_t(kAtlasSize - 1 - y) * kAtlasSize + x) * 4];
      px[0] = px[1] = px[2] = 255;
      px[3] = alpha[std::size_t(y) * kAtlasSize + x];
    }
  for (Glyph* set : {font->glyphs.data(), font->latin1.data()}) {
    const std::size_t n = set == font->glyphs.data() ? font->glyphs.size() : font->latin1.size();
    for (std::size_t i = 0; i < n; ++i) {
      // Matches the flipped rows: v of 0.75 becomes 0.25. Changing one flip without the other
      // would show the wrong glyphs.
      set[i].uv0.y = 1.0f - set[i].uv0.y;
      set[i].uv1.y = 1.0f - set[i].uv1.y;
    }
  }
  font->atlas = std::move(atlas);
  // Set last, so each early return above hands back a font that is marked unusable.
  font->ok = true;
  return font;
}

}  // namespace

const Glyph* Font::glyph(unsigned cp) const {
  // The table starts at code 32, so '!' (33) is entry 1. Codes outside both tables give null, and
  // callers then fall back to '?'.
  if (cp >= kFirst && cp < unsigned(kFirst + kCount) && !glyphs.empty()) return &glyphs[cp - kFirst];
  if (cp >= 160 && cp < 256 && !latin1.empty()) return &latin1[cp - 160];
  return nullptr;
}

const Font& font(bool bold) {
  Fonts& f = fonts();
  // Dropping the faces here ends the life of references returned earlier, so callers should not
  // hold them across a change of root.
  if (f.generation != assets::root_generation()) {
    f.loaded[0].reset();
    f.loaded[1].reset();
    f.generation = assets::root_generation();
  }
  auto& slot = f.loaded[bold ? 1 : 0];
  if (!slot) slot = bake(f.files[bold ? 1 : 0], bold);
  return *slot;
}

void decode_utf8(std::string_view s, std::vector<unsigned>& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many bytes follow, and -1 marks a byte that cannot start a
    // character.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A bad lead byte or a sequence cut off by the end gives one '?' and moves on by a single
    // byte.
    if (extra < 0 || i + std::size_t(extra) >= s.size()) {
      out.push_back('?');
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte. C3 A9 gives 3, then 3 * 64 + 41 = 233.
    unsigned cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + std::size_t(k)]) & 0x3F);
    out.push_back(cp);
    i += std::size_t(extra) + 1;
  }
}

}  // namespace tb::ui::detail

namespace tb {

void ui::set_font_files(std::string regular_ttf, std::string bold_ttf) {
  auto& f = detail::fonts();
  f.files[0] = std::move(regular_ttf);
  f.files[1] = std::move(bold_ttf);
  // The next font() call bakes from the new names; references to the old faces end here.
  f.loaded[0].reset();
  f.loaded[1].reset();
}

bool ui::font_available(bool bold) { return detail::font(bold).ok; }

Vec2 Text::measure() const {
  const auto& f = ui::detail::font(bold);
  if (!f.ok) return Vec2(0);
  const float k = font_size / f.bake_px;
  float width = 0, line = 0;
  // Starts at one, so empty text measures no width but one line of height.
  int lines = 1;
  static thread_local std::vector<unsigned> codes;
  ui::detail::decode_utf8(text, codes);
  for (unsigned cp : codes) {
    if (cp == '\n') {
      width = std::max(width, line);
      line = 0;
      ++lines;
      continue;
    }
    const auto* g = f.glyph(cp);
    if (!g) g = f.glyph('?');
    line += g->advance * k;
  }
  // The last line has no newline after it and is counted here.
  width = std::max(width, line);
  const float line_height = (f.ascent - f.descent + f.line_gap) * k;
  return {width, line_height * float(lines)};
}

}  // namespace tb
