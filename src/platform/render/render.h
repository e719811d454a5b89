#pragma once
// Render data: materials, textures, meshes, renderers, lights, cameras, camera effects, global
// render settings and particle effects. Plain data with no graphics API behind it, so all of it
// runs headless; the desktop backend draws it.
// Notes:
// - Axes as in math.h (left-handed, Y up, Z forward). Screen points are window pixels, origin
//   bottom left, y up, against screen::width() x screen::height() (1080 x 1920 headless).
// - Materials are shared assets. Renderer::material() hands out the renderer's own instance
//   (a copy made on the first call, owned by that renderer); shared_material() never copies.
// - Property names follow the usual shader conventions: "_Color" is the main colour, "_MainTex"
//   the main texture. Sky materials ("sky/gradient") read "_TopColor", "_HorizonColor",
//   "_BottomColor" and "_Exponent"; "sky/cubemap" reads the six "_FrontTex" ... "_DownTex".
// - Shaders by name: "lit" (default), "unlit", "fade" (lit, alpha blended), "sky/gradient",
//   "sky/cubemap". An unknown name draws as "lit".
// - The main camera is the first enabled Camera on an active object tagged "MainCamera".
// - Particles are simulated on game time in the engine's advance phase; their positions are
//   world space, so moving the effect after a burst leaves the burst where it was.
// - Pointers handed out by the registry (renderers(), cameras() ...) are valid until the next
//   enable or disable of any component of that kind; read them within one call.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/math.h"
#include "platform/scene/field.h"
#include "platform/scene/scene.h"

namespace tb {

// ---- Assets ----------------------------------------------------------------------------------

// RGBA8 pixels, rows bottom to top (as OpenGL uploads them).
struct Texture : Asset {
  static constexpr const char* asset_kind = "texture";
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4
  std::uint32_t version = 1;       // bump after changing pixels
  bool placeholder = false;        // stands in for a file that could not be read

  static std::shared_ptr<Texture> from_png(const std::string& bytes, std::string& error);  // null on error
  static std::shared_ptr<Texture> magenta();                      // the visible placeholder
  static std::shared_ptr<Texture> solid(Color color, int size = 1);
};

enum class Primitive { cube, sphere, capsule, cylinder, plane, quad, mesh };
template <> struct EnumNames<Primitive> {
  static constexpr const char* names[] = {"cube", "sphere", "capsule", "cylinder", "plane", "quad", "mesh"};
};

// Triangle soup, three vertices per triangle, each with its face normal (flat shading).
// Authored meshes: content/meshes/<path>.json {"positions": [x,y,z,...], "indices": [...]}.
struct Mesh : Asset {
  static constexpr const char* asset_kind = "mesh";
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  Vec3 bounds_min{0};
  Vec3 bounds_max{0};
  bool placeholder = false;
  bool closed = false;  // a convex solid wound outward: from outside, only its near faces show

  static std::shared_ptr<Mesh> from_json(const std::string& bytes, std::string& error);  // null on error
  void add_triangle(Vec3 a, Vec3 b, Vec3 c, Vec2 ua = {0, 0}, Vec2 ub = {1, 0}, Vec2 uc = {0, 1});
  void finish();  // computes bounds
};
const Mesh& primitive_mesh(Primitive shape);  // unit-sized shapes (cube 1, sphere diameter 1, capsule 2 tall)

class Material : public Asset {
 public:
  static constexpr const char* asset_kind = "material";

  explicit Material(std::string shader = "lit");
  Material(const Material& other);  // same shader and properties, a new identity
  Material& operator=(const Material&) = delete;

  std::string shader;  // program name, see the notes
  std::string name;

  Color color() const { return get_color("_Color", Color(1)); }       // "_Color"
  void set_color(Color c) { set_color("_Color", c); }
  std::shared_ptr<Texture> main_texture() const { return texture("_MainTex"); }  // "_MainTex"
  void set_main_texture(std::shared_ptr<Texture> t) { set_texture("_MainTex", std::move(t)); }

