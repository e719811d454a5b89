#pragma once
// GameManager: runs the play scene. On every load it picks the level (normal levels wrap around
// past totalLevels, boss levels alternate by the parity of Level), creates it under levelHolder
// and opens either the home state (JustLoaded 1) or the level at once. Next level and retry are
// scene reloads; only Preferences outlives them. The upgrade shop's tables and operations live
// here too (shop.cpp).
// Notes: the play scene always starts at time scale 1 with the main listener on, whatever the
//        scene before it left behind; time stops only while the first-level tutorial shows.
//        Stored positions and levels are clamped or wrapped before they index anything.
#include <string>
#include <vector>

#include "core/copy_pool.h"
#include "core/singleten.h"
#include "opponents/opponent_tuning.h"
#include "platform/scene/broadcast.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"

namespace tb {
class TouchCtrl;
}  // namespace tb

namespace tb {

class GameManager : public Singleten<GameManager>, public OpponentTuning {
 public:
  // Level flow.
  Vec3 conflettiPos{0};
  int totalLevels = 2;
  int currentLevelIndex = 0;
  int bossIndex = 0;
  ObjectRef currentLevel;
  bool autoLoad = true;
  bool testing = false;
  int testLevelNo = 0;
  int bossLevelPlayerChances = 4;
  int bossLevelBossChances = 10;
  int otherLevelPlayerChances = 3;
  int aliveOpponents = 0;
  int totalOpponents = 0;
  float bloodBlinkTime = 0.075f;
  int opponentChances = 3;
  float explosiveOppenentsMoveSpeed = 0.6f;
  float otherOppenentsMoveSpeed = 0.7f;
  bool gameFail = false;
  bool levelCompleted = false;
  float value = 0;
  RoutineHandle changeValCo;
  RoutineHandle cashAddCo;
  Ref<TouchCtrl> touchScript;  // the aim whose live sensitivity the buttons change
  Ref<Text> senText;

  // Upgrade shop: entry i of an upgrade table is the value after buying rung i; the price
  // table serves both ladders and is at least as long as the longer one.
  std::vector<int> DamageUpgrades;
  std::vector<int> BonusUpgrades;
  std::vector<int> CashRequiredForUpgrades;
  std::vector<int> CashRequiredForUpgrades2;
  static inline Broadcast<> upgradeColorAction;  // raised after every upgrade press

  void on_create() override;
  void on_start() override;

  // Level choice (level_choice.cpp).
  void LoadLevel();
  // What Play starts next, from the stored progress: the home screen after a win shows the next level.
  void ShowLevelLabel();
  std::string LevelPath() const;  // resource path the stored progress chooses; sets the indices

  // States and reloads (game_states.cpp).
  void LoadFromTopToPlayBtn(Component* btn);
  void OpenMainMenu();
  void ActiveMainMenu();
  void NextLevel();
  void LevelRetry(float del);
  void SceneReload(float del);
  void ReloadTheScene();
  void PauseSpline();
  void IncreaseSensitivity();
  void DecreaseSensitivity();
  SceneObject* PlayParticles(SceneObject& particles, Vec3 position, float destroyAfter);

  // Level outcome (outcome.cpp). Each level ends once: after a win LevelFail does nothing,
  // after a loss LevelComplete does nothing, and neither books or shows twice.
  void LevelComplete(float delay);
  void ActiveUi();
  void TweenEffectOnLevelCompleteScreenTexts();
  void CollectCash(Component* btn);
  void MainMEnu(Component* btn);
  // Counts `value` from fromVal to toVal; id 2 shows it on cashText and stores the target as
  // Cash at the end, id 1 fills the current gift card's cover.
  Routine changeValueOverTime(float initialDelay, float fromVal, float toVal, float duration, int id);
  void LevelFail(float delay);
  void GameOver();

  // Gifts (gifts.cpp).
  void GiftSc();
  void GiftUnlockingScreen();
  void ActiveGiftScreen();
  void UseIt();

  // Shop (shop.cpp).
  void UpgradeDamage(Component* btn);
  void UpgradeBonus(Component* btn);
  void ActivateOutOfCashScreen();
  void ActivateMaxPurchaseLimitReachedScreen();
  void DeActivateAlertScreen();

  // Cameras left riding inside the current level (the carrier's ending) back onto the player's
  // rig at its start pose, before the home screen hides the level.
  void BringTheViewHome();

  // A stored position clamped into a table of `size` entries, with a warning; -1 when empty.
  static int ClampedIndex(int size, int position, const char* what);

 private:
  void ChangeSensitivity(float step);
  void ShowHomeCutSceneOverHiddenLevel();
  void Upgrade(Component* btn, bool damage);
  bool OutcomeOpen(const char* what);  // books the level's one outcome
  bool NoLevelToPlay();                // no level object could be made: Play and retry stay put

  bool outcomeBooked_ = false;
  bool giftUsed_ = false;
  bool noLevelWarned_ = false;
  int cashTarget_ = 0;     // what the cash counter stores at its end, exact (the count is a float)
  Ref<Image> giftCover_;  // the card the gift counter fills
  CopyPool effects_;      // what PlayParticles shows
};

std::string PlainNumber(float v);  // "200", "12.5": labels show numbers without trailing zeros

}  // namespace tb
