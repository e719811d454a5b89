// GPU-side copies of programs, meshes, textures and render targets, made on first use.
#include <set>

#include "platform/desktop/gl_renderer.h"
#include "platform/log/log.h"

namespace tb {
namespace {

#ifdef __EMSCRIPTEN__
// The dialect goes with the context DesktopHost::open() asks for: ES 3.0 (WebGL 2) in the browser,
// 3.3 core elsewhere. Change one and the other must follow, or the shaders stop compiling.
constexpr shaders::Dialect kDialect = shaders::Dialect::glsl_es_300;
#else
constexpr shaders::Dialect kDialect = shaders::Dialect::glsl_330_core;
#endif

// Returns the shader object even when compilation fails, so the caller has one name to delete
// either way. ok is cleared on failure but not set on success, which lets build() share one flag
// between both stages and log the errors of both.
GLuint compile(GLenum stage, const std::string& source, const std::string& name, bool& ok) {
  GLuint s = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint status = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &status);
  if (!status) {
    char info[2048] = {};
    glGetShaderInfoLog(s, sizeof info, nullptr, info);
    log_error("shader " + name + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") + " failed to compile:\n" + info);
    ok = false;
  }
  return s;
}

}  // namespace

// Caches the answer by name, including -1 for a uniform the linker dropped. GL ignores writes to
// location -1, so callers can set such a uniform without a check. The locations belong to this id
// and mean nothing for another program.
GLint GlProgram::loc(const char* uniform) {
  auto it = locations.find(uniform);
  if (it != locations.end()) return it->second;
  const GLint l = glGetUniformLocation(id, uniform);
  locations.emplace(uniform, l);
  return l;
}

// samples tells which kind of object the names are: a multisampled target holds renderbuffers, the
// others textures. It must therefore still be right when this runs. The reset at the end zeroes
// the names, so a second release does nothing.
void GlTarget::release() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (color_fbo) glDeleteFramebuffers(1, &color_fbo);
  if (samples > 0) {
    if (color) glDeleteRenderbuffers(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
  } else {
    if (color) glDeleteTextures(1, &color);
    if (depth) glDeleteTextures(1, &depth);
  }
  *this = GlTarget{};
}

// Returns a program with id 0 when the file cannot be read, a stage does not compile or the link
// fails; program() looks at that id to choose the fallback.
GlProgram GlRenderer::build(const std::string& name, const std::string& defines) {
  GlProgram p;
  p.name = name;
  std::string text;
  if (!shaders::read(name, text)) return p;  // the error names the file
  bool ok = true;
  auto source = [&](shaders::Stage stage) {
    std::string s = shaders::stage_source(text, kDialect, stage);
    // The defines go in as they are, so a non-empty string must end with its own newline or its
    // last line runs into the source after it.
    return s.insert(s.find('\n') + 1, defines);  // after #version, before the file's #line 1
  };
  const GLuint vs = compile(GL_VERTEX_SHADER, source(shaders::Stage::vertex), name, ok);
  const GLuint fs = compile(GL_FRAGMENT_SHADER, source(shaders::Stage::fragment), name, ok);
  if (ok) {
    p.id = glCreateProgram();
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    glLinkProgram(p.id);
    GLint status = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &status);
    if (!status) {
      char info[2048] = {};
      glGetProgramInfoLog(p.id, sizeof info, nullptr, info);
      log_error("shader " + name + " failed to link:\n" + info);
      glDeleteProgram(p.id);
      p.id = 0;
    }
  }
  // GL keeps a shader that is still attached to a program until that program goes, so both can be
  // deleted here on the good path as well as the failed ones.
  glDeleteShader(vs);
  glDeleteShader(fs);
  return p;
}

GlProgram& GlRenderer::program(const std::string& name, const std::string& defines) {
  // A program without defines is filed under its bare name, one with defines under name, newline,
  // defines, so variants of one shader stay apart. The const reference keeps the temporary string
  // alive to the end of the function.
  const std::string& key = defines.empty() ? name : name + "\n" + defines;
  auto it = programs_.find(key);
  if (it != programs_.end()) return it->second;
  GlProgram p = build(name, defines);
  // The fallback is stored under the key that was asked for, so a broken shader is built and
  // reported once instead of at each use. "flat" has no fallback: if it fails, the entry keeps id
  // 0.
  if (!p.id && name != "flat") {
    log_warning("shader " + name + " replaced by the flat-colour program");
    p = build("flat", "");
    p.name = name;
  }
  return programs_.emplace(key, std::move(p)).first->second;
}