  Color get_color(std::string_view property, Color fallback = Color(0)) const;
  void set_color(std::string_view property, Color value);
  float get_float(std::string_view property, float fallback = 0) const;
  void set_float(std::string_view property, float value);
  std::shared_ptr<Texture> texture(std::string_view property) const;  // null when unset
  void set_texture(std::string_view property, std::shared_ptr<Texture> value);
  bool has_property(std::string_view property) const;

  void copy_properties_from(const Material& other);  // every property; keeps its own shader
  std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }
  std::uint64_t id() const { return id_; }            // unique per material, for batching
  std::uint32_t version() const { return version_; }  // bumped by every change

  // Parsed form: {"shader": "lit", "color": [r,g,b,a], "colors": {...}, "floats": {...},
  // "textures": {"_MainTex": "path under content/textures"}}.
  static std::shared_ptr<Material> from_json(const std::string& bytes, std::string& error);

  std::map<std::string, Color, std::less<>> colors;
  std::map<std::string, float, std::less<>> floats;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;

 private:
  std::uint64_t id_;
  std::uint32_t version_ = 1;
};

// Reads textures/<path>.png of the content root once per root; a missing or broken file is an
// error naming it, and the texture is the magenta placeholder.
std::shared_ptr<Texture> load_texture(const std::string& resource_path);

// ---- Renderers -------------------------------------------------------------------------------

class Renderer : public Component {
 public:
  Renderer() = default;
  Renderer(const Renderer& other);  // shares the materials; instances are made afresh

  std::vector<std::shared_ptr<Material>> materials;  // as authored; the first is "the" material
  bool cast_shadows = true;
  bool receive_shadows = true;

  Material& material();                                    // the first, as this renderer's own instance
  const std::shared_ptr<Material>& shared_material();      // the first, never copied (a default if none)
  void set_material(std::shared_ptr<Material> material);   // replaces the first
  Material& material_at(std::size_t index);               // own instance of any slot (grows the list)
  bool owns_material(std::size_t index) const;            // slot holds this renderer's instance

  void on_enable() override;
  void on_disable() override;

 private:
  std::vector<const Material*> instances_;  // per slot, the copy this renderer made
};

class MeshRenderer : public Renderer {
 public:
  Primitive shape = Primitive::cube;
  std::shared_ptr<Mesh> mesh;  // used when shape is mesh; null draws the placeholder
  const Mesh& resolved_mesh() const;  // the shape, the authored mesh or the placeholder
};

// A jointed figure: one part per joint, each a primitive posed by that joint's transform.
// Missing list entries take the defaults (capsule, no offset, unit size, material 0).
class SkinnedRenderer : public Renderer {
 public:
  std::vector<ObjectRef> bones;            // the joints; an empty entry means this object
  std::vector<Primitive> bone_shapes;
  std::vector<Vec3> bone_offsets;           // in the joint's local space
  std::vector<Vec3> bone_sizes;
  std::vector<int> bone_materials;          // index into materials

  struct Part {
    Mat4 world;
    Primitive shape;
    int material;
  };
  void collect_parts(std::vector<Part>& out) const;  // appends the posed parts
};

// ---- Lights ----------------------------------------------------------------------------------

enum class LightType { directional, point };
template <> struct EnumNames<LightType> { static constexpr const char* names[] = {"directional", "point"}; };

class Light : public Component {
 public:
  LightType light_type = LightType::directional;  // directional shines along the forward axis
  Color color{1.0f, 0.95f, 0.85f, 1.0f};
  float intensity = 1.0f;
  float range = 10.0f;            // point lights fade to nothing at this distance
  bool shadows = false;           // only the first directional light with shadows casts them
  float shadow_strength = 0.6f;   // 0..1, how dark shadows get

  void on_enable() override;
  void on_disable() override;
};

