/*
 * Registers the authored references by name, so that other components reach them through
 * Instance() instead of searching the scene. Two small components do wiring in the other
 * direction: SetRef passes a health-bar image up to its opponent at start, and SetFPS_Spline
 * passes a level's path to the follower on FPS at creation. Both raise a fault or depend on a
 * required component when the expected partner is absent.
 */
#include "core/reference_manager.h"

#include "opponents/opponent_controller.h"
#include "platform/path/path.h"
#include "platform/scene/type_builder.h"

namespace tb {

TB_COMPONENT(ReferenceManager) {
  // The priority places this after Preferences, which has -10000. The check returns an error text,
  // and an empty string means the component is accepted.
  t.priority(-900).singleton().check(+[](const ReferenceManager& r) -> std::string {
    // The boss throws one of these at random; with none it would have nothing to throw.
    return r.itemsToThrow.empty() ? "itemsToThrow needs at least one item template" : "";
  });
  // In declared order; entries no component reads are optional.
  t.field("blurCam", &ReferenceManager::blurCam, required);
  t.field("nonBlurCam", &ReferenceManager::nonBlurCam, required);
  t.field("LaserExplosion", &ReferenceManager::LaserExplosion, required);
  t.field("confletti", &ReferenceManager::confletti, required);
  t.field("opponentHit", &ReferenceManager::opponentHit, required);
  t.field("wallHit", &ReferenceManager::wallHit, required);
  t.field("fallOnGround", &ReferenceManager::fallOnGround, required);
  t.field("bloodParticles", &ReferenceManager::bloodParticles, required);
  t.field("smokeParticles", &ReferenceManager::smokeParticles);
  t.field("FPS", &ReferenceManager::FPS, required);
  // SetFPS_Spline requires a PathFollower on FPS's own object.
  t.field("PLAYER", &ReferenceManager::PLAYER, required);
  t.field("Weapon", &ReferenceManager::Weapon, required);
  t.field("playerTargetPoint", &ReferenceManager::playerTargetPoint, required);
  t.field("levelHolder", &ReferenceManager::levelHolder, required);
  t.field("envHolder", &ReferenceManager::envHolder);
  t.field("hammerSkin", &ReferenceManager::hammerSkin, required);
  t.field("fps_Holder", &ReferenceManager::fps_Holder, required);
  // Needs a Light on the same object, since LoadAndSet writes its colour for each theme in its
  // table.
  t.field("env_light", &ReferenceManager::env_light, required);
  // Needs a Renderer on the same object for the themes that set a floor colour, Bright and Open.
  t.field("env_floor", &ReferenceManager::env_floor, required);
  t.field("baseballAnimator", &ReferenceManager::baseballAnimator, required);
  t.field("throwObjectsAnimator", &ReferenceManager::throwObjectsAnimator, required);
  t.field("simpleAnimator", &ReferenceManager::simpleAnimator, required);
  t.field("standUpAnimator", &ReferenceManager::standUpAnimator);
  // The sky and theme materials serve LoadAndSetEnvironment as sources: it copies their properties
  // into the scene's sky and does not assign them.
  t.field("darkEnvSkyBox", &ReferenceManager::darkEnvSkyBox, required);
  t.field("brightEnvSkyBox", &ReferenceManager::brightEnvSkyBox, required);
  t.field("openEnvSkyBox", &ReferenceManager::openEnvSkyBox, required);
  t.field("theme1", &ReferenceManager::theme1, required);
  t.field("theme2", &ReferenceManager::theme2, required);
  t.field("theme3", &ReferenceManager::theme3, required);
  t.field("itemsToThrow", &ReferenceManager::itemsToThrow, required);
  t.field("darkEnv", &ReferenceManager::darkEnv);
  t.field("whiteImage", &ReferenceManager::whiteImage, required);
  t.field("hammerGreen", &ReferenceManager::hammerGreen, required);
  t.field("hammerYellow", &ReferenceManager::hammerYellow);
  // These three lists may be empty, but an entry that is present must refer to a live object,
  // because ShowDecoration uses it without a test.
  t.field("theme1Objects", &ReferenceManager::theme1Objects);
  t.field("theme2Objects", &ReferenceManager::theme2Objects);
  t.field("theme3Objects", &ReferenceManager::theme3Objects);
  t.field("homeScreenCutScene", &ReferenceManager::homeScreenCutScene, required);
  t.field("FadeInEnemyMat", &ReferenceManager::FadeInEnemyMat, required);
}

void SetRef::on_start() {
  // The search goes up the hierarchy, so the bar has to sit beneath its opponent. The link is made
  // at start, so creation steps cannot count on it from here.
  OpponentController* owner = object().get_component_in_parent<OpponentController>(true);
  if (!owner) raise_fault("no OpponentController above the health bar");
  owner->health.reset(object().get_component<Image>());
}

TB_COMPONENT(SetRef) {}

void SetFPS_Spline::on_create() {
  // The spline comes from this component's own object, the follower from the registry. Setting it
  // at creation lets start steps work with the new path.
  ReferenceManager::Instance()->FPS->object().require_component<PathFollower>().set_path(
      object().get_component<SplinePath>());
}

TB_COMPONENT(SetFPS_Spline) {}

}  // namespace tb
