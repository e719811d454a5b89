// Shader files and the prologue that makes one source serve desktop and phone dialects.
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/scene/asset_registry.h"

namespace tb::shaders {
namespace {

// The vertex stage of every full-screen pass: one triangle over the screen from gl_VertexID,
// with v_uv running 0 to 1 across it.
constexpr const char* kFullScreenTriangle =
    "#define FULL_SCREEN_TRIANGLE out vec2 v_uv; void main() {"
    " vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)); v_uv = p;"
    " gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0); }\n";

// The vertex inputs of every instanced surface: a position, and the instance's model matrix in
// four columns (INSTANCE_MODEL puts them together).
constexpr const char* kInstancedPosition =
    "#define INSTANCED_POSITION layout(location = 0) in vec3 a_position;"
    " layout(location = 3) in vec4 a_model0; layout(location = 4) in vec4 a_model1;"
    " layout(location = 5) in vec4 a_model2; layout(location = 6) in vec4 a_model3;\n"
    "#define INSTANCE_MODEL mat4(a_model0, a_model1, a_model2, a_model3)\n";

}  // namespace

const std::vector<std::string>& program_names() {
  static const std::vector<std::string> names = {"lit", "depth", "flat", "shadow", "sky", "copy", "smooth", "blur", "dof", "particle", "ui"};
  return names;
}

bool read(const std::string& name, std::string& text) {
  std::string error;
  auto bytes = assets::read_file("shaders/" + name + ".glsl", error);
  if (!bytes) {
    log_error("shader " + name + ": " + error);
    return false;
  }
  text = std::move(*bytes);
  return true;
}

std::string stage_source(const std::string& text, Dialect dialect, Stage stage) {
  std::string out = dialect == Dialect::glsl_330_core
                        ? "#version 330 core\n"
                        : "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
  out += stage == Stage::vertex ? "#define VERTEX_SHADER 1\n" + std::string(kFullScreenTriangle) + kInstancedPosition
                                : "#define FRAGMENT_SHADER 1\n";
  out += "#line 1\n";
  return out + text;
}

}  // namespace tb::shaders
