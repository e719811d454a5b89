// Gifts: a card uncovered a fifth per won level, unlocked after the boss that closes its
// stretch, three cards to a fifteen-level cycle.
#include "flow/gifts.h"

#include <string>

#include "audio/sound_manager.h"
#include "core/preferences.h"
#include "core/reference_manager.h"
#include "flow/game_manager.h"
#include "flow/player_links.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/scene/type_builder.h"
#include "ui/ui_manager.h"

namespace tb {

TB_COMPONENT(GiftReferences) {
  t.field("progressSlider", &GiftReferences::progressSlider, required);
  t.field("stars", &GiftReferences::stars);
}

void GiftReferences::on_physics_step() {
  if (Transform* s = stars.get()) s->rotate_around_axis(math::kForward, 1, Space::self);
}

namespace {

// Card `index` of the gift panel, or null (with an error) when the panel has no such card.
SceneObject* gift_card(int index) {
  SceneObject& panel = *UiManager::Instance()->gifts;
  if (index < 0 || std::size_t(index) >= panel.child_count()) {
    log_error("GameManager: the gift panel has no card " + std::to_string(index));
    return nullptr;
  }
  return &panel.child(std::size_t(index));
}

Text* percent_label(SceneObject& card) {
  auto labels = card.get_components_in_children<Text>(true);
  return labels.empty() ? nullptr : labels.front();
}

}  // namespace

// The gift panel stays up for two seconds, then ActiveMainMenu hides it and opens the home screen.
// invoke takes the method by name, so the string must match the one registered with t.method.
void GameManager::GiftSc() {
  Hide(UiManager::Instance()->LevelCompleteScreen);
  GiftUnlockingScreen();
  invoke(*this, "ActiveMainMenu", 2);
}

void GameManager::GiftUnlockingScreen() {
  Preferences& prefs = *Preferences::Instance();
  Show(UiManager::Instance()->gifts);
  const int index = prefs.GiftIndex();
  log_info("GameManager: gift progress, card " + std::to_string(index));
  if (index > 2) return;  // past the cycle's cards: the panel alone
  // A negative GiftIndex passes the test above and is caught here: gift_card logs an error and
  // returns null.
  SceneObject* card = gift_card(index);
  if (!card) return;
  card->set_active(true);
  auto* gift = &card->require_component<GiftReferences>();

  // Level 7 gives 7 % 5 = 2, so covered is 60 and the label reads 40%. Adding 5 before the second
  // % keeps a negative Level in 0 to 4: -1 gives 4.
  int covered = 100 - ((prefs.Level() % 5 + 5) % 5) * 20;
  if (prefs.BossLevel() == 1) covered = 0;
  if (Text* label = percent_label(*card)) label->text = std::to_string(100 - covered) + "%";
  // An earlier count is stopped before giftCover_ moves to this card, so it can't write to the new
  // cover. For covered 60 the new count runs from 0.8 down to 0.6.
  stop_routine(changeValCo);
  giftCover_ = gift->progressSlider;
  const float to = float(covered) / 100;
  changeValCo = start_routine(*this, changeValueOverTime(0, to + 0.2f, to, 1, 1));
  SoundManager::Play(&SoundManager::upgradeSound);
}

void GameManager::ActiveGiftScreen() {
  Preferences& prefs = *Preferences::Instance();
  UiManager& ui = *UiManager::Instance();
  flow_links::lock_weapon();
  Hide(ui.LevelCompleteScreen);
  log_info("GameManager: gift " + std::to_string(prefs.GiftIndex()) + " unlocked");
  Show(ui.gifts);
  if (SceneObject* card = gift_card(prefs.GiftIndex())) {
    card->set_active(true);
    if (auto* gift = card->get_component<GiftReferences>()) gift->progressSlider->object().set_active(false);
    if (Text* label = percent_label(*card)) label->object().set_active(false);
  }
  Show(ui.uiBgImg);
  Hide(ui.otherUi);
  Show(ui.giftScreen);
  SoundManager::Play(&SoundManager::giftUnlock);
  // Raised last, because the log line and card lookup above need the index of the gift being
  // shown. The 1LL makes the sum 64-bit, so the largest int doesn't overflow before Saturated gets
  // it.
  prefs.GiftIndex(Preferences::Saturated(prefs.GiftIndex() + 1LL));
}

void GameManager::UseIt() {
  SoundManager::Play(&SoundManager::clickSound);
  // Presses in the two seconds before the reload would push GiftIndex past the cards.
  if (giftUsed_) return;
  giftUsed_ = true;
  Preferences& prefs = *Preferences::Instance();
  prefs.GiftIndex(Preferences::Saturated(prefs.GiftIndex() + 1LL));
  // Tests the index after the raise: a stored 1 becomes 2 here and changes the hammer's texture;
  // other results leave it alone.
  if (prefs.GiftIndex() == 2) {
    ReferenceManager& refs = *ReferenceManager::Instance();
    if (Renderer* skin = refs.hammerSkin->object().get_component<Renderer>())
      skin->material().set_main_texture(refs.hammerGreen);
  }
  SceneReload(2);
}

}  // namespace tb
