#pragma once
// LoadAndSetEnvironment: on every level object; applies the level's theme (sky, fog, ambient
// light, main light, floor colour, decoration lists) when the level is created, and counts the
// level's live opponents into GameManager when the level first starts.
// LevelScript: on every level object; starts the walk when the level is first shown.
// Notes: an EnvName that matches no theme changes nothing at all.
#include <string>

#include "platform/scene/scene.h"

namespace tb {

class LoadAndSetEnvironment : public Component {
 public:
  std::string EnvName;

  void on_create() override;
  void on_start() override;  // the opponent count
  void LoadAndSet();
  void Temp();               // sky properties from openEnvSkyBox; for an authored control
};

class LevelScript : public Component {
 public:
  void on_start() override;
};

}  // namespace tb
