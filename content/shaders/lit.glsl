// Flat-shaded lit surfaces: one warm directional light with soft shadows, a few point lights,
// a three-colour ambient, distance fog. Instanced: one model matrix per instance.
#ifdef VERTEX_SHADER
INSTANCED_POSITION
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_view_proj;
uniform mat4 u_light_view_proj;
out vec3 v_world;
flat out vec3 v_normal;
out vec2 v_uv;
out vec4 v_shadow_pos;
invariant gl_Position;  // equal to the depth pass's
void main() {
  mat4 model = INSTANCE_MODEL;
  vec4 world = model * vec4(a_position, 1.0);
  v_world = world.xyz;
  // For a rotation times a scale the inverse transpose is the rotation over the scale: cheaper
  // than inverting per vertex.
  mat3 m = mat3(model);
  vec3 scale2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  v_normal = normalize(m * (a_normal / max(scale2, vec3(1e-8))));
  v_uv = a_uv;
  v_shadow_pos = u_light_view_proj * world;
  gl_Position = u_view_proj * world;
}
#endif

#ifdef FRAGMENT_SHADER
in vec3 v_world;
flat in vec3 v_normal;
in vec2 v_uv;
in vec4 v_shadow_pos;
uniform vec4 u_color;
uniform sampler2D u_main_tex;
uniform sampler2DShadow u_shadow_map;
uniform float u_lit;              // 0 draws the albedo as it is
uniform vec3 u_light_dir;         // towards the light
uniform vec3 u_light_color;       // colour times intensity
uniform float u_shadow_strength;  // 0 when nothing casts
uniform vec2 u_shadow_reach;     // how far the soft edge spreads, in shadow-map uv
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_equator;
uniform vec3 u_ambient_ground;
uniform int u_point_count;
uniform vec4 u_point_pos[4];      // xyz and range
uniform vec3 u_point_color[4];
uniform vec3 u_camera_pos;
uniform vec4 u_fog;               // mode (-1 off, 0 linear, 1 exp, 2 exp2), density, start, end
uniform vec3 u_fog_color;
layout(location = 0) out vec4 o_color;

// Each tap is already a filtered 2x2 comparison; four on a rotated square soften the edge.
const vec2 kTaps[4] = vec2[4](vec2(-0.35, -0.85), vec2(0.85, -0.35), vec2(0.35, 0.85), vec2(-0.85, 0.35));

float fog_factor(float d) {
  if (u_fog.x < -0.5) return 1.0;
  if (u_fog.x < 0.5) return clamp((u_fog.w - d) / max(u_fog.w - u_fog.z, 0.0001), 0.0, 1.0);
  float k = u_fog.y * d;
  if (u_fog.x < 1.5) return clamp(exp(-k), 0.0, 1.0);
  return clamp(exp(-k * k), 0.0, 1.0);
}

float light_visible(vec3 n) {
  if (u_shadow_strength <= 0.0) return 1.0;
  vec3 p = v_shadow_pos.xyz / v_shadow_pos.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float slope = 1.0 - clamp(dot(n, u_light_dir), 0.0, 1.0);
  float bias = 0.0008 + 0.0025 * slope;
  float lit = 0.0;
  for (int i = 0; i < 4; ++i) lit += texture(u_shadow_map, vec3(p.xy + kTaps[i] * u_shadow_reach, p.z - bias));
  return mix(1.0, lit * 0.25, u_shadow_strength);
}

void main() {
#ifdef UNTEXTURED
  vec4 albedo = u_color;
#else
  vec4 albedo = u_color * texture(u_main_tex, v_uv);
#endif
  vec3 to_eye = u_camera_pos - v_world;
  vec3 n = v_normal;
  if (dot(n, to_eye) < 0.0) n = -n;  // both faces of open shapes light as the visible one
  vec3 rgb = albedo.rgb;
  if (u_lit > 0.5) {
    vec3 ambient = n.y >= 0.0 ? mix(u_ambient_equator, u_ambient_sky, n.y) : mix(u_ambient_equator, u_ambient_ground, -n.y);
    float ndl = max(dot(n, u_light_dir), 0.0);
    vec3 light = ambient + u_light_color * ndl * (ndl > 0.0 ? light_visible(n) : 1.0);
    for (int i = 0; i < 4; ++i) {
      if (i >= u_point_count) break;
      vec3 d = u_point_pos[i].xyz - v_world;
      float fall = clamp(1.0 - length(d) / u_point_pos[i].w, 0.0, 1.0);
      light += u_point_color[i] * max(dot(n, normalize(d)), 0.0) * fall * fall;
    }
    rgb *= light;
  }
  rgb = mix(u_fog_color, rgb, fog_factor(length(to_eye)));
  o_color = vec4(rgb, albedo.a);
}
#endif
