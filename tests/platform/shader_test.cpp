// Every program must compile as desktop GLSL 3.30 and as GLSL ES 3.00, so the renderer can move
// to phones unchanged.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/render/render.h"

namespace tb {
namespace {

// Runs a shell command and returns its output with the error stream merged in, so compiler
// messages can be shown on failure. The status is -1 if the pipe can't be opened.
std::string run(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) {
    status = -1;
    return output;
  }
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // This is the wait status, not the bare exit code (on Linux an exit code of 1 reads as 256), so
  // callers compare it only with 0.
  status = pclose(pipe);
  return output;
}

TEST(Shaders, EveryProgramCompilesInBothDialects) {
  int status = 0;
  // If the tool is absent the shell itself reports a failure, which leads to a skip instead of a
  // failed test.
  run("glslangValidator --version", status);
  if (status != 0) GTEST_SKIP() << "glslangValidator (glslang-tools) is not installed";
  const std::string dir = ::testing::TempDir();
  for (const std::string& name : shaders::program_names()) {
    std::string text;
    ASSERT_TRUE(shaders::read(name, text)) << name;
    for (auto dialect : {shaders::Dialect::glsl_330_core, shaders::Dialect::glsl_es_300})
      for (auto stage : {shaders::Stage::vertex, shaders::Stage::fragment}) {
        // glslangValidator takes the stage from the file extension.
        const char* ext = stage == shaders::Stage::vertex ? "vert" : "frag";
        const std::string file = dir + "tb_shader_" + name + "." + ext;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the validator reads it.
        std::ofstream(file) << shaders::stage_source(text, dialect, stage);
        const std::string out = run("glslangValidator " + file, status);
        EXPECT_EQ(status, 0) << name << " (" << ext << ", "
                             << (dialect == shaders::Dialect::glsl_330_core ? "330 core" : "300 es") << "):\n" << out;
        std::remove(file.c_str());
      }
  }
}

TEST(Shaders, BrokenSourceIsCaught) {
  // The check above must be able to fail.
  int status = 0;
  run("glslangValidator --version", status);
  if (status != 0) GTEST_SKIP() << "glslangValidator (glslang-tools) is not installed";
  const std::string file = ::testing::TempDir() + "tb_shader_broken.frag";
  // gl_FragColor does not exist in GLSL ES 3.00, so this must be rejected.
  std::ofstream(file) << shaders::stage_source("void main() { gl_FragColor = vec4(1); }", shaders::Dialect::glsl_es_300,
                                               shaders::Stage::fragment);
  run("glslangValidator " + file, status);
  EXPECT_NE(status, 0);
  std::remove(file.c_str());
}

}  // namespace
}  // namespace tb
