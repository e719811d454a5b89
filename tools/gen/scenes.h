#pragma once
// Pieces of the two scenes, shared between their files.
#include "gen/gen.h"

namespace tbgen {

Node gameplay_canvas();   // the whole interface of the play scene, root "Canvas"
J ui_manager_fields();    // UiManager's references into that canvas

}  // namespace tbgen
