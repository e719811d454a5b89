// Copies the 3D view onto the frame, softening stair-stepped edges: where the pixel and its four
// diagonal neighbours differ in brightness, it is blended along the edge they trace. Stands in
// for multisampling where that costs too much (a renderer that draws on the CPU).
#ifdef VERTEX_SHADER
FULL_SCREEN_TRIANGLE
#endif

#ifdef FRAGMENT_SHADER
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_texel;  // one pixel, in uv
layout(location = 0) out vec4 o_color;

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
  vec3 m = texture(u_source, v_uv).rgb;
  float nw = luma(texture(u_source, v_uv + vec2(-1.0, 1.0) * u_texel).rgb);
  float ne = luma(texture(u_source, v_uv + vec2(1.0, 1.0) * u_texel).rgb);
  float sw = luma(texture(u_source, v_uv + vec2(-1.0, -1.0) * u_texel).rgb);
  float se = luma(texture(u_source, v_uv + vec2(1.0, -1.0) * u_texel).rgb);
  float lm = luma(m);
  float lo = min(lm, min(min(nw, ne), min(sw, se)));
  float hi = max(lm, max(max(nw, ne), max(sw, se)));
  if (hi - lo < max(0.1, hi * 0.2)) {  // flat or faint: most pixels stop here
    o_color = vec4(m, 1.0);
    return;
  }
  // Across the steepest change, so the taps run along the edge.
  vec2 dir = vec2((sw + se) - (nw + ne), (nw + sw) - (ne + se));
  float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
  dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-2.0), vec2(2.0)) * u_texel;  // short: texture detail stays sharp
  vec3 near = 0.5 * (texture(u_source, v_uv - dir / 6.0).rgb + texture(u_source, v_uv + dir / 6.0).rgb);
  vec3 far = 0.5 * near + 0.25 * (texture(u_source, v_uv - dir * 0.5).rgb + texture(u_source, v_uv + dir * 0.5).rgb);
  float lf = luma(far);
  o_color = vec4(lf < lo || lf > hi ? near : far, 1.0);
}
#endif