// ---- Cameras and effects ---------------------------------------------------------------------

// none keeps colour and depth: a later camera draws into the picture and tests against its depth.
enum class ClearMode { sky, color, depth, none };
template <> struct EnumNames<ClearMode> { static constexpr const char* names[] = {"sky", "color", "depth", "none"}; };

class Camera : public Component {
 public:
  float fov = 60.0f;          // vertical, degrees
  float near_clip = 0.3f;
  float far_clip = 1000.0f;
  float depth = 0.0f;         // lower depth draws first
  ClearMode clear = ClearMode::sky;
  Color background{0.19f, 0.3f, 0.47f, 1.0f};
  int culling_mask = -1;      // layers drawn, one bit per layer

  static Camera* main();                          // see the notes; null when there is none
  Mat4 view() const;                              // world to camera (scale ignored)
  Mat4 projection(float aspect) const;            // camera to clip, depth -1..1
  Mat4 view_projection() const;                   // for the current screen's aspect
  Vec3 world_to_screen(Vec3 world) const;         // pixels; z is the distance along forward
  // world_to_screen's mapping taken once, for many points while the camera and the screen stand.
  struct ScreenMapping {
    Mat4 view_projection;
    Vec3 eye, forward;
    Vec2 size;                                    // pixels
    Vec3 operator()(Vec3 world) const;            // as world_to_screen
  };
  ScreenMapping screen_mapping() const;
  Vec3 screen_to_world(Vec3 screen) const;        // inverse: z is the distance along forward
  bool draws_layer(int layer) const { return (culling_mask >> (layer & 31)) & 1; }

  void on_enable() override;
  void on_disable() override;
};

// Full-screen blur of everything drawn so far; on while enabled, on a camera's object.
class BlurEffect : public Component {
 public:
  float radius = 10.0f;  // reference pixels
  int iterations = 2;
};

// Blurs what lies away from the focus distance; on while enabled, on a camera's object.
class DepthOfFieldEffect : public Component {
 public:
  float focus_distance = 10.0f;  // world units in front of the camera
  float focus_range = 6.0f;      // sharp band around the focus distance
  float max_blur = 8.0f;         // reference pixels
};

// ---- Global settings -------------------------------------------------------------------------

enum class FogMode { linear, exponential, exponential_squared };
template <> struct EnumNames<FogMode> {
  static constexpr const char* names[] = {"linear", "exponential", "exponential_squared"};
};
enum class AmbientMode { sky, trilight, flat };  // from the sky material, three colours, one colour
template <> struct EnumNames<AmbientMode> { static constexpr const char* names[] = {"sky", "trilight", "flat"}; };

struct RenderSettings {
  bool fog = false;
  FogMode fog_mode = FogMode::exponential_squared;
  Color fog_color{0.5f, 0.5f, 0.5f, 1.0f};
  float fog_density = 0.01f;
  float fog_start = 0.0f;    // linear mode
  float fog_end = 300.0f;    // linear mode
  AmbientMode ambient_mode = AmbientMode::trilight;
  Color ambient_sky_color{0.55f, 0.65f, 0.8f, 1.0f};       // also the flat colour
  Color ambient_equator_color{0.45f, 0.5f, 0.58f, 1.0f};
  Color ambient_ground_color{0.3f, 0.3f, 0.34f, 1.0f};
  float ambient_intensity = 1.0f;
  std::shared_ptr<Material> skybox;  // sky material; null draws the camera background

  Color ambient_at(Vec3 normal) const;    // the ambient light a surface facing normal receives
  float fog_factor(float distance) const; // 1: no fog, 0: all fog
  // The same factor as clamp01(x + y d) * 2^-(z d + w d d): one formula for every mode, so a
  // shader computes it without a branch.
  Vec4 fog_terms() const;
  Color sky_at(Vec3 direction) const;     // sky colour seen along a direction
};
RenderSettings& render_settings();  // the global settings; engine().reset() restores the defaults

