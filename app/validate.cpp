#include "validate.h"

#include <filesystem>

#include "platform/content/content.h"
#include "platform/physics/physics.h"

namespace tb::app {

int validate_content(const std::string& dir) {
  int files = 0, objects = 0;
  std::vector<content::Problem> problems = content::validate(dir, &files, &objects);
  // The layer table is read by the physics, not the content loader; a table cut short would
  // otherwise only show as a log line when the game starts.
  const std::string layers = "physics/layers.json";
  if (std::error_code ec; std::filesystem::exists(dir + "/" + layers, ec)) {
    ++files;
    std::string error;
    if (!physics::load_layers(dir + "/" + layers, &error)) {
      const std::string prefix = dir + "/" + layers + ": ";
      if (error.rfind(prefix, 0) == 0) error.erase(0, prefix.size());
      problems.push_back({layers, "", error});
    }
  }
  return content::report_validation(problems, files, objects);
}

}  // namespace tb::app
