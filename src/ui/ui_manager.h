#pragma once
// UiManager: the registry of the interface's screens, overlays, labels and the player's health
// bar, reached by field name. It fills the cash and shop labels from the stored progress when
// created, colours the health bar by stage, floats alerts over world points and advances the
// first-level tutorial on the first touch.
// Notes: "panel" of a label is its parent object (cash panel, opponent-counter panel, the health
//        bar's frame). Health stages are entered once per scene load: yellow at fill <= 0.75,
//        red and blinking at fill <= 0.35. A floating alert lives 1.2 s.
#include "core/copy_pool.h"
#include "core/singleten.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace tb {

class DepthOfFieldEffect;

class UiManager : public Singleten<UiManager> {
 public:
  Ref<Canvas> mainCanvas;
  ObjectRef LevelCompleteScreen;
  ObjectRef LevelFailScreen;
  ObjectRef giftScreen;
  ObjectRef mainMenu;
  ObjectRef homeScreen;
  ObjectRef outOfCashScreen;
  ObjectRef maxPurchaseLimitReachedScreen;
  ObjectRef bloodScreen;
  ObjectRef blinkScreen;
  ObjectRef tutorial;
  ObjectRef uiBgImg;
  ObjectRef restartBtn;
  ObjectRef tapToPlay;
  ObjectRef aimIdleImg;
  ObjectRef aimSetup;
  ObjectRef otherUi;
  ObjectRef gifts;
  ObjectRef damageMaxSc;
  ObjectRef bonusMaxSc;
  ObjectRef cashAnimationObject;
  ObjectRef headShotAlert;
  Ref<Text> levelText;
  Ref<Text> opponentsCountText;
  Ref<Text> cashText;
  Ref<Text> rewardText;
  Ref<Text> bonusText;
  Ref<Text> totalText;
  Ref<Text> damageUpgradeText;
  Ref<Text> damageUpgradeCashRequiredText;
  Ref<Text> bonusUpgradeText;
  Ref<Text> bonusUpgradeCashRequiredText;
  Ref<Image> playerFiller;
  bool firstTime = true;
  bool firstTime1 = true;
  Tween blinkTween;

  static constexpr Color green{0, 1, 0, 1};
  static constexpr Color yellow{1, 235.0f / 255, 4.0f / 255, 1};
  static constexpr Color red{1, 0, 0, 1};

  void on_create() override;
  void on_update() override;  // the tutorial step

  void PlayerHealthBarEffect();                           // after every lowering of playerFiller
  void DisplayAlert(Vec3 position, SceneObject& alert);   // a copy of alert over a world point

  // Panels: the parent objects of cashText, opponentsCountText and playerFiller.
  SceneObject& CashPanel() const;
  SceneObject& OpponentsPanel() const;
  SceneObject& HealthBarFrame() const;
  void ShowOpponentCount(int alive, int total);           // "alive/total"

 private:
  void ColourHealthBar(Color c);
  CopyPool alerts_;  // what DisplayAlert shows
};

// The three hints of the tutorial overlay; it opens with the first two shown. While the hand
// shows it drags to and fro on real time, since the overlay opens with game time stopped.
class TutorialReferences : public Component {
 public:
  ObjectRef handsAndGesture;
  ObjectRef holdAndDrag;
  ObjectRef release;
  Vec3 gesture{-260, 140, 0};  // the hand's drag, in its local units

  void on_update() override;

 private:
  Tween gesture_;
  Vec3 rest_{0};
  bool rested_ = false;
};

// Binds a slider to the focus of the main camera's depth-of-field effect.
class Sliders : public Component {
 public:
  Ref<DepthOfFieldEffect> dof;  // found on the object tagged "MainCamera" when first enabled

  void on_enable() override;
  void Focus(Component* slider);
};

// Helpers for showing and hiding by reference.
inline void Show(const ObjectRef& o, bool shown = true) { o->set_active(shown); }
inline void Hide(const ObjectRef& o) { o->set_active(false); }

}  // namespace tb
