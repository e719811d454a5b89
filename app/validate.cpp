#include "validate.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#if TB_HAS_GLSLANG
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#endif

#include "platform/content/content.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace tb::app {

namespace {

namespace fs = std::filesystem;

void check_layers(const std::string& dir, std::vector<content::Problem>& problems, int& files) {
  // The layer table is read by the physics, not the content loader; a table cut short would
  // otherwise only show as a log line when the game starts.
  const std::string layers = "physics/layers.json";
  if (std::error_code ec; !fs::exists(dir + "/" + layers, ec)) return;
  ++files;
  std::string error;
  if (!physics::load_layers(dir + "/" + layers, &error)) {
    const std::string prefix = dir + "/" + layers + ": ";
    if (error.rfind(prefix, 0) == 0) error.erase(0, prefix.size());
    problems.push_back({layers, "", error});
  }
}

#if TB_HAS_GLSLANG
// The compiler's "ERROR: 0:LINE: text" lines as "line LINE: text"; the prologue ends in #line 1,
// so LINE is the file's. What glslang adds after giving up on a line is left out.
std::vector<std::string> errors_of(const char* log) {
  std::vector<std::string> out;
  std::istringstream in(log ? log : "");
  std::string last_line;
  bool in_error = false;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (in_error && !out.empty() && line.rfind("    ", 0) == 0) {  // the link's detail, on its own line
      out.back() += " " + line.substr(line.find_first_not_of(' '));
      continue;
    }
    in_error = line.rfind("ERROR: ", 0) == 0;
    if (!in_error) continue;
    line.erase(0, 7);
    std::string at;
    if (const std::size_t end = line.find(':', 2); line.rfind("0:", 0) == 0 && end != std::string::npos) {
      at = line.substr(2, end - 2);
      line = "line " + at + ":" + line.substr(end + 1);
    }
    if (line.find("compilation errors") != std::string::npos || line.find("compilation terminated") != std::string::npos ||
        (line.find("missing #endif") != std::string::npos && !out.empty() && at == last_line))
      continue;
    out.push_back(line);
    last_line = at;
  }
  if (out.empty()) out.push_back(log && *log ? log : "does not compile");
  return out;
}

// Each program as the renderer builds it: both stages, in the desktop and the phone dialect, and
// the link of the two. An error both dialects share is one line.
void check_shaders(const std::string& dir, std::vector<content::Problem>& problems, int& files) {
  if (std::error_code ec; !fs::is_directory(dir + "/shaders", ec)) return;
  struct Dialect {
    shaders::Dialect dialect;
    const char* name;
  } const dialects[] = {{shaders::Dialect::glsl_330_core, "GLSL 3.30 core"},
                        {shaders::Dialect::glsl_es_300, "GLSL ES 3.00"}};
  struct Stage {
    shaders::Stage stage;
    EShLanguage language;
    const char* name;
  } const stages[] = {{shaders::Stage::vertex, EShLangVertex, "vertex"},
                      {shaders::Stage::fragment, EShLangFragment, "fragment"}};
  glslang::InitializeProcess();
  for (const std::string& name : shaders::program_names()) {
    const std::string file = "shaders/" + name + ".glsl";
    ++files;
    std::ifstream in(dir + "/" + file, std::ios::binary);
    if (!in) {
      problems.push_back({file, "", "missing: the renderer builds this program"});
      continue;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // (error, where) in order of first report, with the dialects that report it.
    std::vector<std::pair<std::string, std::vector<std::string>>> found;
    auto add = [&](const std::vector<std::string>& errors, const std::string& where, const char* dialect) {
      for (const std::string& e : errors) {
        const std::string key = e + " (" + where;
        auto it = std::find_if(found.begin(), found.end(), [&](const auto& f) { return f.first == key; });
        if (it == found.end()) found.push_back({key, {dialect}});
        else it->second.push_back(dialect);
      }
    };
    for (const Dialect& d : dialects) {
      std::vector<std::unique_ptr<glslang::TShader>> built;  // outlives the program that links them
      glslang::TProgram program;
      for (const Stage& s : stages) {
        const std::string source = shaders::stage_source(text.str(), d.dialect, s.stage);
        const char* strings[] = {source.c_str()};
        auto shader = std::make_unique<glslang::TShader>(s.language);
        shader->setStrings(strings, 1);
        if (!shader->parse(GetDefaultResources(), 100, false, EShMsgDefault)) {
          add(errors_of(shader->getInfoLog()), s.name, d.name);
          continue;
        }
        program.addShader(shader.get());
        built.push_back(std::move(shader));
      }
      if (built.size() == std::size(stages) && !program.link(EShMsgDefault))
        add(errors_of(program.getInfoLog()), "link", d.name);
    }
    for (const auto& [key, names] : found) {
      std::string message = key;
      for (std::size_t i = 0; i < names.size(); ++i) message += (i ? " and " : ", ") + names[i];
      problems.push_back({file, "", message + ")"});
    }
  }
  glslang::FinalizeProcess();
}
#else
void check_shaders(const std::string&, std::vector<content::Problem>&, int&) {
  log_warning("shaders not checked: built without glslang");
}
#endif

}  // namespace

int validate_content(const std::string& dir) {
  int files = 0, objects = 0;
  std::vector<content::Problem> problems = content::validate(dir, &files, &objects);
  check_layers(dir, problems, files);
  check_shaders(dir, problems, files);
  return content::report_validation(problems, files, objects);
}

}  // namespace tb::app
