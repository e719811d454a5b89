// Depth alone, from the camera: the pass before the lit one, so each pixel is lit once. Its
// position is worked out as the lit stage does it, letter for letter, so the depths match.
#ifdef VERTEX_SHADER
INSTANCED_POSITION
uniform mat4 u_view_proj;
invariant gl_Position;
void main() {
  mat4 model = INSTANCE_MODEL;
  vec4 world = model * vec4(a_position, 1.0);
  gl_Position = u_view_proj * world;
}
#endif

#ifdef FRAGMENT_SHADER
void main() {}
#endif
