#pragma once
// The OpenGL renderer behind DesktopHost (internal to the desktop backend).
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>  // the browser's WebGL 2
#else
#include <epoxy/gl.h>
#endif

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/gl_pass_clock.h"
#include "platform/render/draw2d.h"
#include "platform/render/render.h"

namespace tb {

struct GlProgram {
  GLuint id = 0;
  std::string name;
  GLint loc(const char* uniform);  // cached lookups
  std::map<std::string, GLint, std::less<>> locations;
};

// A colour texture with a depth texture (either may be absent), or a multisampled pair.
struct GlTarget {
  GLuint fbo = 0;
  GLuint color_fbo = 0;  // the colour alone, for passes that sample the depth
  GLuint color = 0;      // texture, or renderbuffer when multisampled
  GLuint depth = 0;      // texture, or renderbuffer when multisampled
  int width = 0;
  int height = 0;
  int samples = 0;
  void release();
};

class GlRenderer {
 public:
  // smooth: the last copy of the 3D view smooths its edges (in place of multisampling).
  GlRenderer(int msaa, bool batching, bool smooth = false);
  ~GlRenderer();

  void render(int width, int height, const draw2d::DrawList& overlay_list);  // into the window's back buffer
  bool read_frame(std::vector<unsigned char>& rgba, int& width, int& height);  // that buffer, until the swap
  int draw_calls() const { return draw_calls_; }
  PassClock& clock() { return clock_; }

 private:
  struct GlMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLsizei count = 0;
    Vec3 lo{0}, hi{0};                // the positions' bounds
    bool closed = false;              // Mesh::closed
    std::weak_ptr<const Mesh> owner;  // authored meshes: dropped once the asset is gone
  };
  struct GlTexture {
    GLuint id = 0;
    std::uint32_t version = 0;
    std::weak_ptr<const void> owner;
  };
  struct DrawItem {
    Material* material;
    GlMesh* mesh;
    Mat4 world;
    int layer;
    bool shadows;
    bool blended;
    float distance;         // from the camera, for blended items
    bool one_sided;         // this pass draws its near faces only (see faces_away_hidden)
  };
  struct ParticleVertex {
    Vec3 center;
    Vec3 params;
    Color color;
  };

  // `defines` (lines of #define) pick a variant of the program's file.
  GlProgram& program(const std::string& name, const std::string& defines = "");
  GlProgram build(const std::string& name, const std::string& defines);
  GlMesh& mesh_for(const Mesh& mesh, const std::shared_ptr<Mesh>& owner);
  GLuint texture_for(const std::shared_ptr<Texture>& texture);
  GLuint image_for(const std::shared_ptr<const draw2d::Image>& image);
  GLuint cube_for(const Material& sky);
  void ensure_targets(int width, int height);

  void collect();
  void shadow_pass(const Camera& camera, const Light& light);
  void draw_camera(Camera& camera, int width, int height);
  void clear(const Camera& camera);
  void draw_sky(const Camera& camera, const Mat4& view_proj);
  void bind_instances(const GlMesh& mesh, std::size_t offset);  // its matrices from `offset` on
  void cull_back_faces(bool on);                                  // skips redundant state changes
  void draw_depth(const Mat4& view_proj);                         // the visible opaque items
  void draw_items(const Camera& camera, const Mat4& view_proj, bool blended_pass);
  void draw_batch(GlProgram& p, const DrawItem* const* items, std::size_t count, std::size_t offset);
  void draw_particles(const Camera& camera, const Mat4& view_proj);
  bool apply_effects(Camera& camera);  // false when the camera has none on
  void blur_into_scratch(GLuint source, float radius_px, int iterations);
  void resolve();            // multisampled view into the current resolved target
  void draw_list(const draw2d::DrawList& list, int width, int height);
  void set_lighting(GlProgram& p, const Camera& camera);
  void set_fog(GlProgram& p, const Camera& camera);
  void fullscreen(GlProgram& p);
  void blit(GLuint texture);  // the texture as it is, over the bound framebuffer

  int msaa_;
  bool batching_;
  bool smooth_;
  std::map<std::string, GlProgram, std::less<>> programs_;  // by name, then a line and the defines
  // "lit" by whether the material has a texture, then whether any point light shines: each skips
  // what its pixels do not need.
  GlProgram* lit_[2][2] = {};
  std::map<const Mesh*, GlMesh> meshes_;
  std::map<const void*, GlTexture> textures_;
  std::map<std::uint64_t, GlTexture> cubes_;
  GLuint white_ = 0;
  GLuint empty_vao_ = 0;
  GLuint instance_vbo_ = 0;
  GLuint particle_vao_ = 0;
  GLuint particle_vbo_ = 0;
  GLuint ui_vao_ = 0;
  GLuint ui_vbo_ = 0;
  GlTarget shadow_;
  GlTarget view_;           // multisampled 3D view (when msaa)
  GlTarget resolved_[2];    // colour + shared depth, ping-pong for effects
  int current_ = 0;
  GlTarget scratch_[2];     // half size, for blurs
  int frame_width_ = 0;     // of the last frame drawn into the window
  int frame_height_ = 0;
  Mat4 light_view_proj_{1};
  bool has_shadow_ = false;
  std::vector<DrawItem> items_;
  std::vector<DrawItem*> visible_;
  std::vector<std::pair<std::size_t, std::size_t>> shadow_runs_;  // first item, count
  std::vector<Mat4> instances_;
  std::vector<ParticleVertex> particles_;
  std::vector<int> particle_layers_;           // per particle, its effect's layer
  std::vector<ParticleVertex> particles_seen_; // those a camera draws, when it skips some layers
  std::vector<draw2d::Vertex> ui_vertices_;
  std::vector<SkinnedRenderer::Part> parts_;
  int draw_calls_ = 0;
  bool culling_ = false;
  PassClock clock_;
};

}  // namespace tb
