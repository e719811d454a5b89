// tb_scenegen [levels-dir] [content-dir]: writes the boot and play scenes with their materials,
// templates and pictures; the play scene is authored for as many levels as levels-dir describes.
// Run it after changing tools/gen or adding a level; the committed content must equal its output.
#include <cstdio>

#include "gen/gen.h"

int main(int argc, char** argv) {
  const std::string levels = argc > 1 ? argv[1] : TB_SOURCE_DIR "/tools/levels";
  const std::string root = argc > 2 ? argv[2] : TB_SOURCE_DIR "/content";
  std::string error;
  const int total = tbgen::count_levels(levels, error);
  tbgen::Output out;
  if (total > 0) tbgen::build_scene_content(out, total);
  if (total == 0 || !tbgen::write_output(out, root, error)) {
    std::fprintf(stderr, "tb_scenegen: %s\n", error.c_str());
    return 1;
  }
  std::printf("tb_scenegen: %zu files under %s\n", out.files.size(), root.c_str());
  return 0;
}
