// Cameras: projection and the screen mapping, and the camera effects' declarations.
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/render.h"
#include "platform/render/screen.h"
#include "platform/scene/type_builder.h"

namespace tb {
namespace detail {
void enlist_camera(Camera* c);
void delist_camera(Camera* c);
}  // namespace detail

namespace {
float aspect_of_screen() { return float(screen::width()) / float(screen::height()); }
}  // namespace

// Searches cameras in enable order, so with several tagged cameras the one enabled earliest wins.
Camera* Camera::main() {
  for (Camera* c : render_registry::cameras())
    if (c->object().tag() == "MainCamera") return c;
  return nullptr;
}

// Inverts the camera's pose without a general matrix inverse: the conjugate of a unit quaternion
// is its inverse, and translate multiplies on the right, so a point is moved by -position first
// and rotated second. An unrotated camera at (0, 0, -10) sees the world origin at (0, 0, 10).
Mat4 Camera::view() const {
  const Transform& t = transform();
  const Mat4 rotation = glm::mat4_cast(glm::conjugate(t.rotation()));
  return glm::translate(rotation, -t.position());
}

Mat4 Camera::projection(float aspect) const {
  // The limits keep the matrix finite: near stays above zero and far stays beyond near, so near
  // 0.3 with far 0.1 gives a far of 0.3003.
  const float near = std::max(1e-4f, near_clip);
  const float far = std::max(near * 1.001f, far_clip);
  return glm::perspectiveLH_NO(glm::radians(std::clamp(fov, 1.0f, 179.0f)), std::max(1e-4f, aspect), near, far);
}

Mat4 Camera::view_projection() const { return projection(aspect_of_screen()) * view(); }

Camera::ScreenMapping Camera::screen_mapping() const {
  return {view_projection(), transform().position(), transform().forward(), Vec2(float(screen::width()), float(screen::height()))};
}

Vec3 Camera::ScreenMapping::operator()(Vec3 world) const {
  const Vec4 clip = view_projection * Vec4(world, 1.0f);
  // Points in the camera's own plane have w near zero, and the floor avoids dividing by it. Behind
  // the camera w is negative and x and y come out mirrored, so callers need the sign of the
  // returned z to tell.
  const float w = std::abs(clip.w) < 1e-6f ? 1e-6f : clip.w;
  const Vec2 ndc(clip.x / w, clip.y / w);
  const float distance = glm::dot(world - eye, forward);
  return {(ndc.x * 0.5f + 0.5f) * size.x, (ndc.y * 0.5f + 0.5f) * size.y, distance};
}

Vec3 Camera::world_to_screen(Vec3 world) const { return screen_mapping()(world); }

Vec3 Camera::screen_to_world(Vec3 s) const {
  // Must use the same clamp as projection, or the two mappings stop being inverses. At fov 60 and
  // s.z 10 the view's half height is 0.577 * 10 = 5.77 units. With s.z 0 every pixel gives the
  // camera's position.
  const float half_h = std::tan(glm::radians(std::clamp(fov, 1.0f, 179.0f)) * 0.5f);
  const float half_w = half_h * aspect_of_screen();
  const Vec2 ndc(s.x / float(screen::width()) * 2.0f - 1.0f, s.y / float(screen::height()) * 2.0f - 1.0f);
  const Vec3 local(ndc.x * half_w * s.z, ndc.y * half_h * s.z, s.z);
  return transform().position() + transform().rotation() * local;
}

void Camera::on_enable() { detail::enlist_camera(this); }
void Camera::on_disable() { detail::delist_camera(this); }

TB_COMPONENT(Camera) {
  t.field("fov", &Camera::fov);
  t.field("near", &Camera::near_clip);
  t.field("far", &Camera::far_clip);
  t.field("depth", &Camera::depth);
  t.field("clear", &Camera::clear);
  t.field("background", &Camera::background);
  t.field("culling_mask", &Camera::culling_mask);
}

TB_COMPONENT(BlurEffect) {
  t.field("radius", &BlurEffect::radius);
  t.field("iterations", &BlurEffect::iterations);
}

TB_COMPONENT(DepthOfFieldEffect) {
  t.field("focus_distance", &DepthOfFieldEffect::focus_distance);
  t.field("focus_range", &DepthOfFieldEffect::focus_range);
  t.field("max_blur", &DepthOfFieldEffect::max_blur);
}

}  // namespace tb
