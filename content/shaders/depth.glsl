// Depth alone, from the camera: the pass before the lit one, so each pixel is lit once. Its
// position is worked out as the lit stage does it, letter for letter, so the depths match.
#ifdef VERTEX_SHADER
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 a_model0;
layout(location = 4) in vec4 a_model1;
layout(location = 5) in vec4 a_model2;
layout(location = 6) in vec4 a_model3;
uniform mat4 u_view_proj;
invariant gl_Position;
void main() {
  mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
  vec4 world = model * vec4(a_position, 1.0);
  gl_Position = u_view_proj * world;
}
#endif

#ifdef FRAGMENT_SHADER
void main() {}
#endif
