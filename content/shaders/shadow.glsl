// Depth from the shadow-casting light.
#ifdef VERTEX_SHADER
INSTANCED_POSITION
uniform mat4 u_light_view_proj;
void main() {
  gl_Position = u_light_view_proj * INSTANCE_MODEL * vec4(a_position, 1.0);
}
#endif

#ifdef FRAGMENT_SHADER
void main() {}
#endif
