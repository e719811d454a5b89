// tb_scenegen [content-dir]: writes the boot and play scenes with their materials, templates and
// pictures. Run it after changing tools/gen; the committed content must equal its output.
#include <cstdio>

#include "gen/gen.h"

int main(int argc, char** argv) {
  const std::string root = argc > 1 ? argv[1] : TB_SOURCE_DIR "/content";
  tbgen::Output out;
  tbgen::build_scene_content(out);
  std::string error;
  if (!tbgen::write_output(out, root, error)) {
    std::fprintf(stderr, "tb_scenegen: %s\n", error.c_str());
    return 1;
  }
  std::printf("tb_scenegen: %zu files under %s\n", out.files.size(), root.c_str());
  return 0;
}
