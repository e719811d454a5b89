// Primitive shapes and authored meshes, built once as flat-shaded triangle soups.
#include <array>

#include <nlohmann/json.hpp>

#include "platform/render/render.h"

namespace tb {
namespace {

constexpr int kSegments = 14;  // around round shapes: few enough to read as low-poly

// Flips a triangle of a convex, origin-centred shape so its normal points outward.
void add_outward(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec2 ua, Vec2 ub, Vec2 uc) {
  // The sum a + b + c points from the origin towards the triangle's centre, so a negative dot
  // product means the normal faces inward. Swapping b and c reverses the winding, and their uvs
  // swap too so each stays with its corner.
  const Vec3 n = glm::cross(b - a, c - a);
  if (glm::dot(n, a + b + c) < 0) m.add_triangle(a, c, b, ua, uc, ub);
  else m.add_triangle(a, b, c, ua, ub, uc);
}

void add_quad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, bool outward = true) {
  // a b c d counter-clockwise around the face
  if (outward) {
    add_outward(m, a, b, c, {0, 0}, {1, 0}, {1, 1});
    add_outward(m, a, c, d, {0, 0}, {1, 1}, {0, 1});
  } else {
    m.add_triangle(a, b, c, {0, 0}, {1, 0}, {1, 1});
    m.add_triangle(a, c, d, {0, 0}, {1, 1}, {0, 1});
  }
}

Mesh make_cube() {
  Mesh m;
  const float h = 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (float s : {-h, h}) {
      Vec3 p[4];
      // The other two axes in cyclic order: for axis 1 (y), u is 2 (z) and v is 0 (x).
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
      for (int i = 0; i < 4; ++i) {
        p[i][axis] = s;
        p[i][u] = corners[i][0];
        p[i][v] = corners[i][1];
      }
      // This corner order winds outward for s = h and inward for s = -h; add_outward turns the
      // second kind round.
      add_quad(m, p[0], p[1], p[2], p[3]);
    }
  return m;
}

// Rings of a round shape: radius and height for each ring from bottom to top; caps close the ends.
Mesh make_lathe(const std::vector<std::array<float, 2>>& rings) {
  Mesh m;
  auto at = [](float r, float y, int s) {
    const float a = float(s) / kSegments * 2.0f * math::kPi;
    return Vec3(std::cos(a) * r, y, std::sin(a) * r);
  };
  for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
    const auto [r0, y0] = rings[i];
    const auto [r1, y1] = rings[i + 1];
    for (int s = 0; s < kSegments; ++s) {
      const Vec3 a = at(r0, y0, s), b = at(r0, y0, s + 1), c = at(r1, y1, s + 1), d = at(r1, y1, s);
      const float u0 = float(s) / kSegments, u1 = float(s + 1) / kSegments;
      const float v0 = float(i) / float(rings.size() - 1), v1 = float(i + 1) / float(rings.size() - 1);
      // A ring of radius near zero is a pole where its two corners coincide. The triangle using
      // both would have no area and so no normal, which is why each triangle is added only when
      // its own ring edge has length.
      if (r0 > 1e-5f) add_outward(m, a, b, c, {u0, v0}, {u1, v0}, {u1, v1});
      if (r1 > 1e-5f) add_outward(m, a, c, d, {u0, v0}, {u1, v1}, {u0, v1});
    }
  }
  for (std::size_t end : {std::size_t(0), rings.size() - 1}) {
    const auto [r, y] = rings[end];
    // A pole already closes its end. A wider ring, such as a cylinder's 0.5, gets a fan of 14
    // triangles around its centre.
    if (r <= 1e-5f) continue;
    for (int s = 0; s < kSegments; ++s) add_outward(m, Vec3(0, y, 0), at(r, y, s), at(r, y, s + 1), {0.5f, 0.5f}, {0, 0}, {1, 0});
  }
  return m;
}

// Returns steps + 1 rings from bottom to top, the order make_lathe takes. The top half runs its
// angle from 0 up to 90 degrees; the bottom half runs from 90 down to 0, so 4 steps give 90, 67.5,
// 45, 22.5 and 0.
std::vector<std::array<float, 2>> hemisphere(float radius, float centre_y, int steps, bool top) {
  std::vector<std::array<float, 2>> out;
  for (int i = 0; i <= steps; ++i) {
    const float a = (top ? float(i) : float(steps - i)) / float(steps) * 0.5f * math::kPi;
    const float y = std::sin(a) * radius;
    out.push_back({std::cos(a) * radius, top ? centre_y + y : centre_y - y});
  }
  return out;
}

Mesh make_sphere() {
  auto rings = hemisphere(0.5f, 0.0f, 4, false);
  auto upper = hemisphere(0.5f, 0.0f, 4, true);
  // Both halves contain the equator, so the upper one's first ring is skipped; kept twice, it
  // would make a band of zero height. The result is 5 + 4 = 9 rings.
  rings.insert(rings.end(), upper.begin() + 1, upper.end());
  return make_lathe(rings);
}

Mesh make_capsule() {
  auto rings = hemisphere(0.5f, -0.5f, 3, false);
  auto upper = hemisphere(0.5f, 0.5f, 3, true);
  // Here both equators stay, at y -0.5 and 0.5: the band between them is the capsule's straight
  // side.
  rings.insert(rings.end(), upper.begin(), upper.end());
  return make_lathe(rings);
}

