// Flat-shaded lit surfaces: one warm directional light with soft shadows, a few point lights,
// a three-colour ambient, distance fog. Instanced: one model matrix per instance.
// What is the same over a flat face (its facing, ambient, sun, shadow bias) is worked out once
// per vertex and not interpolated: a renderer that draws on the CPU pays for every pixel's
// arithmetic, and runs both sides of every branch.
#ifdef VERTEX_SHADER
INSTANCED_POSITION
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_view_proj;
uniform mat4 u_light_view_proj;
uniform vec3 u_camera_pos;
uniform vec3 u_light_dir;    // towards the light
uniform vec3 u_light_color;  // colour times intensity
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_equator;
uniform vec3 u_ambient_ground;
out vec3 v_world;
out vec2 v_uv;
out vec4 v_shadow_pos;
flat out vec3 v_normal;
flat out vec3 v_ambient;
flat out vec3 v_sun;
flat out float v_bias;
invariant gl_Position;  // equal to the depth pass's
void main() {
  mat4 model = INSTANCE_MODEL;
  vec4 world = model * vec4(a_position, 1.0);
  v_world = world.xyz;
  // For a rotation times a scale the inverse transpose is the rotation over the scale: cheaper
  // than inverting per vertex.
  mat3 m = mat3(model);
  vec3 scale2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  vec3 n = normalize(m * (a_normal / max(scale2, vec3(1e-8))));
  // Both faces of open shapes light as the visible one. The normal is the face's, so the side
  // the eye is on is the same at every point of it.
  if (dot(n, u_camera_pos - world.xyz) < 0.0) n = -n;
  v_normal = n;
  v_ambient = n.y >= 0.0 ? mix(u_ambient_equator, u_ambient_sky, n.y) : mix(u_ambient_equator, u_ambient_ground, -n.y);
  float ndl = max(dot(n, u_light_dir), 0.0);
  v_sun = u_light_color * ndl;
  v_bias = 0.0008 + 0.0025 * (1.0 - ndl);
  v_uv = a_uv;
  v_shadow_pos = u_light_view_proj * world;
  gl_Position = u_view_proj * world;
}
#endif

#ifdef FRAGMENT_SHADER
in vec3 v_world;
in vec2 v_uv;
in vec4 v_shadow_pos;
flat in vec3 v_normal;
flat in vec3 v_ambient;
flat in vec3 v_sun;
flat in float v_bias;
uniform vec4 u_color;
uniform sampler2D u_main_tex;
uniform sampler2DShadow u_shadow_map;
uniform float u_lit;              // 0 draws the albedo as it is
uniform float u_shadow_strength;  // 0 when nothing casts
uniform vec2 u_shadow_reach;      // how far the soft edge spreads, in shadow-map uv
uniform vec3 u_camera_pos;
uniform vec4 u_fog;               // the factor is clamp(x + y d) * 2^-(z d + w d d) at distance d
uniform vec3 u_fog_color;
#ifdef POINT_LIGHTS
uniform int u_point_count;
uniform vec4 u_point_pos[4];      // xyz and range
uniform vec3 u_point_color[4];
#endif
layout(location = 0) out vec4 o_color;

// Each tap is already a filtered 2x2 comparison; four on a rotated square soften the edge.
const vec2 kTaps[4] = vec2[4](vec2(-0.35, -0.85), vec2(0.85, -0.35), vec2(0.35, 0.85), vec2(-0.85, 0.35));

float light_visible() {
  vec3 p = v_shadow_pos.xyz / v_shadow_pos.w * 0.5 + 0.5;
  float lit = 0.0;
  for (int i = 0; i < 4; ++i) lit += texture(u_shadow_map, vec3(p.xy + kTaps[i] * u_shadow_reach, p.z - v_bias));
  bool outside = p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0;
  return outside ? 1.0 : mix(1.0, lit * 0.25, u_shadow_strength);
}

void main() {
#ifdef UNTEXTURED
  vec4 albedo = u_color;
#else
  vec4 albedo = u_color * texture(u_main_tex, v_uv);
#endif
  vec3 light = v_ambient + v_sun * light_visible();
#ifdef POINT_LIGHTS
  for (int i = 0; i < u_point_count; ++i) {
    vec3 d = u_point_pos[i].xyz - v_world;
    float fall = clamp(1.0 - length(d) / u_point_pos[i].w, 0.0, 1.0);
    light += u_point_color[i] * max(dot(v_normal, normalize(d)), 0.0) * fall * fall;
  }
#endif
  vec3 rgb = u_lit > 0.5 ? albedo.rgb * light : albedo.rgb;
  float d = length(u_camera_pos - v_world);
  float fog = clamp(u_fog.x + u_fog.y * d, 0.0, 1.0) * exp2(-(u_fog.z + u_fog.w * d) * d);
  o_color = vec4(mix(u_fog_color, rgb, fog), albedo.a);
}
#endif
