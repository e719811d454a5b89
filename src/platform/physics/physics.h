#pragma once
// Physics: rigid bodies, box colliders, ragdoll joints, contacts and queries.
// Notes:
//  - A BoxCollider belongs to the nearest Rigidbody on its object or an ancestor, else it is
//    static. Several solid boxes under one body form one compound; a body's colliders collide
//    with the layer of the body's object. Triggers never push anything.
//  - A kinematic body below another kinematic body of the same layer (a figure's bones) moves
//    with it as one object: such bodies never touch each other, and a dynamic body they push
//    feels the motion of the topmost one only. Turned dynamic, a body stands on its own again.
//  - A collider is in the world while it is enabled and its object is active in the hierarchy;
//    a body while its object is active. Changes to flags, fields, layers and the hierarchy take
//    effect at the next step. Queries see poses, activity, enabled flags, layers and the hierarchy
//    at once and read the trigger flag itself; a collider's new centre or size reaches them with
//    the next step (fields are plain members, and comparing every collider's at every ray cost a
//    set-piece level a seventh of its frame). Rigidbody's own enabled flag is not read.
//  - Before each fixed step (time::set_fixed_step, default 0.02) the world reads every static and
//    kinematic pose from its transform; a dynamic body whose transform differs from the pose last
//    written back is teleported there (velocity kept). After the step dynamic bodies are written
//    back to their transforms.
//  - Contacts are gathered after the step, then dispatched: a pair touching now (within 1 cm) and
//    not after the previous step raises on_trigger_enter (either side a trigger) or
//    on_collision_enter on every component of both objects, enabled or not; when the collider sits
//    below its body's object, the body object's components are told too. At least one side has a
//    body (kinematic counts). A pair that changes kind while overlapping raises an enter of the new
//    kind. A pair nothing pushes (no dynamic side, or a trigger) whose components have no hook for
//    its kind is not tested and touches nothing: a hook that comes later hears it as a new enter.
//    Callbacks may destroy, deactivate or reparent anything: later calls of the same dispatch are
//    skipped for components, colliders or objects that are gone or inactive by then.
//  - Continuous detection: a dynamic body moving fast is swept and stopped at the first solid; a
//    body moved through its transform is swept from its pose at the previous step, and the first
//    solid on the way raises a collision enter (the body is not stopped: code moves it).
//  - Layers 0..31; by default every pair collides (load_layers, set_layers_collide).
//  - Gravity (0, -9.81, 0). Drag d keeps e^-d of the velocity per second.
//  - A body's centre of mass is its object's origin.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/math/math.h"
#include "platform/scene/field.h"
#include "platform/scene/scene.h"

namespace tb {

class BoxCollider;
class Rigidbody;

constexpr std::uint32_t kAllLayers = 0xffffffffu;

enum class CollisionDetection { discrete, continuous };
template <> struct EnumNames<CollisionDetection> {
  static constexpr const char* names[] = {"discrete", "continuous"};
};

// A simulated body; its colliders are the BoxColliders on its object and below (down to the next body).
class Rigidbody : public Component {
 public:
  // The world tells a change of these by comparing mass to collision_detection as one block of
  // bytes: keep every simulated field between the two.
  float mass = 1;                      // kilograms; ignored while kinematic
  float drag = 0;                      // linear damping per second
  float angular_drag = 0.05f;          // angular damping per second
  bool is_kinematic = false;           // moved only through its transform; pushes, never pushed
  bool use_gravity = true;
  bool freeze_position_x = false, freeze_position_y = false, freeze_position_z = false;  // world axes
  bool freeze_rotation_x = false, freeze_rotation_y = false, freeze_rotation_z = false;  // world axes
  CollisionDetection collision_detection = CollisionDetection::discrete;

  Vec3 velocity() const;                               // world units per second
  void set_velocity(Vec3 v);                           // wakes the body
  Vec3 angular_velocity() const;                       // radians per second, world axes
  void set_angular_velocity(Vec3 w);
  void add_impulse(Vec3 impulse);                      // at the centre (the object's origin)
  void add_impulse_at_point(Vec3 impulse, Vec3 world_point);  // also spins the body
  bool is_sleeping() const;

  void on_create() override;
  void on_destroy() override;

  int slot_ = -1;  // the world's record; -1 before creation
};

// A box; enabled flag of the component turns it on and off.
class BoxCollider : public Component {
 public:
  // The world tells a change of these by comparing center to is_trigger as one block of bytes:
  // keep them together, in this order.
  Vec3 center{0};      // in the object's local space
  Vec3 size{1};        // edge lengths before the object's scale
  bool is_trigger = false;

  Rigidbody* attached_rigidbody() const;  // the body it belongs to now, or null (static)

  void on_create() override;
  void on_destroy() override;