// ---- Particles -------------------------------------------------------------------------------

enum class ParticleKind { confetti, dust, sparks, blood, smoke };
template <> struct EnumNames<ParticleKind> {
  static constexpr const char* names[] = {"confetti", "dust", "sparks", "blood", "smoke"};
};

struct Particle {
  Vec3 position;
  Vec3 velocity;
  Color tint;        // per particle (confetti picks from a palette)
  float age;
  float lifetime;
  float rotation;    // degrees, about the view axis
  float spin;        // degrees per second
};

// Bursts of particles thrown in a cone around the object's up axis.
class ParticleEffect : public Component {
 public:
  ParticleKind kind = ParticleKind::sparks;  // look: palette, blending, tumbling
  int count = 24;              // particles per burst
  int bursts = 1;              // bursts per play
  float burst_interval = 0.1f;
  bool loop = false;           // keep bursting while playing
  float lifetime = 0.8f;       // seconds; each particle varies by lifetime_spread (fraction)
  float lifetime_spread = 0.3f;
  float speed = 5.0f;
  float speed_spread = 0.5f;   // fraction
  float spread = 50.0f;        // cone half-angle, degrees
  float gravity = 9.8f;        // downward acceleration
  float drag = 1.0f;           // velocity lost per second, fraction
  float size = 0.12f;          // start size, world units
  float end_size = 0.04f;
  Color start_color{1.0f, 0.85f, 0.4f, 1.0f};
  Color end_color{1.0f, 0.4f, 0.1f, 0.0f};   // colour over life, multiplied by the tint
  bool play_on_enable = true;

  static void apply_preset(ParticleEffect& effect, ParticleKind kind);  // the look of a kind

  void play();                 // restart the bursts (live particles stay)
  void stop();                 // no more bursts; live particles finish
  void clear();                // drop every particle
  void reserve();              // room for a play ahead of it, so that play grows nothing
  bool is_playing() const { return playing_; }
  int alive_count() const { return int(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }  // valid until the next advance
  Color color_at(const Particle& p) const;  // current colour of a particle
  float size_at(const Particle& p) const;   // current size of a particle
  void simulate(float dt);     // called by the render subsystem
  // Where the bursts' random draws stand; a reused copy goes back to where a fresh one starts.
  std::uint32_t sequence() const { return seed_; }
  void set_sequence(std::uint32_t s) { seed_ = s; }

  void on_enable() override;
  void on_disable() override;

 private:
  void burst();
  std::size_t room() const;
  std::vector<Particle> particles_;
  bool playing_ = false;
  int bursts_done_ = 0;
  float burst_timer_ = 0;
  std::uint32_t seed_ = 0x9e3779b9u;
};

// ---- Shader sources -------------------------------------------------------------------------

// One file per program under shaders/<name>.glsl of the content root holds both stages between
// #ifdef VERTEX_SHADER / FRAGMENT_SHADER; the version line, precision and stage are prepended.
namespace shaders {
enum class Dialect { glsl_330_core, glsl_es_300 };
enum class Stage { vertex, fragment };
const std::vector<std::string>& program_names();    // every program the renderer builds
bool read(const std::string& name, std::string& text);  // false, with an error naming the file, when it is missing
std::string stage_source(const std::string& text, Dialect dialect, Stage stage);
}  // namespace shaders

// ---- Registry --------------------------------------------------------------------------------

// What is enabled on active objects right now, in enable order.
namespace render_registry {
const std::vector<Renderer*>& renderers();
const std::vector<Camera*>& cameras();
const std::vector<Light*>& lights();
const std::vector<ParticleEffect*>& effects();
std::vector<Camera*> cameras_by_depth();  // enabled cameras, lowest depth first
Light* shadow_light();                    // first directional light with shadows, or null
}  // namespace render_registry

}  // namespace tb
