// Shader files and the prologue that makes one source serve desktop and phone dialects.
#include <fstream>
#include <sstream>

#include "platform/render/render.h"

namespace tb::shaders {

std::string directory() { return std::string(TB_SOURCE_DIR) + "/content/shaders"; }

const std::vector<std::string>& program_names() {
  static const std::vector<std::string> names = {"lit", "flat", "shadow", "sky", "copy", "blur", "dof", "particle", "ui"};
  return names;
}

bool read(const std::string& name, std::string& text) {
  std::ifstream in(directory() + "/" + name + ".glsl");
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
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
