// The sky behind everything: a vertical gradient with a soft sun glow, or a cube map (CUBE_MAP).
#ifdef VERTEX_SHADER
uniform mat4 u_inv_view_proj;
out vec3 v_dir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  // From the near to the far point of the pixel's ray. For a perspective or an orthographic
  // view this runs linearly across the screen, so it can be worked out per corner.
  vec4 a = u_inv_view_proj * vec4(p, -1.0, 1.0);
  vec4 b = u_inv_view_proj * vec4(p, 1.0, 1.0);
  v_dir = b.xyz / b.w - a.xyz / a.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
#endif

#ifdef FRAGMENT_SHADER
in vec3 v_dir;
layout(location = 0) out vec4 o_color;
#ifdef CUBE_MAP
uniform samplerCube u_cube;
void main() { o_color = vec4(texture(u_cube, normalize(v_dir)).rgb, 1.0); }
#else
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_bottom;
uniform float u_exponent;
uniform vec3 u_sun_dir;    // towards the sun
uniform vec3 u_sun_color;  // zero: no glow
void main() {
  vec3 dir = normalize(v_dir);
  // One side of the horizon or the other, by a select: every branch would be run for every pixel
  // on a renderer that draws on the CPU.
  vec3 rgb = mix(u_horizon, dir.y >= 0.0 ? u_top : u_bottom, pow(abs(dir.y), u_exponent));
  float sun = max(dot(dir, u_sun_dir), 0.0);
  rgb += u_sun_color * (pow(sun, 400.0) * 0.8 + pow(sun, 12.0) * 0.12);
  o_color = vec4(rgb, 1.0);
}
#endif
#endif