// Uploads the mesh on first use and then finds it by address. With an owner, the copy counts as
// good while the stored weak reference is alive; without one, the address alone decides. Vertices
// changed after the upload are not noticed here.
GlRenderer::GlMesh& GlRenderer::mesh_for(const Mesh& mesh, const std::shared_ptr<Mesh>& owner) {
  auto it = meshes_.find(&mesh);
  if (it != meshes_.end()) {
    // An authored mesh freed and another allocated at the same address must not reuse the copy.
    if (!owner || !it->second.owner.expired()) return it->second;
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    meshes_.erase(it);
  }
  GlMesh m;
  if (owner) m.owner = owner;
  std::vector<float> data;
  // Eight floats to a vertex: position 3, normal 3, uv 2. Normals are read by the position's
  // index, so there must be at least as many; missing uvs become 0.
  data.reserve(mesh.positions.size() * 8);
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    const Vec3 p = mesh.positions[i], n = mesh.normals[i];
    const Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0);
    data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
  }
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  for (int a = 0; a < 3; ++a) glEnableVertexAttribArray(GLuint(a));
  // The stride is 8 floats * 4 bytes = 32; the normal starts after 3 floats at byte 12, the uv
  // after 6 at byte 24.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
  // glVertexAttribPointer records the buffer bound at that moment, so the switch to instance_vbo_
  // must come after the three mesh attributes and before the matrix. instance_vbo_ must exist by
  // now, as the vertex array keeps its name.
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  // A mat4 attribute takes four locations, one for each column: 3 to 6, at bytes 0, 16, 32 and 48
  // of the 64-byte matrix. Divisor 1 moves on once per instance instead of once per vertex.
  for (int c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(GLuint(3 + c));
    glVertexAttribPointer(GLuint(3 + c), 4, GL_FLOAT, GL_FALSE, sizeof(Mat4), reinterpret_cast<void*>(std::size_t(c) * 16));
    glVertexAttribDivisor(GLuint(3 + c), 1);
  }
  glBindVertexArray(0);
  m.count = GLsizei(mesh.positions.size());
  m.closed = mesh.closed;
  // The box starts at a real vertex, not at the origin, which would otherwise be pulled into the
  // bounds of a mesh lying away from it.
  if (!mesh.positions.empty()) m.lo = m.hi = mesh.positions.front();
  for (const Vec3& p : mesh.positions) {
    m.lo = glm::min(m.lo, p);
    m.hi = glm::max(m.hi, p);
  }
  return meshes_.emplace(&mesh, m).first->second;
}

namespace {
// With existing 0 a new texture is made; otherwise the storage of that name is replaced, which may
// change its size. The texture is left bound, and image_for() relies on that to change the wrap
// and filter set here.
GLuint upload_rgba(int w, int h, const std::uint8_t* pixels, GLuint existing) {
  GLuint id = existing;
  if (!id) glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return id;
}
}  // namespace

GLuint GlRenderer::texture_for(const std::shared_ptr<Texture>& texture) {
  if (!texture) return white_;
  if (texture->width <= 0 || texture->height <= 0 ||
      texture->rgba.size() < std::size_t(texture->width) * std::size_t(texture->height) * 4) {
    static std::set<const void*> warned;
    if (warned.insert(texture.get()).second) log_warning("texture " + texture->resource_path + " has no pixels; drawn magenta");
    // The static pointer keeps one magenta texture alive, so its address, which is the cache key,
    // stays the same and it is uploaded once. It has to pass the size check above itself for the
    // recursion to end.
    return texture_for(std::static_pointer_cast<Texture>([] {
      static auto m = Texture::magenta();
      return m;
    }()));
  }
  // textures_ is shared with image_for(), keyed by plain address. The weak owner tells whether the
  // object that filled the entry still lives, whichever of the two kinds it was.
  GlTexture& t = textures_[texture.get()];
  if (t.id && t.owner.expired()) t.version = 0;  // a new texture at a freed address
  if (!t.id || t.version != texture->version) {
    t.id = upload_rgba(texture->width, texture->height, texture->rgba.data(), t.id);
    t.version = texture->version;
    t.owner = texture;
  }
  return t.id;
}

GLuint GlRenderer::image_for(const std::shared_ptr<const draw2d::Image>& image) {
  // Decoding comes first because the size and pixel checks below look at its result. An image that
  // still lacks pixels after it falls through to white_.
  if (std::string error; image && !draw2d::decode(*image, error))
    log_warning("sprite " + image->name + ": " + error + "; drawn white");
  if (!image || image->width <= 0 || image->height <= 0 ||
      image->rgba.size() < std::size_t(image->width) * std::size_t(image->height) * 4)
    return white_;
  GlTexture& t = textures_[image.get()];
  if (t.id && t.owner.expired()) t.version = 0;
  if (!t.id || t.version != image->version) {
    // upload_rgba() sets repeat and mipmaps each time, so the overrides below belong inside this
    // branch and must follow each upload.
    t.id = upload_rgba(image->width, image->height, image->rgba.data(), t.id);
    // The canvas draws glyphs and sprites at their size: no repeat, no mip blur.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    t.version = image->version;
    t.owner = image;
  }
  return t.id;
}

