/*
 * Breaks an object into its child pieces whenever its component is enabled. Creation sets aside
 * the rigid bodies and list room the pieces will need. Enabling lists the pieces, hides the intact
 * part if there is one, gives each piece a moving body and an impulse, and schedules
 * SetVelocityToZero 0.4 seconds later to halt pieces in flight. Each component draws bodies from
 * its own SpareBodies, and Shattered tells other code whether an ExplodeObject has been set off.
 */
#include "opponents/explode_object.h"

#include "core/reference_manager.h"
#include "flow/game_manager.h"
#include "platform/physics/physics.h"
#include "platform/random/random.h"
#include "platform/render/render.h"
#include "platform/scene/type_builder.h"

namespace tb {

TB_COMPONENT(ExplodeObject) {
  t.field("objectParts", &ExplodeObject::objectParts);
  t.field("force", &ExplodeObject::force);
  t.field("MonsterLev", &ExplodeObject::MonsterLev);
  t.method("MakeAllObjectsFall", &ExplodeObject::MakeAllObjectsFall);
  // on_enable schedules this method by name, so this string and the one given to invoke must stay
  // the same.
  t.method("SetVelocityToZero", &ExplodeObject::SetVelocityToZero);
}

TB_COMPONENT(ExplodeObject1) {
  t.field("objectParts", &ExplodeObject1::objectParts);
  t.field("force", &ExplodeObject1::force);
  t.method("SetVelocityToZero", &ExplodeObject1::SetVelocityToZero);
  t.check(+[](const ExplodeObject1& e) -> std::string {
    if (e.transform().child_count() == 0) return "a crate needs its intact crate as child 0, with the pieces under it";
    return "";
  });
}

// With five children, first at 1 and one of the four pieces already holding a body, three spares
// are made. Colliders are counted for all four.
void SpareBodies::make(const Transform& parent, std::size_t first) {
  spare_.clear();
  int boxes = 0;
  for (std::size_t i = first; i < parent.child_count(); ++i) {
    SceneObject& piece = parent.child(i).object();
    if (!piece.get_component<Rigidbody>()) spare_.push_back(std::make_unique<Rigidbody>());
    boxes += int(physics::colliders_in_children(piece, true).size());
  }
  physics::make_room_for_bodies(int(spare_.size()), boxes);
}

Rigidbody& SpareBodies::body_of(SceneObject& piece) {
  // A piece that took a spare at an earlier break finds it here as its own, so breaking again uses
  // up none.
  if (Rigidbody* own = piece.get_component<Rigidbody>()) return *own;
  // Reached when more pieces need a body than were counted at creation; this path allocates during
  // play.
  if (spare_.empty()) return piece.add_component<Rigidbody>();
  std::unique_ptr<Rigidbody> made = std::move(spare_.back());
  spare_.pop_back();
  return piece.adopt_component(std::move(made));
}

// The pieces' list is filled when the item breaks, in play: its room is made now.
void ExplodeObject::on_create() {
  // MonsterLev is read here and again on enable. If it is switched on in between, child 0 becomes
  // a piece that no spare was counted for.
  bodies_.make(transform(), MonsterLev ? 0 : 1);
  objectParts.reserve(transform().child_count());
}

void ExplodeObject1::on_create() {
  if (transform().child_count() == 0) return;
  bodies_.make(transform().child(0), 0);
  objectParts.reserve(transform().child(0).child_count());
}

void ExplodeObject::on_enable() {
  ReferenceManager& refs = *ReferenceManager::Instance();
  // Pieces lie where they fell: in the world, not in a frame that rides or turns with the player.
  transform().set_parent(nullptr, true);
  GameManager::Instance()->PlayParticles(*refs.fallOnGround, transform().position(), 2);
  Transform& self = transform();
  const std::size_t n = self.child_count();
  objectParts.clear();
  // Without MonsterLev the list is one shorter than the children and shifted: with five children,
  // piece 0 is child 1 and piece 3 is child 4. The loop below therefore also stops at the list's
  // size.
  for (std::size_t i = MonsterLev ? 0 : 1; i < n; ++i) objectParts.emplace_back(&self.child(i).object());
  if (!MonsterLev && n > 0) self.child(0).object().set_active(false);
  for (std::size_t i = 0; i < n && i < objectParts.size(); ++i) {
    SceneObject& piece = *objectParts[i];
    Rigidbody* body = &bodies_.body_of(piece);
    body->is_kinematic = false;
    body->use_gravity = true;
    if (MeshRenderer* mesh = piece.get_component<MeshRenderer>()) mesh->set_enabled(true);
    body->collision_detection = CollisionDetection::continuous;
    body->drag = 1;
    body->angular_drag = 1;
    piece.set_active(true);
    body->add_impulse(random::planar_direction() * force);
  }
  invoke(*this, "SetVelocityToZero", 0.4f);
}

void ExplodeObject1::on_enable() {
  ReferenceManager& refs = *ReferenceManager::Instance();
  GameManager::Instance()->PlayParticles(*refs.fallOnGround, transform().position(), 2);
  if (transform().child_count() == 0) return;
  Transform& crate = transform().child(0);
  objectParts.clear();
  for (std::size_t i = 0; i < crate.child_count(); ++i) objectParts.emplace_back(&crate.child(i).object());
  // The pieces are children of the crate, so deactivating it would hide them too. Its renderer and
  // collider are switched off instead, and a kinematic body keeps it from falling with them.
  if (MeshRenderer* mesh = crate.object().get_component<MeshRenderer>()) mesh->set_enabled(false);
  if (BoxCollider* box = crate.object().get_component<BoxCollider>()) box->set_enabled(false);
  if (Rigidbody* body = crate.object().get_component<Rigidbody>()) body->is_kinematic = true;
  const Vec3 from = refs.Weapon ? refs.Weapon->position() : transform().position();
  const Vec3 away = math::normalized(transform().position() - from);
  for (ObjectRef& part : objectParts) {
    SceneObject& piece = *part;
    Rigidbody* body = &bodies_.body_of(piece);
    body->is_kinematic = false;
    body->use_gravity = true;
    if (MeshRenderer* mesh = piece.get_component<MeshRenderer>()) mesh->set_enabled(true);
    // Impulse over mass is the change of speed: the default force of 0.2 on a mass of 0.1 gives 2
    // units per second upwards and 2 away from the weapon.
    body->mass = 0.1f;
    piece.set_active(true);
    body->add_impulse(math::kUp * force);
    body->add_impulse(away * force);
  }
  invoke(*this, "SetVelocityToZero", 0.4f);
}

// Of six pieces, 1 to 4 are stopped, while 0 and 5 keep their speed.
void ExplodeObject1::SetVelocityToZero() {
  if (transform().child_count() == 0) return;
  const std::size_t n = transform().child(0).child_count();
  for (std::size_t i = 1; i + 1 < n && i < objectParts.size(); ++i)
    if (objectParts[i])
      if (Rigidbody* body = objectParts[i]->get_component<Rigidbody>()) body->set_velocity(Vec3(0));
}

// The enabled flag is the record of the break, so an intact object must keep its ExplodeObject
// disabled. An object without that component, such as a crate with only ExplodeObject1, counts as
// whole.
bool Shattered(const SceneObject& o) {
  const ExplodeObject* shatter = o.get_component<ExplodeObject>();
  return shatter && shatter->enabled();
}

// Does nothing before the first enable, while the list is empty. With five children all four
// pieces are hidden when MonsterLev is off; when it is on, the fifth piece stays.
void ExplodeObject::MakeAllObjectsFall() {
  const std::size_t n = transform().child_count();
  for (std::size_t i = 0; i + 1 < n && i < objectParts.size(); ++i)
    if (objectParts[i]) objectParts[i]->set_active(false);
}

// Gravity stays on, so a piece stopped in the air falls on from rest. With five children, pieces 1
// to 3 are stopped, which without MonsterLev are children 2 to 4.
void ExplodeObject::SetVelocityToZero() {
  const std::size_t n = transform().child_count();
  for (std::size_t i = 1; i + 1 < n && i < objectParts.size(); ++i)
    if (objectParts[i])
      if (Rigidbody* body = objectParts[i]->get_component<Rigidbody>()) body->set_velocity(Vec3(0));
}

}  // namespace tb
