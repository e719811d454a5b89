// tb_levelgen [levels-dir] [content-dir]: builds resources/FinalizedLevels/LevelN.json from each
// levels-dir/LevelN.txt (see tools/gen/levels.cpp for the description format).
#include <cstdio>

#include "gen/gen.h"

int main(int argc, char** argv) {
  const std::string levels = argc > 1 ? argv[1] : TB_SOURCE_DIR "/tools/levels";
  const std::string root = argc > 2 ? argv[2] : TB_SOURCE_DIR "/content";
  tbgen::Output out;
  std::string error;
  if (!tbgen::build_levels(levels, out, error) || !tbgen::write_output(out, root, error)) {
    std::fprintf(stderr, "tb_levelgen: %s\n", error.c_str());
    return 1;
  }
  std::printf("tb_levelgen: %zu levels under %s\n", out.files.size(), root.c_str());
  return 0;
}
