#pragma once
// The 2D draw list: what the interface canvas hands the renderer each frame.
// The ui module fills it (screen-space quads in window pixels, origin bottom left, y up, already
// laid out and clipped to fill amounts); the desktop renderer draws it over the 3D view in order.
// Notes: valid from the ui module's render phase until the next frame. While no renderer draws it
//        (headless, the default) the list is left empty and the interface is laid out only when
//        a pointer hit test asks for it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/math.h"

namespace tb::draw2d {

// CPU-side RGBA8 pixels; the renderer uploads it once per version. An image read from a file keeps
// the file's bytes until a renderer first asks for the pixels (decode), since a headless run never does.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4, rows bottom to top (v = 0 is the first row)
  std::uint32_t version = 1;       // bump after changing pixels
  std::string name;                // for diagnostics
  std::string png;                 // the file's bytes while not decoded into rgba yet
};

// Decodes the image's pending file bytes into rgba (true at once when none are pending). False with
// error when they do not decode; the bytes are dropped either way, so a bad file is reported once.
bool decode(const Image& image, std::string& error);

struct Vertex {
  Vec2 position;  // window pixels, origin bottom left
  Vec2 uv;        // 0..1 in the image
  Color color;
};

// Triangles sharing one image (null: plain colour).
struct Batch {
  std::shared_ptr<const Image> image;
  std::vector<Vertex> vertices;  // three per triangle
};

struct DrawList {
  std::vector<Batch> batches;  // drawn in order
  void clear() { batches.clear(); }
};

DrawList& current();  // the list of the frame being drawn
bool drawn();                  // a renderer draws the list each frame
void set_drawn(bool drawn);    // a renderer says so when it opens and when it closes

}  // namespace tb::draw2d
