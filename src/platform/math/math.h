#pragma once
// Maths of the world: Y up, Z forward, X right (left-handed); angles in degrees.
// Notes: Euler (x, y, z) applies roll z, then pitch x, then yaw y: q = yaw(y) * pitch(x) * roll(z).
//        Positive pitch looks down, positive yaw turns right. Angles read back lie in [0, 360).
//        Normalising a zero vector gives zero, never NaN. Lerp and slerp factors clamp to 0..1.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tb {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4;  // r, g, b, a in 0..1

namespace math {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kRight{1, 0, 0};
inline const Quat kIdentity{1, 0, 0, 0};

Quat euler(Vec3 degrees);                                   // rotation from Euler angles
Vec3 euler_angles(Quat q);                                  // Euler angles in [0, 360)
Quat angle_axis(float degrees, Vec3 axis);                  // rotation about an axis
Quat look_rotation(Vec3 forward, Vec3 up = kUp);            // identity for a zero forward
Vec3 normalized(Vec3 v);                                    // zero stays zero
Vec2 normalized(Vec2 v);                                    // zero stays zero
float magnitude(Vec3 v);                                    // length
float distance(Vec3 a, Vec3 b);                             // |a - b|
Vec3 move_towards(Vec3 from, Vec3 to, float max_step);      // never overshoots
float move_towards(float from, float to, float max_step);   // never overshoots
float clamp01(float t);                                     // clamp to 0..1
float lerp(float a, float b, float t);                      // t clamped to 0..1
Vec3 lerp(Vec3 a, Vec3 b, float t);                         // t clamped to 0..1
Color lerp(Color a, Color b, float t);                      // t clamped to 0..1
Quat slerp(Quat a, Quat b, float t);                        // t clamped to 0..1
float angle_between(Quat a, Quat b);                        // degrees, 0..180
float repeat(float t, float length);                        // t wrapped into [0, length)
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt,
                  float max_speed = 1e30f);                 // critically damped follow
Vec3 smooth_damp(Vec3 current, Vec3 target, Vec3& velocity, float smooth_time, float dt,
                 float max_speed = 1e30f);                  // per component
Mat4 trs(Vec3 position, Quat rotation, Vec3 scale);        // local-to-parent matrix

}  // namespace math
}  // namespace tb
