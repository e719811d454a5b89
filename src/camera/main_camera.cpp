/*
 * Both lookups run afresh on each call and turn a null result into a fault before it is
 * dereferenced.
 */
#include "camera/main_camera.h"

namespace tb {

Camera& main_camera() {
  Camera* cam = Camera::main();
  if (!cam) raise_fault("no main camera");
  return *cam;
}

Transform& camera_rig() {
  Transform* rig = main_camera().transform().parent();
  if (!rig) raise_fault("the main camera has no rig");
  return *rig;
}

}  // namespace tb
