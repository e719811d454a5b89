// The 2D draw list: window-pixel triangles, textured and tinted, alpha blended.
#ifdef VERTEX_SHADER
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT_SHADER
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_image;
layout(location = 0) out vec4 o_color;
void main() { o_color = texture(u_image, v_uv) * v_color; }
#endif
