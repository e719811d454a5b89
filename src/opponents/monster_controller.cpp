/*
 * Runs a boss fight from setup to its end. At start it stocks inactive copies of the throwable
 * items; a moment later it reads the tuning row, switches the interface and the weapon to boss
 * mode, and begins the sway and the throw loop. The loop takes a stocked copy, or makes one when
 * the stock is out, puts it in the hand and waits before the next. `generate`, the routine handle
 * and the sway tween are the state shared with ResetMonster, which resumes the fight, and BankKro,
 * which closes it.
 */
#include "opponents/monster_controller.h"

#include <string>

#include "core/preferences.h"
#include "core/reference_manager.h"
#include "flow/game_manager.h"
#include "opponents/ballistic_throws.h"
#include "opponents/explode_object.h"
#include "opponents/opponent_groups.h"
#include "platform/content/content.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/random/random.h"
#include "platform/scene/type_builder.h"
#include "ui/ui_manager.h"
#include "weapon/throw_weapon_controller.h"

namespace tb {

namespace {

// Returns the first problem found as text, or an empty string when the object has both components.
std::string check_monster(const MonsterController& m) {
  if (!m.object().get_component<ArmourReferences>()) return "a monster needs ArmourReferences on its own object";
  if (!m.object().get_component<Animator>()) return "a monster needs an Animator on its own object";
  return "";
}

// Multiplies both the outward and the return speed, so a speed of 10 becomes 13.
constexpr float kSpeedUp = 1.3f;      // the weapon flies faster against the boss
constexpr float kItemLife = 5;        // seconds an item lives, whatever becomes of it

}  // namespace

// Methods are registered under the strings by which they are called later, so renaming
// "StartAfterDelay" here means changing the invoke in on_start too.
TB_COMPONENT(MonsterController) {
  t.field("power", &MonsterController::power);
  t.field("reward", &MonsterController::reward);
  t.field("monsterCategory", &MonsterController::monsterCategory);
  t.field("rightHand", &MonsterController::rightHand, required);
  t.field("forcePoint", &MonsterController::forcePoint, required);
  t.field("moveDistance", &MonsterController::moveDistance);
  t.field("moveDistanceTime", &MonsterController::moveDistanceTime);
  t.field("filler", &MonsterController::filler, required);
  t.field("generate", &MonsterController::generate);
  t.method("StartAfterDelay", &MonsterController::StartAfterDelay);
  t.method("ResetMonster", &MonsterController::ResetMonster);
  t.method("BankKro", &MonsterController::BankKro);
  t.check(check_monster);
}

void MonsterController::on_create() { log_info("MonsterController: " + object().path() + " created"); }

void MonsterController::on_start() {
  constexpr int kAhead = 4;  // a fight's throws, about
  const std::vector<ObjectRef>& items = ReferenceManager::Instance()->itemsToThrow;
  // One list per entry of itemsToThrow, at the same index. An empty entry keeps an empty list, so
  // the indices of the later ones do not shift.
  ahead_.assign(items.size(), {});
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i]) continue;
    for (int n = 0; n < kAhead; ++n) ahead_[i].emplace_back(&MakeItem(*items[i]));
  }
  // Its armour falls off as bodies of their own, in play: room for them now.
  if (const ArmourReferences* armour = object().get_component_in_parent<ArmourReferences>(true))
    for (const ObjectRef* piece : {&armour->body, &armour->helmet})
      if (*piece) physics::make_room_for_bodies(**piece);
  // Until this call arrives `anim` is unset and there is neither a sway nor a throw loop.
  invoke(*this, "StartAfterDelay", 0.002f);
}

// Tags the template itself before copying it, so the template keeps the tag too. The copy is
// switched off before it gets its throwing component and stays off until the throw loop has placed
// it.
SceneObject& MonsterController::MakeItem(SceneObject& source) {
  source.set_tag("monsterWeapon");
  SceneObject& copy = instantiate(source);
  copy.set_active(false);
  copy.add_component<ThrowAtTargeT>();
  for (ExplodeObject* e : copy.get_components_in_children<ExplodeObject>(true))
    e->objectParts.reserve(e->transform().child_count());  // its pieces, listed when it breaks
  return copy;
}

