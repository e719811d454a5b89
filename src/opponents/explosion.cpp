/*
 * Sets off explosives when the weapon enters their trigger and knocks down the opponents in range.
 * The trigger handler checks the collider with weapon_of, locks the weapon and calls Explode,
 * which works once per object: Fire hides the explosive and shows the blast, a sphere query fills
 * caught_, and each opponent found is counted out on the weapon controller before blast::KnockDown
 * turns it into a ragdoll. A trap (explosion) also looks for guarded opponents still standing
 * afterwards. The checks at the top report badly built content as text, with an empty string
 * meaning no problem.
 */
#include "opponents/explosion.h"

#include <memory>
#include <utility>

#include "audio/sound_manager.h"
#include "camera/main_camera.h"
#include "core/layers.h"
#include "input/move_the_player.h"
#include "opponents/opponent_controller.h"
#include "platform/haptics/haptics.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/render/render.h"
#include "platform/scene/type_builder.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "weapon/throw_weapon_controller.h"

namespace tb {

namespace {

std::string check_explosive(const Component& c) {
  if (!c.object().get_component<MeshRenderer>()) return "an explosive needs a MeshRenderer on its own object";
  const BoxCollider* box = c.object().get_component<BoxCollider>();
  if (!box || !box->is_trigger) return "an explosive needs a trigger BoxCollider on its own object";
  if (c.transform().child_count() == 0) return "an explosive needs its blast effect as child 0";
  return "";
}

std::string check_trap(const explosion& e) {
  if (std::string problem = check_explosive(e); !problem.empty()) return problem;
  if (!e.enemies) return "a trap needs the opponents it guards (enemies)";
  // Its trigger and the group's both rouse them: a walker walks on, a thrower would throw twice.
  for (std::size_t i = 0; i < e.enemies->child_count(); ++i) {
    // Only a controller on the child itself is looked at; a child without one passes.
    const auto* o = e.enemies->child(i).object().get_component<OpponentController>();
    if (o && o->opponentType != OpponentType::Simple && o->opponentType != OpponentType::Baseball)
      return "a trap guards fighters that walk; " + e.enemies->child(i).object().name() + " is a thrower";
  }
  return "";
}

// A trap that reaches none of the opponents it guards can never clear them.
std::string check_trap_reach(const explosion& e) {
  // A trap that fails check_trap has its own message already, and this return also keeps an empty
  // enemies reference from being followed below.
  if (!check_trap(e).empty()) return "";
  const Vec3 at = e.transform().position();
  // One child within reach is enough. The half unit is slack for measuring to the child's
  // position: with a range of 3, a child at 3.4 passes and one at 3.6 does not.
  for (std::size_t i = 0; i < e.enemies->child_count(); ++i)
    if (math::distance(e.enemies->child(i).position(), at) <= e.range + 0.5f) return "";
  return "a trap's range of " + std::to_string(e.range) + " reaches none of the opponents it guards";
}

ThrowWeaponController& weapon() { return *ThrowWeaponController::Instance(); }

ThrowWeaponController* weapon_of(const BoxCollider& other) {
  if (other.object().layer() != layers::kWeapon) return nullptr;
  // The collider may sit on a child of the object that holds the controller, so the search goes up
  // the parents.
  return other.object().get_component_in_parent<ThrowWeaponController>(true);
}

// Spent: hidden, deaf, and the blast showing; then the shared opening of every blast.
void Fire(Component& self, float shake) {
  // The object itself stays active, because the blast effect is its child 0 and would be hidden
  // along with it.
  if (MeshRenderer* mesh = self.object().get_component<MeshRenderer>()) mesh->set_enabled(false);
  if (BoxCollider* box = self.object().get_component<BoxCollider>()) box->set_enabled(false);
  haptics::heavy();
  ShakeOptions options;
  options.vibrato = 10;
  options.randomness = 90;
  options.fade_out = true;
  options.mode = ShakeMode::full;
  Tween::shake_position(camera_rig(), 2, shake, options);
  if (self.transform().child_count() > 0) self.transform().child(0).object().set_active(true);
  char where[160];
  const std::string_view path = self.object().path(where);
  // A string_view need not end in a zero, so the length is passed along, as the int that %.*s
  // expects.
  log_infof("explosive: %.*s went off", int(path.size()), path.data());
}

}  // namespace

TB_COMPONENT(explosion) {
  t.field("range", &explosion::range);
  t.field("force", &explosion::force);
  t.field("enemies", &explosion::enemies);
  t.field("found", &explosion::found);
  t.method("Explode", &explosion::Explode);
  t.check(check_trap);
  t.validate(check_trap_reach);
}

TB_COMPONENT(explosionNew) {
  t.field("range", &explosionNew::range);
  t.field("force", &explosionNew::force);
  t.method("Explode", &explosionNew::Explode);
  t.check(+[](const explosionNew& e) { return check_explosive(e); });
}

TB_COMPONENT(TriggerExplosion) {
  t.field("explosionPoint", &TriggerExplosion::explosionPoint, required);
  t.check(+[](const TriggerExplosion& t) -> std::string {
    // An empty explosionPoint passes here; the field is registered as required.
    if (t.explosionPoint && !t.explosionPoint->object().get_component<explosionNew>())
      return "explosionPoint needs an explosionNew";
    return "";
  });
}

TB_COMPONENT(ExplosionTrigger) {}

namespace blast {

void KnockDown(OpponentController& o, SceneObject& collider, float force) {
  SceneObject& self = o.object();
  self.set_layer(layers::kDefault);
  // The collider can belong to a child of the opponent when explosionNew calls, so both objects
  // change layer. The trap's handler later takes the default layer to mean knocked down.
  collider.set_layer(layers::kDefault);
  if (SkinnedRenderer* body = self.get_component_in_children<SkinnedRenderer>(true))
    if (const auto& mat = body->shared_material()) body->set_material(o.BlastGrey(mat));
  SoundManager::Play(&SoundManager::hit);
  for (std::size_t i = 0; i < o.activeRagdollObjects.size(); ++i) {
    Rigidbody* bone = o.activeRagdollObjects[i].get();
    if (!bone) continue;
    bone->is_kinematic = false;
    bone->use_gravity = true;
    // Bone 0 alone has its rotation locks released; the others keep theirs.
    if (i == 0) bone->freeze_rotation_x = bone->freeze_rotation_y = bone->freeze_rotation_z = false;
  }
  o.alive = false;
  if (o.myTrigger) o.myTrigger->set_active(false);
  o.moveTowardsPlayer = false;
  ThrowWeaponController& w = weapon();
  w.throwOjectOpponent = false;
  if (Animator* a = collider.get_component_in_parent<Animator>(true)) a->set_enabled(false);
  // A kinematic body does not react to an impulse, so the push has to come after the bones are
  // released above.
  if (o.forcePoint) o.forcePoint->add_impulse(random::planar_direction() * force);
  if (o.health) {
    // The empty bar also marks the opponent as done: explosionNew::Explode skips it when another
    // of its colliders comes up in the same blast.
    o.health->set_fill_amount(0);
    if (Canvas* bar = o.health->object().get_component_in_parent<Canvas>(true)) bar->object().set_active(false);
  }
  if (BoxCollider* box = self.get_component<BoxCollider>()) box->set_enabled(false);
  w.SetPullBack();
}

}  // namespace blast

void explosion::on_trigger_enter(BoxCollider& other) {
  ThrowWeaponController* w = weapon_of(other);
  if (!w || !w->move) return;
  // The lock is set before the blast, so it already holds while opponents are counted out.
  w->movementLocked = true;
  Explode();
  if (!enemies) return;
  // Relies on Explode having moved its victims to the default layer. If two of three guarded
  // opponents were caught, the third still has its own layer, found becomes true and
  // throwOjectOpponent is left as it is.
  for (std::size_t i = 0; i < enemies->child_count(); ++i) {
    if (enemies->child(i).object().layer() != layers::kDefault) {
      found = true;
      return;
    }
  }
  if (!found) w->throwOjectOpponent = false;
}

// A blast goes off in play and catches the bones of every figure near it.
constexpr std::size_t kCaughtRoom = 128;
void explosion::on_create() { caught_.reserve(kCaughtRoom); }
void explosionNew::on_create() { caught_.reserve(kCaughtRoom); }

void explosion::Explode() {
  // exchange returns the old value while setting the flag, so the first call goes on and later
  // ones return, also when Explode is called without the trigger.
  if (std::exchange(spent_, true)) return;
  Fire(*this, 0.075f);
  ThrowWeaponController& w = weapon();
  physics::overlap_sphere(transform().position(), range, caught_);
  for (BoxCollider* c : caught_) {
    Ref<BoxCollider> collider(c);
    // Looks on the collider's own object only, so a bone collider below the opponent is passed
    // over.
    OpponentController* o = c->object().get_component<OpponentController>();
    if (!o || !collider) continue;
    // Comes first, so CountOut still sees the layer, alive flag and health from before the
    // knockdown.
    w.CountOut(*o);
    blast::KnockDown(*o, c->object(), force);
  }
}

void explosionNew::on_trigger_enter(BoxCollider& other) {
  ThrowWeaponController* w = weapon_of(other);
  // Goes off only while the rig's walker is standing; a weapon that enters during a walk is
  // ignored.
  if (!w || MoveThePlayer::OnRig().move) return;
  w->movementLocked = true;
  Explode();
}

void explosionNew::Explode() {
  if (std::exchange(spent_, true)) return;
  Fire(*this, 0.05f);
  ThrowWeaponController& w = weapon();
  // Read once before the loop, so every opponent of this blast is counted out with the same value
  // even if move changes meanwhile.
  const bool walking = MoveThePlayer::OnRig().move;
  physics::overlap_sphere(transform().position(), range, caught_);
  for (BoxCollider* c : caught_) {
    Ref<BoxCollider> collider(c);
    // Searches the parents too, so a bone is enough to catch its figure, and one figure can turn
    // up several times in caught_.
    OpponentController* o = c->object().get_component_in_parent<OpponentController>(true);
    // continueMovement is read again for each collider: once it is set, the rest of the list is
    // skipped.
    if (!o || w.continueMovement || (o->health && o->health->fill_amount() <= 0)) continue;
    o->DeadEffect(1);
    w.CountOut(*o, !walking);
    // The reference was taken before DeadEffect and CountOut, so it shows here whether the
    // collider outlived them; if not, there is nothing left to knock down.
    if (!collider) continue;
    blast::KnockDown(*o, c->object(), force);
  }
}

}  // namespace tb
