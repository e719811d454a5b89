#pragma once
// The scene model, in one header: what game code, tools and tests need to build and run scenes.
//
//   class Spinner : public Component {            // component.h: hooks and their order
//    public:
//     float speed = 90;
//     ObjectRef target;                             // handle.h: weak; empty once it is destroyed
//     void on_update() override { transform().rotate_around_axis(math::kUp, speed * time::delta()); }
//   };
//   TB_COMPONENT(Spinner) { t.field("speed", &Spinner::speed); }  // type_builder.h, in the .cpp
//
//   Scene& s = engine().open_empty_scene("Demo");  // engine.h: the active scene and the frame
//   SceneObject& o = s.create_object("Wheel");       // scene_graph.h: trees, lookups, destroy
//   o.add_component<Spinner>();                     // scene_object.h: components, children
//   o.transform().set_position({0, 1, 0});          // transform.h: local and world poses
//
// What each header holds:
//   component.h     Component: the hooks (create, enable, start, update, late update, physics
//                   step, disable, destroy, contacts) and the object it sits on.
//   scene_object.h  SceneObject: name, tag, layer, activity, children, components by type.
//   transform.h     Transform: position, rotation, scale; parenting with or without the pose.
//   scene_graph.h   Scene: the roots, finding by type, tag and path; destroy, delayed or at once.
//   handle.h        Ref<T> and ObjectRef: weak references; dereferencing an empty one is a fault.
//   fault.h         A fault in a hook, callback, timer or routine is logged and the frame goes on.
//   engine.h        engine(): the active scene, the clock, timers, routines, subsystems, frames.
//   broadcast.h     Broadcast: a class-wide list of callbacks, added and removed by key.
//   type_info.h     The declaration of a component type: name, priority, fields, named methods.
//   type_builder.h  TB_COMPONENT: declares a type once, in its .cpp.
// Loading scenes and templates from content (instantiate, scenes::load) is the content module's
// (platform/content/content.h). Headers named *_internal.h belong to the runtime alone.
#include "platform/scene/broadcast.h"
#include "platform/scene/component.h"
#include "platform/scene/engine.h"
#include "platform/scene/fault.h"
#include "platform/scene/handle.h"
#include "platform/scene/scene_graph.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"
#include "platform/scene/type_builder.h"
#include "platform/scene/type_info.h"
