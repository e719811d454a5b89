// Particles as camera-facing quads; output is premultiplied so sparks can add light.
#ifdef VERTEX_SHADER
layout(location = 0) in vec3 a_center;
layout(location = 1) in vec3 a_params;  // size, rotation in degrees, shape (0 soft, 1 flake, 2 glow)
layout(location = 2) in vec4 a_color;
uniform mat4 u_view_proj;
uniform vec3 u_cam_right;
uniform vec3 u_cam_up;
out vec2 v_corner;
out vec4 v_color;
flat out float v_shape;
out vec3 v_world;
void main() {
  int i = gl_VertexID % 6;
  vec2 c = vec2(i == 1 || i == 2 || i == 4 ? 1.0 : -1.0, i == 2 || i == 4 || i == 5 ? 1.0 : -1.0);
  float a = radians(a_params.y);
  vec2 extent = a_params.z > 0.5 && a_params.z < 1.5 ? vec2(0.5, 1.0) : vec2(1.0);  // flakes are strips
  vec2 r = vec2(c.x * extent.x * cos(a) - c.y * extent.y * sin(a), c.x * extent.x * sin(a) + c.y * extent.y * cos(a));
  vec3 world = a_center + (u_cam_right * r.x + u_cam_up * r.y) * a_params.x * 0.5;
  v_corner = c;
  v_color = a_color;
  v_shape = a_params.z;
  v_world = world;
  gl_Position = u_view_proj * vec4(world, 1.0);
}
#endif

#ifdef FRAGMENT_SHADER
in vec2 v_corner;
in vec4 v_color;
flat in float v_shape;
in vec3 v_world;
uniform vec3 u_camera_pos;
uniform vec4 u_fog;  // the factor is clamp(x + y d) * 2^-(z d + w d d) at distance d
uniform vec3 u_fog_color;
layout(location = 0) out vec4 o_color;
void main() {
  float r = length(v_corner);
  float alpha = v_color.a;
  if (v_shape < 0.5) alpha *= smoothstep(1.0, 0.2, r);
  else if (v_shape > 1.5) alpha *= smoothstep(1.0, 0.0, r);
  if (alpha <= 0.003) discard;
  vec3 rgb = v_color.rgb;
  float d = length(u_camera_pos - v_world);
  rgb = mix(u_fog_color, rgb, clamp(u_fog.x + u_fog.y * d, 0.0, 1.0) * exp2(-(u_fog.z + u_fog.w * d) * d));
  float additive = v_shape > 1.5 ? 1.0 : 0.0;
  o_color = vec4(rgb * alpha, alpha * (1.0 - additive));
}
#endif
