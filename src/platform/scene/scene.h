#pragma once
// The scene model: objects, transforms, components, scenes, weak references, declarations,
// broadcasts and the frame loop. Game code includes this one header for all of them.
#include "platform/scene/broadcast.h"
#include "platform/scene/component.h"
#include "platform/scene/engine.h"
#include "platform/scene/fault.h"
#include "platform/scene/handle.h"
#include "platform/scene/scene_graph.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"
#include "platform/scene/type_info.h"
