// The 3D frame: collect what is enabled, cast shadows, then draw each camera by depth.
#include <algorithm>
#include <set>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/desktop/gl_renderer.h"
#include "platform/log/log.h"
#include "platform/render/screen.h"

namespace tb {
namespace {

enum class Shading { lit, unlit, fade };

constexpr const char* kUntextured = "#define UNTEXTURED 1\n";
constexpr const char* kPointLights = "#define POINT_LIGHTS 1\n";
constexpr const char* kCubeMap = "#define CUBE_MAP 1\n";

bool any_point_light() {
  const auto& lights = render_registry::lights();
  return std::any_of(lights.begin(), lights.end(), [](const Light* l) { return l->light_type == LightType::point; });
}

// An empty name counts as lit, and an unknown one falls back to lit. collect asks this for each
// item of each frame, so the set of names keeps the warning to one per unknown shader.
Shading shading_of(const Material& m) {
  if (m.shader == "lit" || m.shader.empty()) return Shading::lit;
  if (m.shader == "unlit") return Shading::unlit;
  if (m.shader == "fade" || m.shader == "transparent") return Shading::fade;
  static std::set<std::string> warned;
  if (warned.insert(m.shader).second) log_warning("unknown shader \"" + m.shader + "\" drawn as lit");
  return Shading::lit;
}

Material& placeholder_material() {
  static Material m = [] {
    Material p("unlit");
    p.set_color(Color(1, 0, 1, 1));
    return p;
  }();
  return m;
}

// glUniform calls write to the program in use, and p only supplies the location, so the caller
// must have called glUseProgram with the same program. glm stores matrices by column as OpenGL
// does, hence no transpose.
void uniform(GlProgram& p, const char* name, const Mat4& m) { glUniformMatrix4fv(p.loc(name), 1, GL_FALSE, glm::value_ptr(m)); }
void uniform(GlProgram& p, const char* name, Vec4 v) { glUniform4f(p.loc(name), v.x, v.y, v.z, v.w); }
void uniform(GlProgram& p, const char* name, Vec3 v) { glUniform3f(p.loc(name), v.x, v.y, v.z); }
void uniform(GlProgram& p, const char* name, Vec2 v) { glUniform2f(p.loc(name), v.x, v.y); }
void uniform(GlProgram& p, const char* name, float v) { glUniform1f(p.loc(name), v); }
void uniform(GlProgram& p, const char* name, int v) { glUniform1i(p.loc(name), v); }

// Whether a mesh's box, taken to clip space, lies wholly beyond one side of the view: such an
// item gives no pixel, and sending it costs the vertex work and the triangle setup, which a
// renderer that draws on the CPU does on one thread.
bool outside_view(const Mat4& clip_from_model, Vec3 lo, Vec3 hi) {
  unsigned beyond = 0x3f;  // one bit per side; cleared by a corner on its inner side
  for (int c = 0; c < 8; ++c) {
    const Vec4 q = clip_from_model * Vec4(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z, 1.0f);
    unsigned side = 0;
    side |= q.x < -q.w ? 1u : 0u;
    side |= q.x > q.w ? 2u : 0u;
    side |= q.y < -q.w ? 4u : 0u;
    side |= q.y > q.w ? 8u : 0u;
    side |= q.z < -q.w ? 16u : 0u;
    side |= q.z > q.w ? 32u : 0u;
    beyond &= side;
    if (!beyond) return false;
  }
  return true;
}

// Whether the faces of a closed mesh that look away from the eye are all hidden behind its near
// ones, so a pass may skip them (half of a round shape's triangles, each set up and rasterised
// on the CPU by a software renderer). Not when the eye, or the near plane `reach` around it, may
// be inside the box (the far faces then show through), nor for a mirroring matrix (its faces'
// turn on screen flips).
bool faces_away_hidden(const Mat4& world, Vec3 lo, Vec3 hi, Vec3 eye, float reach) {
  const glm::mat3 m(world);
  if (glm::determinant(m) <= 0) return false;
  const Vec3 local = glm::inverse(m) * (eye - Vec3(world[3]));
  const Vec3 margin = reach / glm::max(Vec3(glm::length(m[0]), glm::length(m[1]), glm::length(m[2])), Vec3(1e-6f));
  return glm::any(glm::lessThan(local, lo - margin)) || glm::any(glm::greaterThan(local, hi + margin));
}

// The light that casts the shadow map comes first, so that shading and shadows agree on a
// direction. Otherwise the first directional light in the registry is taken. Null when there is
// neither, which the callers turn into a black light from above.
Light* main_light() {
  if (Light* l = render_registry::shadow_light()) return l;
  for (Light* l : render_registry::lights())
    if (l->light_type == LightType::directional) return l;
  return nullptr;
}

}  // namespace

GlRenderer::GlRenderer(int msaa, bool batching, bool smooth) : msaa_(msaa), batching_(batching), smooth_(smooth) {
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenVertexArrays(1, &empty_vao_);
  glGenBuffers(1, &instance_vbo_);
  glFrontFace(GL_CW);  // outward faces under the left-handed view and projections

  glGenVertexArrays(1, &particle_vao_);
  glGenBuffers(1, &particle_vbo_);
  glBindVertexArray(particle_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, particle_vbo_);
  const GLsizei ps = sizeof(ParticleVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(offsetof(ParticleVertex, center)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(offsetof(ParticleVertex, params)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
  for (GLuint a = 0; a < 3; ++a) glVertexAttribDivisor(a, 1);

  glGenVertexArrays(1, &ui_vao_);
  glGenBuffers(1, &ui_vbo_);
  glBindVertexArray(ui_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
  const GLsizei us = sizeof(draw2d::Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(draw2d::Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(draw2d::Vertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(draw2d::Vertex, color)));
  glBindVertexArray(0);

  // Build every program now so a broken one is reported at start, not mid-game.
  for (const std::string& name : shaders::program_names()) program(name);
  program("sky", kCubeMap);
  for (int textured = 0; textured < 2; ++textured)
    for (int points = 0; points < 2; ++points)
      lit_[textured][points] =
          &program("lit", std::string(textured ? "" : kUntextured) + (points ? kPointLights : ""));
}

GlRenderer::~GlRenderer() {
  for (auto& [name, p] : programs_)
    if (p.id) glDeleteProgram(p.id);
  for (auto& [key, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
  }
  for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
  for (auto& [key, t] : cubes_) glDeleteTextures(1, &t.id);
  resolved_[1].depth = 0;
  for (GlTarget* t : {&shadow_, &view_, &resolved_[0], &resolved_[1], &scratch_[0], &scratch_[1]}) t->release();
  glDeleteTextures(1, &white_);
  glDeleteVertexArrays(1, &empty_vao_);
  glDeleteVertexArrays(1, &particle_vao_);
  glDeleteVertexArrays(1, &ui_vao_);
  GLuint buffers[] = {instance_vbo_, particle_vbo_, ui_vbo_};
  glDeleteBuffers(3, buffers);
}

void GlRenderer::collect() {
  items_.clear();
  for (Renderer* r : render_registry::renderers()) {
    const int layer = r->object().layer();
    auto add = [&](Material* m, GlMesh& mesh, const Mat4& world) {
      if (!m) m = r->shared_material().get();
      const bool blended = shading_of(*m) == Shading::fade;
      items_.push_back({m, &mesh, world, layer, r->cast_shadows, blended, 0, false});
    };
    if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
      const Mesh& mesh = mr->resolved_mesh();
      GlMesh& gm = mesh_for(mesh, mr->shape == Primitive::mesh ? mr->mesh : nullptr);
      if (mesh.placeholder) {
        static std::set<const void*> warned;
        if (warned.insert(mr).second) log_warning("mesh missing on " + mr->describe() + "; drawn as a magenta cube");
        add(&placeholder_material(), gm, mr->transform().local_to_world());
        continue;
      }
      add(mr->materials.empty() ? nullptr : mr->materials.front().get(), gm, mr->transform().local_to_world());
    } else if (auto* sr = dynamic_cast<SkinnedRenderer*>(r)) {
      parts_.clear();
      sr->collect_parts(parts_);
      for (const auto& part : parts_) {
        Material* m = std::size_t(part.material) < sr->materials.size() ? sr->materials[std::size_t(part.material)].get() : nullptr;
        add(m, mesh_for(primitive_mesh(part.shape), nullptr), part.world);
      }
    }
  }
  // Batches: same material and mesh side by side; blended ones last.
  std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.blended != b.blended) return b.blended;
    if (a.material->id() != b.material->id()) return a.material->id() < b.material->id();
    return a.mesh < b.mesh;
  });

  particles_.clear();
  particle_layers_.clear();
  for (ParticleEffect* e : render_registry::effects()) {
    const float shape = e->kind == ParticleKind::confetti ? 1.0f : e->kind == ParticleKind::sparks ? 2.0f : 0.0f;
    const int layer = e->object().layer();
    for (const Particle& p : e->particles()) {
      particles_.push_back({p.position, Vec3(e->size_at(p), p.rotation, shape), e->color_at(p)});
      particle_layers_.push_back(layer);
    }
  }
}

void GlRenderer::shadow_pass(const Camera& camera, const Light& light) {
  const float radius = 16.0f;
  const Vec3 dir = math::normalized(light.transform().forward());
  Vec3 centre = camera.transform().position() + camera.transform().forward() * (radius * 0.8f);
  const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  Mat4 view = glm::lookAtLH(centre - dir * 60.0f, centre, up);
  // Snap to whole shadow texels so the edges do not crawl as the camera moves.
  const float texel = 2.0f * radius / float(shadow_.width);
  Vec4 c = view * Vec4(centre, 1);
  const Vec2 snapped = glm::floor(Vec2(c) / texel) * texel;
  view = glm::translate(Mat4(1), Vec3(snapped.x - c.x, snapped.y - c.y, 0)) * view;
  constexpr float near = 1.0f;
  light_view_proj_ = glm::orthoLH_NO(-radius, radius, -radius, radius, near, 120.0f) * view;
  const Vec3 eye = Vec3(glm::inverse(view)[3]);
  const float reach = std::sqrt(near * near + 2 * radius * radius);  // to a corner of the near plane

  glBindFramebuffer(GL_FRAMEBUFFER, shadow_.fbo);
  glViewport(0, 0, shadow_.width, shadow_.height);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  GlProgram& p = program("shadow");
  glUseProgram(p.id);
  uniform(p, "u_light_view_proj", light_view_proj_);
  instances_.clear();
  auto& runs = shadow_runs_;
  runs.clear();
  for (std::size_t i = 0; i < items_.size(); ++i) {
    DrawItem& it = items_[i];
    if (!it.shadows || it.blended || !camera.draws_layer(it.layer)) continue;
    if (outside_view(light_view_proj_ * it.world, it.mesh->lo, it.mesh->hi)) continue;
    it.one_sided = it.mesh->closed && faces_away_hidden(it.world, it.mesh->lo, it.mesh->hi, eye, reach);
    // Matrices go up in the order of the runs, so one skipped between two of a mesh splits none.
    if (!runs.empty() && batching_ && items_[runs.back().first].mesh == it.mesh &&
        items_[runs.back().first].one_sided == it.one_sided)
      ++runs.back().second;
    else
      runs.push_back({i, 1});
    instances_.push_back(it.world);
  }
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(Mat4)), instances_.data(), GL_STREAM_DRAW);
  std::size_t offset = 0;
  for (auto [first, count] : runs) {
    GlMesh& m = *items_[first].mesh;
    cull_back_faces(items_[first].one_sided);
    bind_instances(m, offset);
    glDrawArraysInstanced(GL_TRIANGLES, 0, m.count, GLsizei(count));
    ++draw_calls_;
    offset += count;
  }
  cull_back_faces(false);
  glDisable(GL_POLYGON_OFFSET_FILL);
  has_shadow_ = true;
}

void GlRenderer::set_fog(GlProgram& p, const Camera& camera) {
  const RenderSettings& s = render_settings();
  uniform(p, "u_fog", s.fog_terms());
  uniform(p, "u_fog_color", Vec3(s.fog_color));
  uniform(p, "u_camera_pos", camera.transform().position());
}

// Sends everything about light that does not change between items, so draw_items calls it once per
// program and pass instead of once per batch.
void GlRenderer::set_lighting(GlProgram& p, const Camera& camera) {
  const RenderSettings& s = render_settings();
  Light* light = main_light();
  // Forward points the way the light travels; the shader is given the opposite, the direction
  // towards the light. With no light the direction is straight up and the colour black.
  uniform(p, "u_light_dir", light ? -math::normalized(light->transform().forward()) : Vec3(0, 1, 0));
  uniform(p, "u_light_color", light ? Vec3(light->color) * light->intensity : Vec3(0));
  // The map counts only if it was drawn this frame and for this very light. Otherwise a strength
  // of 0 is sent, since the texture may still hold an older frame.
  const bool shadows = has_shadow_ && light && light == render_registry::shadow_light();
  uniform(p, "u_shadow_strength", shadows ? light->shadow_strength : 0.0f);
  // The same softness in the world whatever the map's size: 2.7 cm on the ground.
  uniform(p, "u_shadow_reach", Vec2(1.7f / 2048.0f));
  uniform(p, "u_light_view_proj", light_view_proj_);
  uniform(p, "u_ambient_sky", Vec3(s.ambient_at({0, 1, 0})));
  uniform(p, "u_ambient_equator", Vec3(s.ambient_at({1, 0, 0})));
  uniform(p, "u_ambient_ground", Vec3(s.ambient_at({0, -1, 0})));
  // Names spelled out once: building them per light and frame cost a string and a driver lookup each.
  static constexpr const char* kPointPos[] = {"u_point_pos[0]", "u_point_pos[1]", "u_point_pos[2]", "u_point_pos[3]"};
  static constexpr const char* kPointColor[] = {"u_point_color[0]", "u_point_color[1]", "u_point_color[2]",
                                                "u_point_color[3]"};
  int points = 0;
  for (Light* l : render_registry::lights()) {
    // There are four slots. Further point lights are dropped in registry order, not by distance or
    // brightness.
    if (l->light_type != LightType::point || points == 4) continue;
    const Vec3 pos = l->transform().position();
    glUniform4f(p.loc(kPointPos[points]), pos.x, pos.y, pos.z, std::max(0.01f, l->range));
    const Vec3 col = Vec3(l->color) * l->intensity;
    glUniform3f(p.loc(kPointColor[points]), col.x, col.y, col.z);
    ++points;
  }
  uniform(p, "u_point_count", points);
  set_fog(p, camera);
  uniform(p, "u_main_tex", 0);
  uniform(p, "u_shadow_map", 1);
  // The shadow map stays on unit 1. Unit 0 has to be made active again because draw_batch binds
  // the material's texture to whichever unit is active.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadow_.depth);
  glActiveTexture(GL_TEXTURE0);
}

void GlRenderer::clear(const Camera& camera) {
  const Color c = camera.background;
  // A sky camera clears the colour too, because draw_sky returns early without a skybox and the
  // background must then show. With a mode not handled here, the camera draws over what is there,
  // colour and depth.
  if (camera.clear == ClearMode::sky || camera.clear == ClearMode::color) {
    glClearColor(c.r, c.g, c.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (camera.clear == ClearMode::depth) {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
}

void GlRenderer::draw_sky(const Camera& camera, const Mat4& view_proj) {
  // After the opaque surfaces, on the far plane: the depth test leaves it only the pixels they
  // did not cover, so what they hide is never shaded.
  const RenderSettings& s = render_settings();
  if (camera.clear != ClearMode::sky || !s.skybox) return;
  const Material& m = *s.skybox;
  const bool cube = m.shader == "sky/cubemap";
  GlProgram& p = program("sky", cube ? kCubeMap : "");
  glUseProgram(p.id);
  glDepthMask(GL_FALSE);
  uniform(p, "u_inv_view_proj", glm::inverse(view_proj));
  uniform(p, "u_top", Vec3(m.get_color("_TopColor", Color(0.35f, 0.6f, 0.95f, 1))));
  uniform(p, "u_horizon", Vec3(m.get_color("_HorizonColor", Color(0.85f, 0.92f, 1.0f, 1))));
  uniform(p, "u_bottom", Vec3(m.get_color("_BottomColor", m.get_color("_HorizonColor", Color(0.85f, 0.92f, 1.0f, 1)))));
  uniform(p, "u_exponent", std::max(0.01f, m.get_float("_Exponent", 1.0f)));
  Light* light = main_light();
  uniform(p, "u_sun_dir", light ? -math::normalized(light->transform().forward()) : Vec3(0, 1, 0));
  uniform(p, "u_sun_color", light ? Vec3(light->color) * light->intensity * m.get_float("_SunGlow", 1.0f) : Vec3(0));
  uniform(p, "u_cube", 2);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_CUBE_MAP, cube ? cube_for(m) : 0);
  glActiveTexture(GL_TEXTURE0);
  fullscreen(p);
  glDepthMask(GL_TRUE);
}

// The items of a batch share the first one's material and mesh; only their matrices differ.
// `offset` is the place of the first matrix in the instance buffer. The program must be in use and
// unit 0 active.
void GlRenderer::draw_batch(GlProgram& p, const DrawItem* const* items, std::size_t count, std::size_t offset) {
  const Material& m = *items[0]->material;
  uniform(p, "u_color", m.color());
  uniform(p, "u_lit", shading_of(m) == Shading::unlit ? 0.0f : 1.0f);
  glBindTexture(GL_TEXTURE_2D, texture_for(m.main_texture()));
  GlMesh& mesh = *items[0]->mesh;
  bind_instances(mesh, offset);
  glDrawArraysInstanced(GL_TRIANGLES, 0, mesh.count, GLsizei(count));
  ++draw_calls_;
}

// Points attributes 3 to 6, one matrix column each, at the batch's first matrix, so a draw can
// start anywhere in the shared buffer. With offset 3, column 1 starts at (3 * 16 + 4) * 4 = 208
// bytes. glVertexAttribPointer records the buffer bound at that moment, so instance_vbo_ must be
// bound to GL_ARRAY_BUFFER.
void GlRenderer::bind_instances(const GlMesh& mesh, std::size_t offset) {
  glBindVertexArray(mesh.vao);
  for (int col = 0; col < 4; ++col)
    glVertexAttribPointer(GLuint(3 + col), 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                          reinterpret_cast<void*>((offset * 16 + std::size_t(col) * 4) * sizeof(float)));
}

void GlRenderer::cull_back_faces(bool on) {
  if (on == culling_) return;
  culling_ = on;
  if (on) glEnable(GL_CULL_FACE);
  else glDisable(GL_CULL_FACE);
}

void GlRenderer::draw_depth(const Mat4& view_proj) {
  // Depth first, then light: surfaces drawn over others (a figure over the ground, the far
  // faces of a box before its near ones) are lit only where they show. Lighting is most of the
  // cost of a pixel; depth alone is cheap.
  GlProgram& p = program("depth");
  glUseProgram(p.id);
  uniform(p, "u_view_proj", view_proj);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  for (std::size_t i = 0; i < visible_.size();) {
    std::size_t j = i + 1;
    if (batching_)
      while (j < visible_.size() && visible_[j]->mesh == visible_[i]->mesh && visible_[j]->one_sided == visible_[i]->one_sided) ++j;
    cull_back_faces(visible_[i]->one_sided);
    bind_instances(*visible_[i]->mesh, i);
    glDrawArraysInstanced(GL_TRIANGLES, 0, visible_[i]->mesh->count, GLsizei(j - i));
    ++draw_calls_;
    i = j;
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_FALSE);  // the lit pass tests against it, equal passes
}

void GlRenderer::draw_items(const Camera& camera, const Mat4& view_proj, bool blended_pass) {
  // The visible items of this pass in draw order; their matrices go up in one buffer.
  visible_.clear();
  for (DrawItem& it : items_)
    if (it.blended == blended_pass && camera.draws_layer(it.layer) &&
        !outside_view(view_proj * it.world, it.mesh->lo, it.mesh->hi))
      visible_.push_back(&it);
  if (visible_.empty()) return;
  const Vec3 eye = camera.transform().position();
  if (blended_pass) {
    // Both faces: the far side of a see-through shape shows through its near side.
    for (DrawItem* it : visible_) {
      it->distance = math::distance(eye, Vec3(it->world[3]));
      it->one_sided = false;
    }
    std::stable_sort(visible_.begin(), visible_.end(), [](const DrawItem* a, const DrawItem* b) { return a->distance > b->distance; });
  } else {
    const float t = std::tan(glm::radians(std::clamp(camera.fov, 1.0f, 179.0f)) * 0.5f);
    const float aspect = float(std::max(1, screen::width())) / float(std::max(1, screen::height()));
    const float reach = camera.near_clip * std::sqrt(1 + t * t * (1 + aspect * aspect));  // to a corner of the near plane
    for (DrawItem* it : visible_)
      it->one_sided = it->mesh->closed && faces_away_hidden(it->world, it->mesh->lo, it->mesh->hi, eye, reach);
  }
  instances_.clear();
  for (const DrawItem* it : visible_) instances_.push_back(it->world);
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(Mat4)), instances_.data(), GL_STREAM_DRAW);

  if (!blended_pass) draw_depth(view_proj);
  // Most materials are plain colours: their program skips the texture read, a good share of a
  // lit pixel's cost on a renderer that draws on the CPU. Point lights are rare.
  const int points = any_point_light();
  GlProgram& textured = *lit_[1][points];
  GlProgram& plain = *lit_[0][points];
  for (GlProgram* p : {&plain, &textured}) {
    glUseProgram(p->id);
    uniform(*p, "u_view_proj", view_proj);
    set_lighting(*p, camera);
  }
  const GlProgram* bound = &textured;
  if (blended_pass) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
  }
  for (std::size_t i = 0; i < visible_.size();) {
    std::size_t j = i + 1;
    if (batching_)
      while (j < visible_.size() && visible_[j]->material == visible_[i]->material && visible_[j]->mesh == visible_[i]->mesh &&
             visible_[j]->one_sided == visible_[i]->one_sided)
        ++j;
    cull_back_faces(visible_[i]->one_sided);
    GlProgram& p = visible_[i]->material->main_texture() ? textured : plain;
    if (&p != bound) glUseProgram((bound = &p)->id);
    draw_batch(p, visible_.data() + i, j - i, i);
    i = j;
  }
  cull_back_faces(false);
  if (blended_pass) glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

void GlRenderer::draw_particles(const Camera& camera, const Mat4& view_proj) {
  // Effects follow their object's layer like meshes, so a camera that skips a layer skips them.
  const std::vector<ParticleVertex>* drawn = &particles_;
  // A mask of -1 has every bit set and so leaves out no layer; the list is then used as it is,
  // without a copy.
  if (camera.culling_mask != -1) {
    particles_seen_.clear();
    for (std::size_t i = 0; i < particles_.size(); ++i)
      if (camera.draws_layer(particle_layers_[i])) particles_seen_.push_back(particles_[i]);
    drawn = &particles_seen_;
  }
  if (drawn->empty()) return;
  GlProgram& p = program("particle");
  glUseProgram(p.id);
  uniform(p, "u_view_proj", view_proj);
  uniform(p, "u_cam_right", camera.transform().right());
  uniform(p, "u_cam_up", camera.transform().up());
  set_fog(p, camera);
  glEnable(GL_BLEND);
  // The source factor is one, so the colour from the shader is added as it is and must already be
  // scaled by its alpha.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glBindVertexArray(particle_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, particle_vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(drawn->size() * sizeof(ParticleVertex)), drawn->data(), GL_STREAM_DRAW);
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(drawn->size()));
  ++draw_calls_;
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void GlRenderer::draw_camera(Camera& camera, int width, int height) {
  GlTarget& target = view_.fbo ? view_ : resolved_[current_];
  glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
  glViewport(0, 0, width, height);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  cull_back_faces(false);
  const Mat4 view_proj = camera.projection(float(width) / float(height)) * camera.view();
  clear(camera);
  draw_items(camera, view_proj, false);
  clock_.lap(Pass::opaque);
  draw_sky(camera, view_proj);
  clock_.lap(Pass::sky);
  draw_items(camera, view_proj, true);
  clock_.lap(Pass::blended);
  draw_particles(camera, view_proj);
  clock_.lap(Pass::particles);
  glBindVertexArray(0);
}

// Draws three vertices without any attribute, so the program's vertex stage must place them from
// the vertex index. The caller puts the program in use.
void GlRenderer::fullscreen(GlProgram& p) {
  (void)p;
  glBindVertexArray(empty_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++draw_calls_;
}

void GlRenderer::blit(GLuint texture) {
  GlProgram& copy = program("copy");
  glUseProgram(copy.id);
  uniform(copy, "u_source", 0);
  glBindTexture(GL_TEXTURE_2D, texture);
  fullscreen(copy);
}

void GlRenderer::render(int width, int height, const draw2d::DrawList& overlay_list) {
  ensure_targets(width, height);
  draw_calls_ = 0;
  has_shadow_ = false;
  current_ = 0;
  collect();
  clock_.lap(Pass::collect);
  const std::vector<Camera*> cameras = render_registry::cameras_by_depth();
  const Camera* shadow_camera = Camera::main() ? Camera::main() : (cameras.empty() ? nullptr : cameras.front());
  if (Light* light = render_registry::shadow_light(); light && shadow_camera) shadow_pass(*shadow_camera, *light);
  clock_.lap(Pass::shadow);

  if (cameras.empty()) {
    glBindFramebuffer(GL_FRAMEBUFFER, resolved_[current_].fbo);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  bool unresolved = false;
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    draw_camera(*cameras[i], width, height);
    unresolved = true;
    if (!apply_effects(*cameras[i])) continue;
    unresolved = false;
    if (view_.fbo && i + 1 < cameras.size()) {
      // Later cameras draw over the effect's result, keeping the depth they test against.
      glBindFramebuffer(GL_FRAMEBUFFER, view_.fbo);
      glDisable(GL_DEPTH_TEST);
      glDepthMask(GL_FALSE);
      blit(resolved_[current_].color);
      glDepthMask(GL_TRUE);
    }
  }
  if (unresolved) resolve();

  // Straight into the window: a copy of the whole frame more costs a software renderer about as
  // much as the interface does.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  frame_width_ = width;
  frame_height_ = height;
  glDisable(GL_DEPTH_TEST);
  GlProgram& last = program(smooth_ ? "smooth" : "copy");
  glUseProgram(last.id);
  uniform(last, "u_source", 0);
  glBindTexture(GL_TEXTURE_2D, resolved_[current_].color);
  fullscreen(last);
  clock_.lap(Pass::final);
  draw_list(draw2d::current(), width, height);
  draw_list(overlay_list, width, height);
  clock_.lap(Pass::ui);
  glBindVertexArray(0);
#ifndef __EMSCRIPTEN__  // in a page this waits for the GPU process; the browser logs WebGL errors itself
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    static int reported = 0;
    if (reported++ < 3) log_error("OpenGL error " + std::to_string(e) + " while drawing a frame");
  }
#endif
}

}  // namespace tb
