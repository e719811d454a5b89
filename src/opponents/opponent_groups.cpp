/*
 * Keeps the lists of opponents that a level is fought through and swaps their models late in the
 * game. OpponentsGroupsReferences lists the groups, and each OpponentsgroupManager lists the
 * figures under its EnemiesHere child, once at creation and again shortly after.
 * CharactersUpdation may replace a figure in between, which is what the second listing picks up.
 * The remaining types are mostly markers or sets of references.
 */
#include "opponents/opponent_groups.h"

#include <algorithm>

#include "core/preferences.h"
#include "flow/game_manager.h"
#include "opponents/opponent_controller.h"
#include "platform/content/content.h"
#include "platform/scene/type_builder.h"

namespace tb {

TB_COMPONENT(OpponentsGroupsReferences) {
  t.singleton();
  t.field("OpponentGroups", &OpponentsGroupsReferences::OpponentGroups);
}

TB_COMPONENT(OpponentsgroupManager) {
  t.field("Enemies", &OpponentsgroupManager::Enemies);
  t.field("startPoint", &OpponentsgroupManager::startPoint, required);
  t.field("endPoint", &OpponentsgroupManager::endPoint, required);
  t.field("aliveEnemies", &OpponentsgroupManager::aliveEnemies);
  t.field("allEnemies", &OpponentsgroupManager::allEnemies);
  t.field("civilians", &OpponentsgroupManager::civilians);
  t.method("InitializeEnemies", &OpponentsgroupManager::InitializeEnemies);
}

// An empty marker: OpponentsgroupManager finds its container by this type, not by an object name.
TB_COMPONENT(EnemiesHere) {}

TB_COMPONENT(FriendController) {
  t.field("dead", &FriendController::dead);
  t.field("forcePoint", &FriendController::forcePoint, required);
  t.field("canvs", &FriendController::canvs, required);
}

// The helmet fields are optional while the body ones are required, so an armoured figure may come
// without a helmet.
TB_COMPONENT(ArmourReferences) {
  t.field("helmetSkin", &ArmourReferences::helmetSkin);
  t.field("bodySkin", &ArmourReferences::bodySkin, required);
  t.field("helmet", &ArmourReferences::helmet);
  t.field("body", &ArmourReferences::body, required);
  t.field("realArmourPartsParent", &ArmourReferences::realArmourPartsParent);
  t.field("armorForce", &ArmourReferences::armorForce);
}

TB_COMPONENT(EF_References) {
  t.field("singleMesh", &EF_References::singleMesh, required);
  t.field("multiMesh", &EF_References::multiMesh, required);
}

TB_COMPONENT(TriggerIsHere) {}

TB_COMPONENT(BossHere) { t.field("forcePoint", &BossHere::forcePoint, required); }

TB_COMPONENT(CharactersUpdation) { t.field("enemy", &CharactersUpdation::enemy); }

TB_COMPONENT(HitThePlayer) {}

TB_COMPONENT(PlayerCollisions) {}

// Groups are listed in the order of the children in the scene.
void OpponentsGroupsReferences::on_create() {
  Transform& self = transform();
  for (std::size_t i = 0; i < self.child_count(); ++i) OpponentGroups.emplace_back(&self.child(i));
}

// Matches by address, so a group that is no longer listed changes nothing.
void OpponentsGroupsReferences::Remove(const Transform& group) {
  std::erase_if(OpponentGroups, [&](const Ref<Transform>& g) { return g.get() == &group; });
}

void OpponentsgroupManager::on_create() {
  EnemiesHere* container = object().get_component_in_children<EnemiesHere>(true);
  if (!container) raise_fault("no EnemiesHere under the group " + object().path());
  Enemies.reset(&container->transform());
  allEnemies.clear();
  // The first pass gives a usable list at once; the delayed one repeats it after model swaps.
  InitializeEnemies();
  invoke(*this, "InitializeEnemies", 0.002f);
}

// Both lists are rebuilt from scratch, so a repeat adds no duplicates, but it also lists again any
// figure RemoveAlive had taken out that is still a child.
void OpponentsgroupManager::InitializeEnemies() {
  allEnemies.clear();
  aliveEnemies.clear();
  Transform& container = *Enemies;
  for (std::size_t i = 0; i < container.child_count(); ++i) {
    Transform& child = container.child(i);
    // A model swapped out this frame is already destroyed; its replacement is listed instead.
    if (!child.object().is_destroyed()) aliveEnemies.emplace_back(&child);
  }
  allEnemies = aliveEnemies;
}

// True only when the opponent was still listed, so a second call for the same figure returns false
// and the caller can count it once.
bool OpponentsgroupManager::RemoveAlive(const Transform& opponent) {
  return std::erase_if(aliveEnemies, [&](const Ref<Transform>& o) { return o.get() == &opponent; }) > 0;
}

void CharactersUpdation::on_create() {
  // Outside the play scene (a figure viewer) there is no progress to follow: the authored look stays.
  if (!Preferences::Instance() || !GameManager::Instance()) return;
  // With totalLevels 10, Level 9 gives 10 and keeps the authored look, while Level 10 gives 11 and
  // swaps it.
  if (Preferences::Instance()->Level() + 1LL <= GameManager::Instance()->totalLevels) return;
  OpponentController* self = &object().require_component<OpponentController>();
  // Only E1 and E2 load a template; other categories use the enemy reference set on the component.
  const char* path = self->opponentCat == OpponentCat::E1   ? "Characters/E1New"
                     : self->opponentCat == OpponentCat::E2 ? "Characters/E2New"
                                                            : nullptr;
  // An authored model that is this very object has nothing to replace.
  if (!path && enemy.get() == &object()) return;
  Transform* parent = transform().parent();
  if (path) {
    SceneObject* model = resources::load(path);
    if (!model) raise_fault(std::string("missing character template ") + path);
    enemy.reset(&instantiate(*model, transform().position(), transform().rotation(), parent));
  } else {
    if (!enemy) raise_fault("CharactersUpdation needs an enemy on " + object().path());
    // This enemy is moved into place, not copied, unlike a loaded template.
    enemy->transform().set_position(transform().position());
    enemy->transform().set_rotation(transform().rotation());
    enemy->transform().set_parent(parent, true);
  }
  // Has to stay last: it destroys the object this component sits on, so no member may be used
  // after it.
  destroy_now(object());
}

void PlayerCollisions::on_trigger_enter(BoxCollider& other) {
  // The office marker is recognised and left alone.
  [[maybe_unused]] const bool office = other.object().tag() == "officeTrigger";
}

}  // namespace tb
