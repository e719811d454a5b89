#pragma once
// What the throw cycle needs of the level flow, the interface registry and the sound bank,
// in one place: the managers are reached through their singletons here and nowhere else in
// the weapon code.
// Notes: a scene without the manager in question (small test fixtures) reads as "not failed,
//        not completed", has no tutorial or crosshair, and plays nothing.
#include "platform/scene/scene.h"

namespace tb {

class Image;

namespace weapon_links {

enum class Sound { HammerThrow, pullHammerBack, walkSound, letsGo };

bool game_fail();              // gameFail of GameManager
bool level_completed();        // levelCompleted of GameManager
SceneObject* tutorial();       // tutorial of UiManager, or null
Image* crosshair();            // the Image on aimIdleImg of UiManager, or null
void play(Sound sound);
void stop(Sound sound);

}  // namespace weapon_links
}  // namespace tb