// Must run once per fight: the weapon speeds are multiplied in place, so a second run would make
// them 1.69 times the original instead of 1.3.
void MonsterController::StartAfterDelay() {
  GameManager& gm = *GameManager::Instance();
  const int i = Preferences::Instance()->LevelsIteration();
  const OpponentTuning::Row row = gm.RowOf(TuningRow());
  // The power column follows the player's current round through the levels; the reward is the same
  // in every round.
  power = OpponentTuning::At(*row.power, i);
  reward = row.reward;
  UiManager& ui = *UiManager::Instance();
  ui.OpponentsPanel().set_active(false);
  ui.CashPanel().set_active(false);
  ui.HealthBarFrame().set_active(true);

  ThrowWeaponController& weapon = *ThrowWeaponController::Instance();
  weapon.StopMovement();
  weapon.bossLevel = true;
  weapon.weaponThrowSpeed *= kSpeedUp;
  weapon.weaponPullBackSpeed *= kSpeedUp;
  weapon.movementLocked = false;

  anim.reset(object().get_component<Animator>());
  Transform& self = transform();
  // Swings between the starting x and moveDistance below it. From x = 10 with the defaults it goes
  // to 6 in 2 s and back in 2 s, without end. The link ties the tween to this component.
  tween = Tween::move_axis(self, Axis::x, self.position().x - moveDistance, moveDistanceTime)
              .set_loops(-1, LoopType::yoyo)
              .set_link(*this);
  generateCo = start_routine(*this, generateAndThrowItem());
}

// Looks at `generate` once per round, so clearing it does not cut short a wait already begun;
// BankKro stops the routine for that.
Routine MonsterController::generateAndThrowItem() {
  for (;;) {
    if (!generate) {
      co_await next_frame();
      co_return;
    }
    const std::vector<ObjectRef>& items = ReferenceManager::Instance()->itemsToThrow;
    if (items.empty()) raise_fault("itemsToThrow is empty: the monster has nothing to throw");
    // The upper bound is exclusive: three items give 0, 1 or 2.
    const std::size_t pick = std::size_t(random::range_int(0, int(items.size())));
    item = items[pick];
    // itemsToThrow is read afresh each round and may have grown since on_start, so an index beyond
    // the stock gets no list. Copies at the back that no longer exist are dropped before one is
    // taken.
    std::vector<ObjectRef>* ahead = pick < ahead_.size() ? &ahead_[pick] : nullptr;
    while (ahead && !ahead->empty() && !ahead->back()) ahead->pop_back();
    SceneObject* made = ahead && !ahead->empty() ? ahead->back().get() : &MakeItem(*item);
    if (ahead && !ahead->empty()) ahead->pop_back();
    SceneObject& copy = *made;
    copy.transform().set_position(rightHand->position());
    copy.transform().set_rotation(Quat(1, 0, 0, 0));
    copy.transform().set_parent(&*rightHand, true);
    currentItem.reset(&copy);
    if (anim) anim->set_trigger("throw");
    // The waits last 5, 6 or 7 s, so an item's 5 s are up by about the time the next is made.
    destroy(copy, kItemLife);
    // Switched on last, when the copy is already in the hand and currentItem points to it.
    copy.set_active(true);
    co_await wait_seconds(float(random::range_int(5, 8)));
  }
}

OpponentController::OpponentCat MonsterController::TuningRow() const {
  return monsterCategory == MonsterCategory::Monster_B2 ? OpponentCat::B2 : OpponentCat::B1;
}

// The legs layer gets its full weight after the rebind, so that the reset cannot undo it. Once
// BankKro has cleared `generate`, the routine started here ends after one frame without throwing.
void MonsterController::ResetMonster() {
  if (anim) {
    anim->rebind();
    anim->set_layer_weight(anim->get_layer_index("Legs"), 1);
  }
  tween.play();
  generateCo = start_routine(*this, generateAndThrowItem());
}

void MonsterController::BankKro() {
  Preferences& prefs = *Preferences::Instance();
  // Levels count from 0, so with 20 levels the last is 19. The sum is made in long long so that a
  // huge stored level cannot overflow.
  if (prefs.Level() + 1LL == GameManager::Instance()->totalLevels) {
    prefs.LevelsIteration(Preferences::Saturated(prefs.LevelsIteration() + 1LL));
    // A stored counter past the last column starts over as well.
    if (prefs.LevelsIteration() >= 3) {
      // Rounds run 0, 1, 2: finishing the last level in round 2 raises the counter to 3, which
      // sends both counters to 0. After rounds 0 and 1 the level is left as it is here.
      prefs.LevelsIteration(0);
      prefs.Level(0);
    }
  }
  UiManager::Instance()->HealthBarFrame().set_active(false);
  if (currentItem) destroy_now(*currentItem);
  currentItem.reset(nullptr);
  // Stopping the routine ends the present loop; the cleared flag ends one that a late ResetMonster
  // may start.
  generate = false;
  if (generateCo) stop_routine(generateCo);
  generateCo = {};
  tween.kill();
}

}  // namespace tb
