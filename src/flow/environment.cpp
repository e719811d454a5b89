// Level themes and the level's start: opponent count and the first walk.
#include "flow/environment.h"

#include <optional>
#include <string>

#include "audio/sound_manager.h"
#include "core/reference_manager.h"
#include "flow/game_manager.h"
#include "flow/player_links.h"
#include "input/move_the_player.h"
#include "opponents/opponent_controller.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/scene/type_builder.h"
#include "ui/ui_manager.h"
#include "weapon/throw_weapon_controller.h"

namespace tb {

namespace {

// Hides before it shows, so an object listed both in a hidden set and in the shown one ends up
// active.
void ShowDecoration(const std::vector<ObjectRef>& shown, const std::vector<ObjectRef>& a,
                    const std::vector<ObjectRef>& b) {
  for (const ObjectRef& o : a) o->set_active(false);
  for (const ObjectRef& o : b) o->set_active(false);
  for (const ObjectRef& o : shown) o->set_active(true);
}

// The scene's current sky takes every property of `from`, keeping its own shader.
void CopySky(const std::shared_ptr<Material>& from) {
  RenderSettings& rs = render_settings();
  // Only a scene without a sky gets the theme's shader, through a fresh material; the authored one
  // is never installed as the scene's sky, so changes made to that sky do not reach it.
  if (!rs.skybox) rs.skybox = std::make_shared<Material>(from->shader);
  rs.skybox->copy_properties_from(*from);
}

// Overwrites all four fog settings, so no fog value carries over from the previous theme.
void Fog(Color color, FogMode mode, float density) {
  RenderSettings& rs = render_settings();
  rs.fog = true;
  rs.fog_color = color;
  rs.fog_mode = mode;
  rs.fog_density = density;
}

constexpr Color kTealFog{0.2078431f, 0.4588235f, 0.5058824f, 1};
constexpr Color kCyanFog{0.2235294f, 0.8784314f, 1, 1};
constexpr Color kTealEquator{0.2091f, 0.464865f, 0.51f, 0};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kWhiteSky{1, 1, 1, 0};

// What a theme sets; what it leaves out stays as the last theme or the scene left it.
struct Theme {
  // Compared exactly with EnvName, including upper and lower case.
  const char* name;
  int decoration;  // 1 to 3: which of the three decoration sets shows; 0 leaves them
  // A pointer to a member, so the table can be built before a ReferenceManager exists; LoadAndSet
  // resolves it against the live one.
  std::shared_ptr<Material> ReferenceManager::*sky;
  std::optional<AmbientMode> ambient;
  std::optional<Color> ambient_sky, ambient_equator, ambient_ground;
  Color fog;
  FogMode fog_mode;
  float fog_density;
  std::optional<float> intensity;
  Color light;
  std::optional<Color> floor;
  bool open_sky = false;  // the sky is copied after the fog, between two warnings
};

// Rows are filled by position, so a field added or moved in Theme shifts the values after it. An
// empty {} in an optional column means "leave the setting alone", not black or zero. Open leaves
// out the ambient mode and the light intensity, for example, and so keeps those already in force.
const Theme kThemes[] = {
  {"Theme1", 1, &ReferenceManager::theme1, AmbientMode::trilight, kWhiteSky, kTealEquator, {},
   kTealFog, FogMode::exponential, 0.01f, 1.2f, kWhite, {}},
  {"Theme2", 2, &ReferenceManager::theme2, AmbientMode::trilight, kWhiteSky, Color(0.6f, 0.6f, 0.6f, 0),
   Color(0.98f, 0.85897f, 0.4214f, 1), kTealFog, FogMode::exponential, 0.01f, 1.0f, kWhite, {}},
  {"Theme3", 3, &ReferenceManager::theme3, AmbientMode::flat, Color(0.44f, 0.44f, 0.44f, 0), {}, {},
   kCyanFog, FogMode::exponential, 0.007f, 1.1f, kWhite, {}},
  {"Bright", 0, &ReferenceManager::brightEnvSkyBox, AmbientMode::sky, Color(0.490566f, 0.4789961f, 0.4789961f, 0),
   {}, {}, Color(0.509804f, 0.7921569f, 1, 1), FogMode::exponential_squared, 0.006f, {}, Color(1, 1, 1, 0),
   Color(0.7783019f, 0.9826119f, 1, 1)},
  {"Dark", 0, &ReferenceManager::darkEnvSkyBox, AmbientMode::trilight, kWhiteSky, kTealEquator, {},
   kTealFog, FogMode::exponential, 0.01f, 1.0f, kWhite, {}},
  {"BossEnv", 0, &ReferenceManager::darkEnvSkyBox, AmbientMode::trilight, kWhiteSky, kTealEquator, {},
   kTealFog, FogMode::exponential, 0.01f, 1.0f, kWhite, {}},
  {"Open", 0, &ReferenceManager::openEnvSkyBox, {}, {}, Color(0.42f, 0.42f, 0.42f, 0), {},
   kCyanFog, FogMode::exponential, 0.012f, {}, kWhite, Color(0.5f, 0.5f, 0.5f, 1), true},
};

}  // namespace

TB_COMPONENT(LoadAndSetEnvironment) {
  t.field("EnvName", &LoadAndSetEnvironment::EnvName);
  t.method("LoadAndSet", &LoadAndSetEnvironment::LoadAndSet);
  t.method("Temp", &LoadAndSetEnvironment::Temp);
}

void LoadAndSetEnvironment::on_create() {
  log_warning("LoadAndSetEnvironment: theme \"" + EnvName + "\"");
  // Registered before the theme is applied, so env_script is already set when LoadAndSet runs.
  ReferenceManager::Instance()->env_script.reset(this);
  LoadAndSet();
}

void LoadAndSetEnvironment::LoadAndSet() {
  const Theme* theme = nullptr;
  for (const Theme& t : kThemes)
    if (EnvName == t.name) {
      theme = &t;
      break;
    }
  // An unknown or empty name changes nothing: sky, fog, light and decorations stay as they were.
  if (!theme) return;
  ReferenceManager& refs = *ReferenceManager::Instance();
  RenderSettings& rs = render_settings();
  const std::vector<ObjectRef>* sets[] = {&refs.theme1Objects, &refs.theme2Objects, &refs.theme3Objects};
  if (theme->decoration > 0) {
    const int shown = theme->decoration - 1;
    // The modulo picks the two sets to hide: decoration 2 gives shown 1, so sets 2 and 0, the
    // objects of theme 3 and theme 1, are switched off.
    ShowDecoration(*sets[shown], *sets[(shown + 1) % 3], *sets[(shown + 2) % 3]);
  }
  if (theme->ambient) rs.ambient_mode = *theme->ambient;
  // Themes other than the open one take their sky here, before the ambient colours and the fog.
  if (!theme->open_sky) CopySky(refs.*theme->sky);
  if (theme->ambient_sky) rs.ambient_sky_color = *theme->ambient_sky;
  if (theme->ambient_equator) rs.ambient_equator_color = *theme->ambient_equator;
  if (theme->ambient_ground) rs.ambient_ground_color = *theme->ambient_ground;
  Fog(theme->fog, theme->fog_mode, theme->fog_density);
  if (theme->open_sky) {
    log_warning("LoadAndSetEnvironment: open sky");
    CopySky(refs.*theme->sky);
    log_warning("LoadAndSetEnvironment: open sky set");
  }
  // Fetched even for a theme without an intensity, because the light colour is written in any
  // case.
  Light& light = refs.env_light->object().require_component<Light>();
  if (theme->intensity) light.intensity = *theme->intensity;
  light.color = theme->light;
  if (theme->floor) refs.env_floor->object().require_component<Renderer>().material().set_color(*theme->floor);
}

// Changes the sky alone; fog, ambient colours, light and floor keep the values of the current
// theme.
void LoadAndSetEnvironment::Temp() { CopySky(ReferenceManager::Instance()->openEnvSkyBox); }

void LoadAndSetEnvironment::on_start() {
  // Adds to the count GameManager already holds instead of assigning it, so the result depends on
  // its starting value: from 0, four active opponents give 4 alive and 4 in total.
  GameManager& gm = *GameManager::Instance();
  for (OpponentController* c : object().get_components_in_children<OpponentController>(false))
    if (c->object().active_in_hierarchy()) ++gm.aliveOpponents;
  // Copied after the loop and before the display call, which needs both numbers. Opponents that
  // are inactive at this point enter neither count.
  gm.totalOpponents = gm.aliveOpponents;
  UiManager::Instance()->ShowOpponentCount(gm.aliveOpponents, gm.totalOpponents);
}

TB_COMPONENT(LevelScript) {}

void LevelScript::on_start() {
  log_info("LevelScript: level started");
  // Boss levels set bossLevel again when their monster starts.
  if (ThrowWeaponController* w = flow_links::weapon()) w->bossLevel = false;
  if (MoveThePlayer* walker = flow_links::walker()) walker->move = true;
  // Unlike the two links above, the sound manager and its walk sound are used without a test, so a
  // level needs both.
  SoundManager::Instance()->walkSound->object().set_active(true);
}

}  // namespace tb
