// The fallback for a program that failed to build: every surface in its plain colour.
#ifdef VERTEX_SHADER
INSTANCED_POSITION
uniform mat4 u_view_proj;
void main() {
  gl_Position = u_view_proj * INSTANCE_MODEL * vec4(a_position, 1.0);
}
#endif

#ifdef FRAGMENT_SHADER
uniform vec4 u_color;
layout(location = 0) out vec4 o_color;
void main() { o_color = u_color; }
#endif
