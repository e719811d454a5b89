// Shader files and the prologue that makes one source serve desktop and phone dialects.
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/scene/asset_registry.h"

namespace tb::shaders {

const std::vector<std::string>& program_names() {
  static const std::vector<std::string> names = {"lit", "flat", "shadow", "sky", "copy", "smooth", "blur", "dof", "particle", "ui"};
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
  out += stage == Stage::vertex ? "#define VERTEX_SHADER 1\n" : "#define FRAGMENT_SHADER 1\n";
  out += "#line 1\n";
  return out + text;
}

}  // namespace tb::shaders
