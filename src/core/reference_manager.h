#pragma once
// ReferenceManager: the registry of authored scene objects, effect templates, materials,
// textures and animators that components cannot reach through their own hierarchy.
// Every entry is authored and fixed from scene load on, except env_script, which the level's
// environment loader writes when it is created.
#include <memory>
#include <vector>

#include "core/singleten.h"
#include "platform/anim/anim.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace tb {

class LoadAndSetEnvironment;

class ReferenceManager : public Singleten<ReferenceManager> {
 public:
  ObjectRef blurCam;
  ObjectRef nonBlurCam;
  ObjectRef LaserExplosion;
  ObjectRef confletti;
  ObjectRef opponentHit;
  ObjectRef wallHit;
  ObjectRef fallOnGround;
  ObjectRef bloodParticles;
  ObjectRef smokeParticles;
  Ref<Transform> FPS;
  Ref<Transform> PLAYER;
  Ref<Transform> Weapon;
  Ref<Transform> playerTargetPoint;
  Ref<Transform> levelHolder;
  Ref<Transform> envHolder;
  Ref<Transform> hammerSkin;
  Ref<Transform> fps_Holder;
  Ref<Transform> env_light;
  Ref<Transform> env_floor;
  Ref<Animator> baseballAnimator;
  Ref<Animator> throwObjectsAnimator;
  Ref<Animator> simpleAnimator;
  Ref<Animator> standUpAnimator;
  std::shared_ptr<Material> darkEnvSkyBox;
  std::shared_ptr<Material> brightEnvSkyBox;
  std::shared_ptr<Material> openEnvSkyBox;
  std::shared_ptr<Material> theme1;
  std::shared_ptr<Material> theme2;
  std::shared_ptr<Material> theme3;
  std::vector<ObjectRef> itemsToThrow;
  ObjectRef darkEnv;
  Ref<Image> whiteImage;
  std::shared_ptr<Texture> hammerGreen;
  std::shared_ptr<Texture> hammerYellow;
  Ref<LoadAndSetEnvironment> env_script;  // written at run time, never authored
  std::vector<ObjectRef> theme1Objects;
  std::vector<ObjectRef> theme2Objects;
  std::vector<ObjectRef> theme3Objects;
  ObjectRef homeScreenCutScene;
  std::shared_ptr<Material> FadeInEnemyMat;
};

// On an opponent's health-bar fill image: hands the image to the opponent when it first starts.
class SetRef : public Component {
 public:
  void on_start() override;
};

// Beside a level's path: points the player rig's path follower at it when the level is created.
class SetFPS_Spline : public Component {
 public:
  void on_create() override;
};

}  // namespace tb
