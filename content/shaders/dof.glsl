// Depth of field: mixes the sharp and the blurred image by distance from the focus.
#ifdef VERTEX_SHADER
FULL_SCREEN_TRIANGLE
#endif

#ifdef FRAGMENT_SHADER
in vec2 v_uv;
uniform sampler2D u_sharp;
uniform sampler2D u_blurred;
uniform sampler2D u_depth;
uniform vec2 u_clip;   // near, far
uniform vec2 u_focus;  // distance, sharp range
layout(location = 0) out vec4 o_color;
void main() {
  float z = texture(u_depth, v_uv).r * 2.0 - 1.0;
  float n = u_clip.x;
  float f = u_clip.y;
  float d = 2.0 * n * f / (f + n - z * (f - n));
  float blur = clamp((abs(d - u_focus.x) - u_focus.y * 0.5) / max(u_focus.y, 0.001), 0.0, 1.0);
  o_color = vec4(mix(texture(u_sharp, v_uv).rgb, texture(u_blurred, v_uv).rgb, blur), 1.0);
}
#endif
