// tb_charactergen [content-dir]: writes the opponent and bystander templates, their materials and
// the animator controllers (see tools/chargen/chargen.h).
#include <cstdio>

#include "chargen/chargen.h"

int main(int argc, char** argv) {
  const std::string root = argc > 1 ? argv[1] : TB_SOURCE_DIR "/content";
  tbgen::Output out;
  tbgen::build_character_content(out);
  std::string error;
  if (!tbgen::write_output(out, root, error)) {
    std::fprintf(stderr, "tb_charactergen: %s\n", error.c_str());
    return 1;
  }
  std::printf("tb_charactergen: %zu files under %s\n", out.files.size(), root.c_str());
  return 0;
}
