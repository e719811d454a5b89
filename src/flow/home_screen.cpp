// The home screen's progress map: stage bars, the bobbing pointer and the stretch pictures.
#include "flow/home_screen.h"

#include <string>

#include "core/preferences.h"
#include "flow/game_manager.h"
#include "platform/log/log.h"
#include "platform/scene/type_builder.h"
#include "platform/tween/tween.h"

namespace tb {

TB_COMPONENT(HomeScreenReferences) {
  t.field("statusBars", &HomeScreenReferences::statusBars, required);
  t.field("currentLevelRender", &HomeScreenReferences::currentLevelRender, required);
  t.field("nextLevelRender", &HomeScreenReferences::nextLevelRender, required);
  t.field("arrow", &HomeScreenReferences::arrow, required);
  t.field("head", &HomeScreenReferences::head, required);
  t.field("currentPointer", &HomeScreenReferences::currentPointer);
  t.field("render1", &HomeScreenReferences::render1, required);
  t.field("render2", &HomeScreenReferences::render2, required);
  t.field("render3", &HomeScreenReferences::render3, required);
  t.field("greenRender", &HomeScreenReferences::greenRender, required);
  t.field("yellowRender", &HomeScreenReferences::yellowRender, required);
  t.field("currentLevel", &HomeScreenReferences::currentLevel);
  t.method("UpdateHomeScreenLevelsStatus", &HomeScreenReferences::UpdateHomeScreenLevelsStatus);
  t.method("SetEnvCurrentAndNextRenders", &HomeScreenReferences::SetEnvCurrentAndNextRenders);
  // UpdateHomeScreenLevelsStatus reaches child 5 when the boss is current, so fewer than six bars
  // would be indexed past their end.
  t.check([](const HomeScreenReferences& h) -> std::string {
    if (h.statusBars && h.statusBars->child_count() < 6) return "statusBars needs six stage bars";
    return "";
  });
}

namespace {

Image& bar_image(Transform& bars, int index) {
  return bars.child(std::size_t(index)).object().require_component<Image>();
}

}  // namespace

// Bars before the current one are filled green, the current one fills up in yellow, and later ones
// are left as they were. Each call also adds one to the stored LevelStatus, so an extra redraw
// changes saved progress.
void HomeScreenReferences::UpdateHomeScreenLevelsStatus() {
  log_info("HomeScreenReferences: drawing the progress map");
  Preferences& prefs = *Preferences::Instance();
  GameManager& gm = *GameManager::Instance();
  // Level 6 gives 7 % 5 = 2, so bar 2. A remainder of 0, as at Level 4, means bar 5, or bar 6 once
  // the level is won and BossLevel is at least 1.
  const int stage = int((prefs.Level() + 1LL) % 5);
  const bool boss = stage == 0 && gm.levelCompleted && prefs.BossLevel() >= 1;
  currentLevel = stage != 0 ? stage : boss ? 6 : 5;
  currentPointer = boss ? head : arrow;
  arrow->object().set_active(!boss);
  head->object().set_active(boss);

  // max keeps a totalLevels of 0 from dividing by zero. A remainder of 0, as at Level 14 of 15,
  // leaves both pictures as they are.
  SetEnvCurrentAndNextRenders(int((prefs.Level() + 1LL) % std::max(1, gm.totalLevels)));

  Transform& bars = *statusBars;
  // For currentLevel 3 this fills children 0 and 1 and leaves child 2 to the code below; for 1 it
  // does nothing.
  for (int i = 0; i <= currentLevel - 2; ++i) {
    Image& passed = bar_image(bars, i);
    passed.sprite = greenRender;
    passed.shine = false;
    // Full, even when its own fill was cut short (hiding the cut scene kills every tween).
    passed.set_fill_amount(1);
  }
  Image& current = bar_image(bars, currentLevel - 1);
  current.sprite = yellowRender;
  current.shine = true;
  Ref<Image> fill(&current);
  Tween::value(0.0f, 1.0f, 1, [fill](float v) {
    if (Image* i = fill.get()) i->set_fill_amount(v);
  }).set_link(*this);

  // The bars' pixels follow the canvas only once it has laid them out.
  ui::layout();
  Transform& pointer = *currentPointer;
  // The offsets 120 and 20 are in the parent's units, and its vertical scale turns them into world
  // lengths. At scale 0.5 the pointer starts 60 above the bar and dips to 50.
  const float units = pointer.parent() ? pointer.parent()->lossy_scale().y : 1.0f;
  const Vec3 bar = bars.child(std::size_t(currentLevel - 1)).position();
  const Vec3 spot(bar.x, bar.y + 120 * units, pointer.position().z);
  pointer.set_position(spot);
  Tween::move_axis(pointer, Axis::y, spot.y - 20 * units, 0.75f).set_loops(-5, LoopType::yoyo).set_link(*this);

  prefs.LevelStatus(Preferences::Saturated(prefs.LevelStatus() + 1LL));
}

// Level 7 falls in the second range, so render2 is shown as current and render3 as next; the third
// range wraps round to render1. Outside 1 to 15 it returns before touching either image.
void HomeScreenReferences::SetEnvCurrentAndNextRenders(int level) {
  log_info("HomeScreenReferences: pictures for level " + std::to_string(level));
  std::shared_ptr<Sprite> now, next;
  if (level >= 1 && level <= 5) now = render1, next = render2;
  else if (level >= 6 && level <= 10) now = render2, next = render3;
  else if (level >= 11 && level <= 15) now = render3, next = render1;
  else return;
  log_info("HomeScreenReferences: stretch " + std::to_string((level - 1) / 5 + 1));
  currentLevelRender->object().require_component<Image>().sprite = now;
  nextLevelRender->object().require_component<Image>().sprite = next;
}

}  // namespace tb
