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
  // Whole-pixel reads need no filtering: texelFetch is much cheaper than texture on a renderer
  // that draws on the CPU, and every pixel pays for these five.
  ivec2 at = ivec2(gl_FragCoord.xy);
  ivec2 lo_at = max(at - 1, ivec2(0));  // the border repeats its edge, as a clamped texture would
  ivec2 hi_at = min(at + 1, textureSize(u_source, 0) - 1);
  vec3 m = texelFetch(u_source, at, 0).rgb;
  float nw = luma(texelFetch(u_source, ivec2(lo_at.x, hi_at.y), 0).rgb);
  float ne = luma(texelFetch(u_source, hi_at, 0).rgb);
  float sw = luma(texelFetch(u_source, lo_at, 0).rgb);
  float se = luma(texelFetch(u_source, ivec2(hi_at.x, lo_at.y), 0).rgb);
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
