// Copies the 3D view onto the frame, softening stair-stepped edges: where the pixel and its four
// diagonal neighbours differ in brightness, it is blended along the edge they trace. Stands in
// for multisampling where that costs too much (a renderer that draws on the CPU).
#ifdef VERTEX_SHADER
FULL_SCREEN_TRIANGLE
#endif

#ifdef FRAGMENT_SHADER
uniform sampler2D u_source;
layout(location = 0) out vec4 o_color;

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

// Two filtered reads at +o and -o texels (|o| <= 1 on each axis), worked out from the 3x3 block:
// a renderer that draws on the CPU runs every branch for every pixel, and whole-texel reads with
// a few multiplies cost far less than filtered ones.
vec3 pair(vec2 o, vec3 c, vec3 ew, vec3 ns, vec3 diag_up, vec3 diag_down) {
  vec2 a = abs(o);
  vec3 d = o.x * o.y >= 0.0 ? diag_up : diag_down;
  return 2.0 * (1.0 - a.x) * (1.0 - a.y) * c + a.x * (1.0 - a.y) * ew + a.y * (1.0 - a.x) * ns + a.x * a.y * d;
}

void main() {
  ivec2 at = ivec2(gl_FragCoord.xy);
  ivec2 lo_at = max(at - 1, ivec2(0));  // the border repeats its edge, as a clamped texture would
  ivec2 hi_at = min(at + 1, textureSize(u_source, 0) - 1);
  vec3 m = texelFetch(u_source, at, 0).rgb;
  vec3 nw = texelFetch(u_source, ivec2(lo_at.x, hi_at.y), 0).rgb;
  vec3 ne = texelFetch(u_source, hi_at, 0).rgb;
  vec3 sw = texelFetch(u_source, lo_at, 0).rgb;
  vec3 se = texelFetch(u_source, ivec2(hi_at.x, lo_at.y), 0).rgb;
  float lnw = luma(nw), lne = luma(ne), lsw = luma(sw), lse = luma(se);
  float lm = luma(m);
  float lo = min(lm, min(min(lnw, lne), min(lsw, lse)));
  float hi = max(lm, max(max(lnw, lne), max(lsw, lse)));
  // Across the steepest change, so the taps run along the edge.
  vec2 dir = vec2((lsw + lse) - (lnw + lne), (lnw + lsw) - (lne + lse));
  float reduce = max((lnw + lne + lsw + lse) * 0.03125, 1.0 / 128.0);
  dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-2.0), vec2(2.0));  // short: texture detail stays sharp
  vec3 ew = texelFetch(u_source, ivec2(hi_at.x, at.y), 0).rgb + texelFetch(u_source, ivec2(lo_at.x, at.y), 0).rgb;
  vec3 ns = texelFetch(u_source, ivec2(at.x, hi_at.y), 0).rgb + texelFetch(u_source, ivec2(at.x, lo_at.y), 0).rgb;
  vec3 up = ne + sw, down = nw + se;
  vec3 near = 0.5 * pair(dir / 6.0, m, ew, ns, up, down);
  vec3 far = 0.5 * near + 0.25 * pair(dir * 0.5, m, ew, ns, up, down);
  float lf = luma(far);
  vec3 edge = lf < lo || lf > hi ? near : far;
  o_color = vec4(hi - lo < max(0.1, hi * 0.2) ? m : edge, 1.0);  // flat or faint: the pixel as it is
}
#endif