  int slot_ = -1;
};

// A joint between the Rigidbody on its object and connected_body (empty: the world).
// The joint frame is fixed when both bodies first meet in the world; it leaves with either body.
class HingeJoint : public Component {
 public:
  Ref<Rigidbody> connected_body;
  Vec3 anchor{0};         // in this object's local space
  Vec3 axis{1, 0, 0};     // hinge axis, local
  bool use_limits = false;
  float min_angle = -45;  // degrees
  float max_angle = 45;

  void on_create() override;
  void on_destroy() override;
  int slot_ = -1;
};

// A ball joint with a swing cone around axis and a twist about it (shoulders, hips, neck).
class ConeTwistJoint : public Component {
 public:
  Ref<Rigidbody> connected_body;
  Vec3 anchor{0};         // local
  Vec3 axis{1, 0, 0};     // twist axis, local
  float swing_span1 = 45;  // degrees, about the frame's second axis
  float swing_span2 = 45;  // degrees, about the third axis
  float twist_span = 30;   // degrees

  void on_create() override;
  void on_destroy() override;
  int slot_ = -1;
};

// One point of a contact; normal points from the other collider towards the receiving one.
struct ContactPoint {
  Vec3 point;
  Vec3 normal;
  float separation;  // negative when penetrating
};

// Handed to on_collision_enter. Valid only during that call: the pointers stay readable until the
// end of the frame even if a callback destroys their objects, but keep a Ref to hold on to them.
struct Collision {
  BoxCollider* collider = nullptr;     // the other collider
  SceneObject* object = nullptr;       // its object
  Transform* transform = nullptr;      // its transform
  Rigidbody* rigidbody = nullptr;      // its body, or null (static)
  BoxCollider* this_collider = nullptr;  // the receiving side's collider
  Vec3 relative_velocity{0};           // this side's velocity minus the other's, before the step
  std::span<const ContactPoint> contacts;  // at least one
};

// Nearest hit of a ray; pointers valid until the next step or destroy.
struct RaycastHit {
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  BoxCollider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's body, or null
  SceneObject* object() const { return collider ? &collider->object() : nullptr; }
  Transform* transform() const { return collider ? &collider->transform() : nullptr; }
};

namespace physics {

// Queries see triggers unless told otherwise; layer_mask has bit n set for layer n.
bool raycast(Vec3 origin, Vec3 direction, float max_distance, std::uint32_t layer_mask, RaycastHit& hit,
             bool ignore_triggers = false);  // nearest hit along a normalised direction
std::vector<BoxCollider*> overlap_sphere(Vec3 center, float radius, std::uint32_t layer_mask = kAllLayers,
                                         bool ignore_triggers = false);  // every collider touched
void overlap_sphere(Vec3 center, float radius, std::vector<BoxCollider*>& out, std::uint32_t layer_mask = kAllLayers,
                    bool ignore_triggers = false);  // the same into the caller's list, cleared first

// Layer collision matrix.
bool load_layers(const std::string& path, std::string* error = nullptr);  // false: matrix left as it was
void set_layers_collide(int a, int b, bool collide);                     // symmetric
bool layers_collide(int a, int b);
void reset_layers();                                  // everything collides, no names
const std::string& layer_name(int layer);             // "" when unnamed
std::uint32_t layer_mask(std::initializer_list<int> layers);  // bits of the given layers

Vec3 gravity();

// Colliders on the object and below it (include_inactive: also disabled ones and inactive objects).
std::vector<BoxCollider*> colliders_in_children(SceneObject& object, bool include_inactive = false);
// The same into `out`, cleared first: a list the caller keeps grows no more once it has room.
void colliders_in_children(SceneObject& object, std::vector<BoxCollider*>& out, bool include_inactive = false);

// Room for rigid bodies that come in play (a breakable's pieces given bodies when it breaks, a
// body whose object is first activated then): adding them allocates nothing. It lasts until the
// scene closes. The tree form counts the Rigidbody and BoxCollider components under it not in the
// world yet; `boxes` are the colliders that come with the bodies.
void make_room_for_bodies(int count, int boxes = 0);
void make_room_for_bodies(const SceneObject& tree);

struct Stats {
  int bodies = 0;          // in the world
  int colliders = 0;       // in the world
  int touching_pairs = 0;  // after the last step
  int enters = 0;          // raised after the last step
  int simulated = 0;       // objects the simulation itself holds after the last step (bodies and static boxes)
  // The step's load, counted when asked: what keeps the solver and the narrowphase busy.
  int dynamic = 0;         // dynamic bodies in the world
  int awake = 0;           // of those, awake
  int tested_pairs = 0;    // overlapping pairs the narrowphase tests (either side awake)
  int contacts = 0;        // contact points held, sleeping pairs included
};
Stats stats();

}  // namespace physics
}  // namespace tb
