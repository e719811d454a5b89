// Renderers, lights, the registry of what is enabled, the global settings and the subsystem
// that advances particles.
#include <algorithm>

#include "platform/render/render.h"
#include "platform/scene/type_builder.h"

namespace tb {
namespace {

// Keeps lists of enabled renderers, cameras, lights and particle effects, and answers what
// material, sky colour, ambient light and fog apply to them. Components enter a list when enabled
// and leave it when disabled; the lists hold raw pointers and own nothing. Enlisting anything, or
// asking for the settings, also hooks one subsystem into the engine, which then simulates the
// effects and on reset clears both lists and settings. Renderers share materials until one asks
// for its own, which clones the slot.
struct Registry {
  Registry() {  // room for a level's worth, so that enabling one in play does not grow a list
    renderers.reserve(512);
    effects.reserve(64);
  }
  std::vector<Renderer*> renderers;
  std::vector<Camera*> cameras;
  std::vector<Light*> lights;
  std::vector<ParticleEffect*> effects;
};

Registry& registry() {
  static Registry r;
  return r;
}

RenderSettings& settings_storage() {
  static RenderSettings s;
  return s;
}

class RenderSubsystem : public Subsystem {
 public:
  void advance(float dt, float) override {
    // An effect may disable itself from nowhere inside simulate, so index, do not iterate.
    auto& effects = registry().effects;
    // The size is read again on each pass, so an effect enlisted during simulate is advanced in
    // this same frame.
    for (std::size_t i = 0; i < effects.size(); ++i) effects[i]->simulate(dt);
  }
  void reset() override {
    // Assigned in place, so references handed out by render_settings() stay valid and read the
    // defaults.
    settings_storage() = RenderSettings{};
    registry() = Registry{};
  }
};

// The engine does not own subsystems, hence the static object; the second static makes the
// registration run once however often this is called.
void ensure_subsystem() {
  static RenderSubsystem subsystem;
  static const bool added = (engine().add_subsystem(&subsystem), true);
  (void)added;
}

// Adding an item twice keeps one entry at its first place, so list order is the order of enabling.
template <class T>
void enlist(std::vector<T*>& list, T* item) {
  ensure_subsystem();
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

namespace detail {
void enlist_camera(Camera* c) { enlist(registry().cameras, c); }
void delist_camera(Camera* c) { std::erase(registry().cameras, c); }
void enlist_effect(ParticleEffect* e) { enlist(registry().effects, e); }
void delist_effect(ParticleEffect* e) { std::erase(registry().effects, e); }
}  // namespace detail

// ---- Registry ----

namespace render_registry {
// These are the live lists: enabling or disabling a component while iterating one invalidates the
// iteration.
const std::vector<Renderer*>& renderers() { return registry().renderers; }
const std::vector<Camera*>& cameras() { return registry().cameras; }
const std::vector<Light*>& lights() { return registry().lights; }
const std::vector<ParticleEffect*>& effects() { return registry().effects; }

// Sorts a copy, leaving the registry in enabling order, which also settles ties: depths 1, 0, 0
// come out as second, third, first.
std::vector<Camera*> cameras_by_depth() {
  std::vector<Camera*> out = registry().cameras;
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

// With several candidates the one enabled earliest wins; null means no light casts shadows.
Light* shadow_light() {
  for (Light* l : registry().lights)
    if (l->light_type == LightType::directional && l->shadows) return l;
  return nullptr;
}
}  // namespace render_registry

// Registers the subsystem even if nothing was ever enabled, so that a reset reaches settings
// changed through this reference.
RenderSettings& render_settings() {
  ensure_subsystem();
  return settings_storage();
}

// ---- Renderer ----

Renderer::Renderer(const Renderer& other)
    : Component(other), materials(other.materials), cast_shadows(other.cast_shadows),
      receive_shadows(other.receive_shadows) {}

// Fills an empty or null first slot with a default material. Edits to the result show on every
// renderer sharing it.
const std::shared_ptr<Material>& Renderer::shared_material() {
  if (materials.empty()) materials.push_back(std::make_shared<Material>());
  if (!materials.front()) materials.front() = std::make_shared<Material>();
  return materials.front();
}

Material& Renderer::material() { return material_at(0); }

// Index 2 on a list of one grows it to three and leaves slot 1 null.
Material& Renderer::material_at(std::size_t index) {
  if (materials.size() <= index) materials.resize(index + 1);
  if (instances_.size() < materials.size()) instances_.resize(materials.size(), nullptr);
  auto& slot = materials[index];
  if (!slot) slot = std::make_shared<Material>();
  // instances_ remembers which clone this renderer made per slot. A differing pointer means the
  // slot holds a shared or newly assigned material, so it is cloned before the caller can edit it.
  if (instances_[index] != slot.get()) {
    slot = slot->clone();
    instances_[index] = slot.get();
  }
  return *slot;
}

// The null check matters: an empty slot would otherwise match its null instance entry and count as
// owned.
bool Renderer::owns_material(std::size_t index) const {
  return index < materials.size() && index < instances_.size() && materials[index] &&
         instances_[index] == materials[index].get();
}

void Renderer::set_material(std::shared_ptr<Material> m) {
  if (materials.empty()) materials.resize(1);
  materials.front() = std::move(m);
}

void Renderer::on_enable() { enlist(registry().renderers, this); }
void Renderer::on_disable() { std::erase(registry().renderers, this); }

// The mesh field counts only when shape is Primitive::mesh.
const Mesh& MeshRenderer::resolved_mesh() const {
  if (shape != Primitive::mesh) return primitive_mesh(shape);
  return mesh ? *mesh : primitive_mesh(Primitive::mesh);
}

// Appends to out without clearing it. Inactive joints are skipped, so a part's position in out
// need not equal its bone index.
void SkinnedRenderer::collect_parts(std::vector<Part>& out) const {
  for (std::size_t i = 0; i < bones.size(); ++i) {
    const SceneObject* joint = bones[i].get();
    // A bone with an empty reference follows the renderer's own object.
    if (!joint) joint = &object();
    if (!joint->active_in_hierarchy()) continue;
    const Vec3 offset = i < bone_offsets.size() ? bone_offsets[i] : Vec3(0);
    const Vec3 size = i < bone_sizes.size() ? bone_sizes[i] : Vec3(1);
    Part p;
    p.world = joint->transform().local_to_world() * math::trs(offset, math::kIdentity, size);
    p.shape = i < bone_shapes.size() ? bone_shapes[i] : Primitive::capsule;
    if (p.shape == Primitive::mesh) p.shape = Primitive::cube;
    p.material = i < bone_materials.size() ? std::max(0, bone_materials[i]) : 0;
    out.push_back(p);
  }
}

// ---- Light ----

void Light::on_enable() { enlist(registry().lights, this); }
void Light::on_disable() { std::erase(registry().lights, this); }

// ---- Settings ----

Color RenderSettings::sky_at(Vec3 direction) const {
  const float y = math::normalized(direction).y;
  if (!skybox) return ambient_sky_color;
  const Color top = skybox->get_color("_TopColor", Color(0.35f, 0.6f, 0.95f, 1));
  const Color horizon = skybox->get_color("_HorizonColor", Color(0.85f, 0.92f, 1.0f, 1));
  // Without a bottom colour the lower half stays at the horizon colour.
  const Color bottom = skybox->get_color("_BottomColor", horizon);
  const float e = skybox->get_float("_Exponent", 1.0f);
  if (y >= 0) return math::lerp(horizon, top, std::pow(y, e));
  // Negating y keeps the base of pow positive; a negative base with a fractional exponent gives
  // NaN.
  return math::lerp(horizon, bottom, std::pow(-y, e));
}

Color RenderSettings::ambient_at(Vec3 normal) const {
  const float y = math::normalized(normal).y;
  Color c;
  switch (ambient_mode) {
    case AmbientMode::flat: c = ambient_sky_color; break;
    case AmbientMode::trilight:
      c = y >= 0 ? math::lerp(ambient_equator_color, ambient_sky_color, y)
                 : math::lerp(ambient_equator_color, ambient_ground_color, -y);
      break;
    case AmbientMode::sky:
      // The sky seen in the direction the surface faces.
      c = skybox ? sky_at(normal) : ambient_sky_color;
      break;
  }
  c *= ambient_intensity;
  // The intensity scaled alpha too, so it is set back to opaque.
  c.a = 1;
  return c;
}

// Packs every mode into one formula, evaluated in fog_factor: clamp01(x + y*d) * 2^-((z + w*d)*d).
// Terms {1, 0, 0, 0} give 1, no fog.
Vec4 RenderSettings::fog_terms() const {
  if (!fog) return {1, 0, 0, 0};
  // Turns a power of e into a power of 2: e^-k equals 2^-(k * log2 e).
  constexpr float kLog2e = 1.4426950408889634f;
  switch (fog_mode) {
    case FogMode::linear: {
      // No span between start and end: a step at the end.
      const float slope = fog_end > fog_start ? 1.0f / (fog_end - fog_start) : 1e6f;
      // Start 10 and end 30 give slope 0.05 and terms 1.5, -0.05: factor 1 at distance 10, 0.5 at
      // 20, 0 at 30.
      return {fog_end * slope, -slope, 0, 0};
    }
    case FogMode::exponential: return {1, 0, fog_density * kLog2e, 0};
    case FogMode::exponential_squared: return {1, 0, 0, fog_density * fog_density * kLog2e};
  }
  return {1, 0, 0, 0};
}

float RenderSettings::fog_factor(float distance) const {
  const Vec4 t = fog_terms();
  // A negative distance would push the exponential above 1.
  const float d = std::max(0.0f, distance);
  return math::clamp01(t.x + t.y * d) * std::exp2(-(t.z + t.w * d) * d);
}

// ---- Declarations ----

TB_COMPONENT(MeshRenderer) {
  t.field("materials", &Renderer::materials);
  t.field("cast_shadows", &Renderer::cast_shadows);
  t.field("receive_shadows", &Renderer::receive_shadows);
  t.field("shape", &MeshRenderer::shape);
  t.field("mesh", &MeshRenderer::mesh);
}

TB_COMPONENT(SkinnedRenderer) {
  t.field("materials", &Renderer::materials);
  t.field("cast_shadows", &Renderer::cast_shadows);
  t.field("receive_shadows", &Renderer::receive_shadows);
  // Being declared as references, the joints of a cloned tree are remapped to the copy's own
  // objects.
  t.field("bones", &SkinnedRenderer::bones);
  t.field("bone_shapes", &SkinnedRenderer::bone_shapes);
  t.field("bone_offsets", &SkinnedRenderer::bone_offsets);
  t.field("bone_sizes", &SkinnedRenderer::bone_sizes);
  t.field("bone_materials", &SkinnedRenderer::bone_materials);
}

TB_COMPONENT(Light) {
  t.field("type", &Light::light_type);
  t.field("color", &Light::color);
  t.field("intensity", &Light::intensity);
  t.field("range", &Light::range);
  t.field("shadows", &Light::shadows);
  t.field("shadow_strength", &Light::shadow_strength);
}

}  // namespace tb