GLuint GlRenderer::cube_for(const Material& sky) {
  // The order matters: face i goes to GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, and GL numbers the faces
  // +X, -X, +Y, -Y, +Z, -Z.
  static const char* faces[6] = {"_RightTex", "_LeftTex", "_UpTex", "_DownTex", "_FrontTex", "_BackTex"};
  GlTexture& t = cubes_[sky.id()];
  // Keyed by material id and refreshed when the material's version moves on; a refresh uploads the
  // six faces again into the same texture name.
  if (t.id && t.version == sky.version()) return t.id;
  if (!t.id) glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_CUBE_MAP, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int i = 0; i < 6; ++i) {
    std::shared_ptr<Texture> face = sky.texture(faces[i]);
    if (!face || face->rgba.empty()) face = Texture::magenta();
    glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i), 0, GL_RGBA8, face->width, face->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, face->rgba.data());
  }
  // No mipmaps are made here, and GL's default minifying filter needs them, so without this line
  // the cube would be incomplete and sample as black.
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  for (GLenum w : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}) glTexParameteri(GL_TEXTURE_CUBE_MAP, w, GL_CLAMP_TO_EDGE);
  t.version = sky.version();
  return t.id;
}

namespace {

// Allocates storage with undefined contents for a render target. It leaves the texture bound,
// which ensure_targets() uses to add the compare mode to the shadow map. With no mipmaps, filter
// must be GL_LINEAR or GL_NEAREST.
GLuint make_texture(GLenum internal, GLenum format, GLenum type, int w, int h, GLint filter) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), w, h, 0, format, type, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return id;
}

// Builds fbo from the textures given, 0 meaning no such attachment, and leaves its last
// framebuffer bound. It does not store the texture names in the target; the caller does that, so
// that release() can free them.
void attach(GlTarget& t, GLuint color, GLuint depth) {
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  if (color) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  if (depth) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
  // A depth-only framebuffer must not name a colour buffer to draw to or read from, or some
  // drivers call it incomplete.
  if (!color) {
    const GLenum none = GL_NONE;  // glDrawBuffer is not in OpenGL ES
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) log_error("render target incomplete");
  // A second framebuffer on the same colour texture without depth: drawing through it changes the
  // same picture but neither tests nor writes depth.
  if (color) {
    glGenFramebuffers(1, &t.color_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.color_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  }
}

}  // namespace

void GlRenderer::ensure_targets(int w, int h) {
  // The shadow map resolves about what the view does: a 960-pixel view gets 1024 texels over
  // the shadowed area, a 1920-pixel one 2048. Finer costs the fill and shows nothing more.
  int size = 512;
  while (size < std::max(w, h) && size < 2048) size *= 2;
  if (shadow_.width != size) {
    shadow_.release();
    shadow_.depth = make_texture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, size, size, GL_LINEAR);
    // With compare mode on, a shadow sampler returns the result of reference <= stored depth
    // rather than the depth, and linear filtering can blend neighbouring results into a softer
    // edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    shadow_.width = shadow_.height = size;
    attach(shadow_, 0, shadow_.depth);
  }
  // The size of resolved_[0] stands for the other view-sized targets too, as they are made and
  // released together below.
  if (resolved_[0].width == w && resolved_[0].height == h) return;
  for (GlTarget* t : {&view_, &resolved_[0], &resolved_[1], &scratch_[0], &scratch_[1]}) {
    if (t == &resolved_[1]) t->depth = 0;  // shared with resolved_[0], freed there
    t->release();
  }
  // One depth texture serves both resolved targets, so the scene's depth is there whichever of the
  // two is drawn to.
  const GLuint depth = make_texture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, w, h, GL_NEAREST);
  for (int i = 0; i < 2; ++i) {
    GlTarget& r = resolved_[i];
    r.width = w;
    r.height = h;
    r.color = make_texture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, w, h, GL_LINEAR);
    r.depth = depth;
    attach(r, r.color, r.depth);
    GlTarget& s = scratch_[i];
    // Half the view in each direction, at least 1: a view 1 pixel wide would otherwise give 0.
    s.width = std::max(1, w / 2);
    s.height = std::max(1, h / 2);
    s.color = make_texture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, s.width, s.height, GL_LINEAR);
    attach(s, s.color, 0);
  }
  resolved_[1].depth = depth;
  if (msaa_ > 1) {
    GLint max_samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    // samples is set before the renderbuffers are made, so that release() treats them as
    // renderbuffers if the check below fails.
    view_.samples = std::min(msaa_, int(max_samples));
    view_.width = w;
    view_.height = h;
    glGenRenderbuffers(1, &view_.color);
    glBindRenderbuffer(GL_RENDERBUFFER, view_.color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, view_.samples, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &view_.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, view_.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, view_.samples, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &view_.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, view_.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, view_.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, view_.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log_warning("multisampling unavailable; drawing without it");
      // release() puts samples back to its default, and msaa_ = 0 keeps the next resize from
      // trying again. The resolved targets are already made and stay in use.
      view_.release();
      msaa_ = 0;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace tb
