// Level themes and the level's start: opponent count and the first walk.
#include "flow/environment.h"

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

void ShowDecoration(const std::vector<ObjectRef>& shown, const std::vector<ObjectRef>& a,
                    const std::vector<ObjectRef>& b) {
  for (const ObjectRef& o : a) o->set_active(false);
  for (const ObjectRef& o : b) o->set_active(false);
  for (const ObjectRef& o : shown) o->set_active(true);
}

// The scene's current sky takes every property of `from`, keeping its own shader.
void CopySky(const std::shared_ptr<Material>& from) {
  RenderSettings& rs = render_settings();
  if (!rs.skybox) rs.skybox = std::make_shared<Material>(from->shader);
  rs.skybox->copy_properties_from(*from);
}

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

}  // namespace

TB_COMPONENT(LoadAndSetEnvironment) {
  t.field("EnvName", &LoadAndSetEnvironment::EnvName);
  t.method("LoadAndSet", &LoadAndSetEnvironment::LoadAndSet);
  t.method("Temp", &LoadAndSetEnvironment::Temp);
}

void LoadAndSetEnvironment::on_create() {
  log_warning("LoadAndSetEnvironment: theme \"" + EnvName + "\"");
  ReferenceManager::Instance()->env_script.reset(this);
  LoadAndSet();
}

void LoadAndSetEnvironment::LoadAndSet() {
  ReferenceManager& refs = *ReferenceManager::Instance();
  RenderSettings& rs = render_settings();
  auto light = [&]() -> Light& { return refs.env_light->object().require_component<Light>(); };
  auto floor = [&]() -> Material& { return refs.env_floor->object().require_component<Renderer>().material(); };

  if (EnvName == "Theme1") {
    ShowDecoration(refs.theme1Objects, refs.theme2Objects, refs.theme3Objects);
    rs.ambient_mode = AmbientMode::trilight;
    CopySky(refs.theme1);
    rs.ambient_sky_color = Color(1, 1, 1, 0);
    rs.ambient_equator_color = kTealEquator;
    Fog(kTealFog, FogMode::exponential, 0.01f);
    light().intensity = 1.2f;
    light().color = Color(1, 1, 1, 1);
  } else if (EnvName == "Theme2") {
    ShowDecoration(refs.theme2Objects, refs.theme1Objects, refs.theme3Objects);
    rs.ambient_mode = AmbientMode::trilight;
    CopySky(refs.theme2);
    rs.ambient_sky_color = Color(1, 1, 1, 0);
    rs.ambient_equator_color = Color(0.6f, 0.6f, 0.6f, 0);
    rs.ambient_ground_color = Color(0.98f, 0.85897f, 0.4214f, 1);
    Fog(kTealFog, FogMode::exponential, 0.01f);
    light().intensity = 1;
    light().color = Color(1, 1, 1, 1);
  } else if (EnvName == "Theme3") {
    ShowDecoration(refs.theme3Objects, refs.theme1Objects, refs.theme2Objects);
    rs.ambient_mode = AmbientMode::flat;
    CopySky(refs.theme3);
    rs.ambient_sky_color = Color(0.44f, 0.44f, 0.44f, 0);
    Fog(kCyanFog, FogMode::exponential, 0.007f);
    light().intensity = 1.1f;
    light().color = Color(1, 1, 1, 1);
  } else if (EnvName == "Bright") {
    CopySky(refs.brightEnvSkyBox);
    rs.ambient_mode = AmbientMode::sky;
    rs.ambient_sky_color = Color(0.490566f, 0.4789961f, 0.4789961f, 0);
    Fog(Color(0.509804f, 0.7921569f, 1, 1), FogMode::exponential_squared, 0.006f);
    light().color = Color(1, 1, 1, 0);
    floor().set_color(Color(0.7783019f, 0.9826119f, 1, 1));
  } else if (EnvName == "Dark" || EnvName == "BossEnv") {
    rs.ambient_mode = AmbientMode::trilight;
    CopySky(refs.darkEnvSkyBox);
    rs.ambient_sky_color = Color(1, 1, 1, 0);
    rs.ambient_equator_color = kTealEquator;
    Fog(kTealFog, FogMode::exponential, 0.01f);
    light().intensity = 1;
    light().color = Color(1, 1, 1, 1);
  } else if (EnvName == "Open") {
    rs.ambient_equator_color = Color(0.42f, 0.42f, 0.42f, 0);
    Fog(kCyanFog, FogMode::exponential, 0.012f);
    log_warning("LoadAndSetEnvironment: open sky");
    CopySky(refs.openEnvSkyBox);
    log_warning("LoadAndSetEnvironment: open sky set");
    light().color = Color(1, 1, 1, 1);
    floor().set_color(Color(0.5f, 0.5f, 0.5f, 1));
  }
}

void LoadAndSetEnvironment::Temp() { CopySky(ReferenceManager::Instance()->openEnvSkyBox); }

void LoadAndSetEnvironment::on_start() {
  GameManager& gm = *GameManager::Instance();
  for (OpponentController* c : object().get_components_in_children<OpponentController>(false))
    if (c->object().active_in_hierarchy()) ++gm.aliveOpponents;
  gm.totalOpponents = gm.aliveOpponents;
  UiManager::Instance()->ShowOpponentCount(gm.aliveOpponents, gm.totalOpponents);
}

TB_COMPONENT(LevelScript) {}

void LevelScript::on_start() {
  log_info("LevelScript: level started");
  // Boss levels set bossLevel again when their monster starts.
  if (ThrowWeaponController* w = flow_links::weapon()) w->bossLevel = false;
  if (MoveThePlayer* walker = flow_links::walker()) walker->move = true;
  SoundManager::Instance()->walkSound->object().set_active(true);
}

}  // namespace tb
