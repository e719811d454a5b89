#pragma once
// The main camera and the rig that carries it, for the game code that shakes, sways or follows
// with them; a contained fault when the play scene lacks either.
#include "platform/render/render.h"

namespace tb {

Camera& main_camera();
Transform& camera_rig();  // the main camera's parent

}  // namespace tb
