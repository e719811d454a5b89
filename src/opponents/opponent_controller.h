#pragma once
// OpponentController: on every opponent of a level. Takes its toughness and reward from
// GameManager's tables at start, dresses for its kind of attack, walks at the player when told,
// strikes the player through the attack animation's "DamagePlayer" event and fades out on death.
// The weapon decides hits, kills, carries and revivals; the player's route triggers start attacks.
// Notes: `alive` false means no strike does anything; once the level has failed none does either.
//        The subscription to stopsEnemies lasts while the component is enabled.
//        The fade material is this component's own; every other reference is the level's.
#include <memory>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace tb {

class Animator;

class OpponentController : public Component {
 public:
  enum class OpponentCat { E1, E2, E3, EF, B1, B2 };
  enum class OpponentType { Simple, Lamp, Baseball, Vass, Chair };

  float headHits = 0;             // head shots that empty the bar
  float power = 0;                // body toughness; a body shot takes HammerPower / power
  int reward = 0;                 // cash paid by a weapon kill
  OpponentType opponentType = OpponentType::Simple;
  OpponentCat opponentCat = OpponentCat::E1;
  ObjectRef myTrigger;
  bool moveTowardsPlayer = false;
  float moveSpeed = 5;
  // Above 0, a fighter walking at the player stops this far from him (on the ground) and strikes
  // from there, as the contact with the player's trigger would make it; 0 walks on into contact.
  float strikeDistance = 0;
  bool standing = true;
  Ref<Transform> target;          // the player rig
  bool alive = true;
  Ref<Rigidbody> forcePoint;      // where impulses hit the ragdoll
  Ref<Transform> weaponHolder;    // children: 0 vase, 1 bat, 2 lamp
  Ref<Transform> chair;
  std::vector<Ref<Rigidbody>> activeRagdollObjects;
  Ref<Image> health;              // set by SetRef on the bar's fill
  int lives = 0;
  Vec3 initalPos{0};

  void on_create() override;
  void on_enable() override;
  void on_disable() override;
  void on_start() override;
  void on_update() override;
  void on_trigger_enter(BoxCollider& other) override;

  void SetOpponentValues();
  void DamagePlayer();
  void bloodScreenOff();
  void DeadEffect(float delay);
  void deadEff();
  void PlayerDeathEvent();
  void ContinueWalk();
  void LiftChair();
  void SetChairParent();
  void ThrowChair();
  void Throw();
  // Hands the bones back to the animation in the pose they had when created: a struck figure
  // that gets up must not walk on as a limp ragdoll.
  void RestoreRagdoll();

  std::shared_ptr<Material> fadeMaterial;  // the death fade's own copy
  // The grey a blast leaves on the body, whose material is shared with every figure of its kind:
  // made at the start, so a blast copies nothing unless the body was dressed otherwise since.
  std::shared_ptr<Material> BlastGrey(const std::shared_ptr<Material>& body);

 private:
  std::shared_ptr<Material> fadeReady_;  // that copy, made at the start so a kill copies nothing
  std::shared_ptr<Material> greyReady_;
  std::weak_ptr<const Material> greySource_;
  std::uint32_t greySourceVersion_ = 0;
  struct BonePose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
  };
  std::vector<BonePose> restPose_;  // local poses of activeRagdollObjects at creation
  void Dress();
  Animator* animator() const;
};

using OpponentCat = OpponentController::OpponentCat;
using OpponentType = OpponentController::OpponentType;

template <> struct EnumNames<OpponentController::OpponentCat> {
  static constexpr const char* names[] = {"E1", "E2", "E3", "EF", "B1", "B2"};
};
template <> struct EnumNames<OpponentController::OpponentType> {
  static constexpr const char* names[] = {"Simple", "Lamp", "Baseball", "Vass", "Chair"};
};

}  // namespace tb
