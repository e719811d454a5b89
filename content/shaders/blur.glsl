// One direction of a separable Gaussian blur.
#ifdef VERTEX_SHADER
FULL_SCREEN_TRIANGLE
#endif

#ifdef FRAGMENT_SHADER
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_step;  // one tap apart, in uv
layout(location = 0) out vec4 o_color;
const float kWeights[5] = float[5](0.2270, 0.1945, 0.1216, 0.0541, 0.0162);
void main() {
  vec3 sum = texture(u_source, v_uv).rgb * kWeights[0];
  for (int i = 1; i < 5; ++i) {
    sum += texture(u_source, v_uv + u_step * float(i)).rgb * kWeights[i];
    sum += texture(u_source, v_uv - u_step * float(i)).rgb * kWeights[i];
  }
  o_color = vec4(sum, 1.0);
}
#endif
