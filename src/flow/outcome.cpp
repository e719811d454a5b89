// Level outcome: completion with the boss and gift cycles, the reward count-up, collecting
// with the bonus, failure, and the value counter shared with the gift progress.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "audio/sound_manager.h"
#include "core/preferences.h"
#include "core/reference_manager.h"
#include "flow/game_manager.h"
#include "flow/player_links.h"
#include "platform/log/log.h"
#include "platform/tween/tween.h"
#include "ui/ui_manager.h"
#include "weapon/throw_weapon_controller.h"

namespace tb {

namespace {

int level_cash() {
  ThrowWeaponController* w = flow_links::weapon();
  return w ? w->cash : 0;
}

void disable_button(Component* btn) {
  if (!btn) return;
  if (Button* b = btn->object().get_component<Button>()) b->set_enabled(false);
}

// The number a label shows; a label that is no number reads as 0.
int shown_number(const Text& label) {
  // from_chars leaves v untouched on an error, including a number too large for int, so the 0
  // above is the fallback. Text after leading digits is ignored.
  int v = 0;
  const std::string& t = label.text;
  std::from_chars(t.data(), t.data() + t.size(), v);
  return v;
}

}  // namespace

// Claims the level's single outcome: the first call books it and returns true, later ones return
// false. Both callers test the opposite flag first and raise their own only after a true result.
bool GameManager::OutcomeOpen(const char* what) {
  // Callers raise their own flag just before calling; the other flag, or an outcome already
  // booked, means the level has ended the other way (or this call is a repeat).
  if (outcomeBooked_) {
    log_warning(std::string("GameManager: ") + what + " after the level has ended; ignored");
    return false;
  }
  outcomeBooked_ = true;
  return true;
}

// Books the win and stores cash and progress at once; only the result screen waits for the delay.
// Code that runs during the delay therefore already sees the new Level.
void GameManager::LevelComplete(float delay) {
  if (gameFail || !OutcomeOpen("LevelComplete")) return;
  levelCompleted = true;
  Preferences& prefs = *Preferences::Instance();
  UiManager& ui = *UiManager::Instance();
  ReferenceManager& refs = *ReferenceManager::Instance();

  Hide(ui.restartBtn);
  flow_links::disable_aim();
  if (Button* b = ui.tapToPlay->get_component<Button>()) b->interactable = true;
  flow_links::lock_weapon();
  // Only the cash won in the level is added here; the bonus follows in CollectCash. The sum is
  // made in long long so that it cannot overflow int before Saturated sees it.
  prefs.Cash(Preferences::Saturated(prefs.Cash() + (long long)level_cash()));
  Hide(ui.aimSetup);
  conflettiPos = refs.Weapon->position() + Vec3(0, 2, 0);

  // Level counts from 0. Winning at Level 3 moves to 4. Winning at Level 4 sets BossLevel to 1 and
  // keeps Level at 4, and beating that boss clears the flag and moves to 5.
  if ((prefs.Level() + 1LL) % 5 != 0 || prefs.BossLevel() == 1) {
    prefs.BossLevel(0);
    prefs.Level(Preferences::Saturated(prefs.Level() + 1LL));
  } else {
    prefs.BossLevel(1);  // a fifth normal level: the boss comes next, at the same Level
  }
  PlayParticles(*refs.confletti, conflettiPos, 3);
  // This tests the Level already advanced above, so the gift cycle restarts when the boss at Level
  // 14 is beaten and Level becomes 15.
  if (prefs.Level() % 15 == 0) prefs.GiftIndex(0);
  invoke(*this, "ActiveUi", delay);
}

// Runs once the delay given to LevelComplete has passed. It hides the restart button and locks the
// weapon again, which covers changes made to either during the wait.
void GameManager::ActiveUi() {
  UiManager& ui = *UiManager::Instance();
  TweenEffectOnLevelCompleteScreenTexts();
  Hide(ui.restartBtn);
  flow_links::lock_weapon();
  PlayParticles(*ReferenceManager::Instance()->confletti, conflettiPos, 3);
  Show(ui.uiBgImg);
  Hide(ui.otherUi);
  Show(ui.LevelCompleteScreen);
  SoundManager::Play(&SoundManager::levelCompleteEffect);
  ui.CashPanel().set_active(true);
}

// Two sequences run side by side. The counts take 0.5 s for each label, and each parent's pulse
// takes 0.25 s up and 0.25 s down, so a label pulses while its own number runs. Keep the order and
// durations of both in step.
void GameManager::TweenEffectOnLevelCompleteScreenTexts() {
  UiManager& ui = *UiManager::Instance();
  const int reward = level_cash();
  const int bonus = Preferences::Instance()->Bonus();
  auto count = [this](const Ref<Text>& label, int to) {
    // The callback holds a plain pointer and the tween is linked to this manager, not to the
    // label, so the label must live as long as the count runs.
    Text* t = label.get();
    return Tween::value(0, to, 0.5f, [t](int v) { t->text = std::to_string(v); }).set_link(*this);
  };
  Tween::sequence()
      .append(count(ui.rewardText, reward))
      .append(count(ui.bonusText, bonus))
      .append(count(ui.totalText, Preferences::Saturated(bonus + (long long)reward)))
      .set_link(*this);

  Transform* parents[] = {ui.rewardText->transform().parent(), ui.bonusText->transform().parent(),
                          ui.totalText->transform().parent()};
  if (!parents[0] || !parents[1] || !parents[2]) return;  // labels at the root do not pulse
  // The first parent's x scale serves as the resting size of all three, so they are expected to
  // share one uniform scale.
  const float s = parents[0]->local_scale().x;
  Sequence pulse = Tween::sequence();
  for (Transform* p : parents)
    pulse = pulse.append(Tween::scale(*p, s + 0.3f, 0.25f)).append(Tween::scale(*p, s, 0.25f));
  pulse.set_link(*this);
}

void GameManager::CollectCash(Component* btn) {
  Preferences& prefs = *Preferences::Instance();
  UiManager& ui = *UiManager::Instance();
  SoundManager::Play(&SoundManager::clickSound);
  disable_button(btn);
  log_info("GameManager: collect; won " + std::to_string(level_cash()) + ", bonus " + std::to_string(prefs.Bonus()) +
           ", cash " + std::to_string(prefs.Cash()));
  Show(ui.cashAnimationObject);
  // An earlier count-up must end first, or two routines would write the same label and the same
  // stored cash.
  stop_routine(cashAddCo);
  // The count starts from the number on screen, but its target comes from the stored cash, which
  // already includes the level's reward. With 130 stored and a bonus of 20 it ends on 150,
  // whatever the label showed.
  const float from = float(shown_number(*ui.cashText));
  cashTarget_ = Preferences::Saturated(prefs.Bonus() + (long long)prefs.Cash());
  // The 1.45 s wait plus the 0.5 s count end at about 1.95 s, just ahead of the screen change at 2
  // s. The bonus reaches the stored cash only when this routine finishes.
  cashAddCo = start_routine(*this, changeValueOverTime(1.45f, from, float(cashTarget_), 0.5f, 2));
  const int level = prefs.Level();
  // Level has already advanced: 15 goes to the main menu, 5 or 10 to ActiveGiftScreen, and 7 to
  // GiftSc. The test for 15 must come first, since its multiples are also multiples of 5.
  invoke(*this, level % 15 == 0 ? "ActiveMainMenu" : level % 5 == 0 ? "ActiveGiftScreen" : "GiftSc", 2);
}

void GameManager::MainMEnu(Component* btn) {
  SoundManager::Play(&SoundManager::clickSound);
  disable_button(btn);
  // The reverse of the choice in CollectCash: at a multiple of 15 the main menu has already been
  // asked for there, so this button reloads the scene instead.
  if (Preferences::Instance()->Level() % 15 != 0) invoke(*this, "ActiveMainMenu", 2);
  else SceneReload(2);
}

// Runs value from fromVal to toVal after a delay. An id of 2 drives the cash label and finally
// stores cashTarget_; an id of 1 fills the gift cover. The member value is written and used
// without a wait in between, so overlapping runs do not mix their numbers.
Routine GameManager::changeValueOverTime(float initialDelay, float fromVal, float toVal, float duration, int id) {
  co_await wait_seconds(initialDelay);
  // The cover is taken after the delay, and this run then keeps it even if giftCover_ changes.
  Ref<Image> cover = giftCover_;
  float counter = 0;
  while (counter < duration) {
    // At time scale 0 the scaled delta would be zero and the loop would never end, so real time is
    // used instead.
    counter += time::scale() != 0 ? time::delta() : time::unscaled_delta();
    const float f = std::clamp(counter / duration, 0.0f, 1.0f);
    value = f >= 1 ? toVal : fromVal + (toVal - fromVal) * f;
    // A float cannot hold every int above 16777216, so a target of 16777217 may show one less
    // here, while the stored amount stays exact.
    if (id == 2) UiManager::Instance()->cashText->text = std::to_string(int(value));
    else if (id == 1 && cover) cover->set_fill_amount(value);
    co_await next_frame();
  }
  // The exact target, not the last interpolated float: a rounding step must not lose a coin.
  if (id == 2) Preferences::Instance()->Cash(cashTarget_);
}

// Unlike a win, a failure stores nothing: Level, BossLevel and cash keep their values. gameFail is
// raised at once, so a win during the delay is refused.
void GameManager::LevelFail(float delay) {
  if (levelCompleted || !OutcomeOpen("LevelFail")) return;
  gameFail = true;
  SoundManager::Play(&SoundManager::gameOver2);
  invoke(*this, "GameOver", delay);
}

void GameManager::GameOver() {
  UiManager& ui = *UiManager::Instance();
  // Aiming is switched off here, when the fail screen opens, and not in LevelFail when the delay
  // starts.
  flow_links::disable_aim();
  SoundManager::Play(&SoundManager::gameOver);
  log_info("GameManager: game over");
  Show(ui.uiBgImg);
  Hide(ui.otherUi);
  Show(ui.LevelFailScreen);
}

}  // namespace tb