// Each cell carries the full 0..1 uv square, so a texture repeats cells times along each side.
// Half 5 with 4 cells gives a step of 2.5 and 32 triangles. The corner order alone decides which
// way the surface faces.
Mesh make_plane(float half, int cells, bool up_facing) {
  Mesh m;
  const float step = 2 * half / float(cells);
  for (int i = 0; i < cells; ++i)
    for (int j = 0; j < cells; ++j) {
      const float x0 = -half + float(i) * step, z0 = -half + float(j) * step;
      if (up_facing) {
        const Vec3 a(x0, 0, z0), b(x0, 0, z0 + step), c(x0 + step, 0, z0 + step), d(x0 + step, 0, z0);
        m.add_triangle(a, b, c, {0, 0}, {0, 1}, {1, 1});
        m.add_triangle(a, c, d, {0, 0}, {1, 1}, {1, 0});
      } else {
        // In the XY plane facing -Z, towards a camera that looks along +Z.
        const Vec3 a(x0, z0, 0), b(x0 + step, z0, 0), c(x0 + step, z0 + step, 0), d(x0, z0 + step, 0);
        m.add_triangle(a, c, b, {0, 0}, {1, 1}, {1, 0});
        m.add_triangle(a, d, c, {0, 0}, {0, 1}, {1, 1});
      }
    }
  return m;
}

}  // namespace

void Mesh::add_triangle(Vec3 a, Vec3 b, Vec3 c, Vec2 ua, Vec2 ub, Vec2 uc) {
  // The corner order sets the normal's direction, and all three vertices share it. The three
  // arrays grow together, so one index addresses the same vertex in each.
  const Vec3 n = math::normalized(glm::cross(b - a, c - a));
  positions.insert(positions.end(), {a, b, c});
  normals.insert(normals.end(), {n, n, n});
  uvs.insert(uvs.end(), {ua, ub, uc});
}

// Run this after the last add_triangle, which leaves the bounds alone.
void Mesh::finish() {
  if (positions.empty()) {
    bounds_min = bounds_max = Vec3(0);
    return;
  }
  // Starting from a real vertex rather than zero keeps the origin out of the bounds of a mesh that
  // lies away from it.
  bounds_min = bounds_max = positions.front();
  for (const Vec3& p : positions) {
    bounds_min = glm::min(bounds_min, p);
    bounds_max = glm::max(bounds_max, p);
  }
}

std::shared_ptr<Mesh> Mesh::from_json(const std::string& bytes, std::string& error) {
  // With exceptions turned off, malformed text comes back as a discarded value, handled below like
  // a wrong shape.
  const auto j = nlohmann::json::parse(bytes, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("positions") || !j["positions"].is_array()) {
    error = "mesh needs a \"positions\" array";
    return nullptr;
  }
  std::vector<Vec3> points;
  const auto& pos = j["positions"];
  if (pos.size() % 3 != 0) { error = "\"positions\" length is not a multiple of 3"; return nullptr; }
  for (std::size_t i = 0; i < pos.size(); i += 3) {
    if (!pos[i].is_number() || !pos[i + 1].is_number() || !pos[i + 2].is_number()) {
      error = "\"positions\" holds a non-number";
      return nullptr;
    }
    points.emplace_back(pos[i].get<float>(), pos[i + 1].get<float>(), pos[i + 2].get<float>());
  }
  std::vector<std::size_t> indices;
  if (auto it = j.find("indices"); it != j.end()) {
    for (const auto& v : *it) {
      // Negative and fractional numbers fail the unsigned test before get runs, and the range test
      // keeps the lookups into points within bounds.
      if (!v.is_number_unsigned() || v.get<std::size_t>() >= points.size()) {
        error = "\"indices\" holds an index out of range";
        return nullptr;
      }
      indices.push_back(v.get<std::size_t>());
    }
  } else {
    // Without indices the points are taken in order, three per triangle: 9 numbers make 3 points
    // and one triangle.
    for (std::size_t i = 0; i < points.size(); ++i) indices.push_back(i);
  }
  if (indices.size() % 3 != 0) { error = "triangle list length is not a multiple of 3"; return nullptr; }
  auto m = std::make_shared<Mesh>();
  // Authored triangles keep their winding and get add_triangle's default uvs; closed stays false,
  // since nothing here checks that the shape is a solid.
  for (std::size_t i = 0; i < indices.size(); i += 3)
    m->add_triangle(points[indices[i]], points[indices[i + 1]], points[indices[i + 2]]);
  m->finish();
  return m;
}

const Mesh& primitive_mesh(Primitive shape) {
  // Built on the first call and kept for the program's life, so returned references stay valid.
  // The array needs one slot per Primitive value, as the enum is the index.
  static const std::array<Mesh, 7> meshes = [] {
    std::array<Mesh, 7> all;
    all[int(Primitive::cube)] = make_cube();
    all[int(Primitive::sphere)] = make_sphere();
    all[int(Primitive::capsule)] = make_capsule();
    all[int(Primitive::cylinder)] = make_lathe({{0.5f, -1.0f}, {0.5f, 1.0f}});
    all[int(Primitive::plane)] = make_plane(5.0f, 4, true);
    all[int(Primitive::quad)] = make_plane(0.5f, 1, false);
    all[int(Primitive::mesh)] = make_cube();  // placeholder for a missing authored mesh
    all[int(Primitive::mesh)].placeholder = true;
    // Plane and quad are left out because they are single-sided sheets that enclose nothing.
    for (Primitive p : {Primitive::cube, Primitive::sphere, Primitive::capsule, Primitive::cylinder, Primitive::mesh})
      all[int(p)].closed = true;
    for (Mesh& m : all) m.finish();
    return all;
  }();
  return meshes[std::size_t(shape)];
}

}  // namespace tb
