// The fallback for a program that failed to build: every surface in its plain colour.
#ifdef VERTEX_SHADER
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 a_model0;
layout(location = 4) in vec4 a_model1;
layout(location = 5) in vec4 a_model2;
layout(location = 6) in vec4 a_model3;
uniform mat4 u_view_proj;
void main() {
  gl_Position = u_view_proj * mat4(a_model0, a_model1, a_model2, a_model3) * vec4(a_position, 1.0);
}
#endif

#ifdef FRAGMENT_SHADER
uniform vec4 u_color;
layout(location = 0) out vec4 o_color;
void main() { o_color = u_color; }
#endif
