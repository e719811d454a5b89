// The installed game: `cmake --install` to a fresh prefix, then the copy runs from another folder
// with nothing of the source tree to fall back on.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../helpers/process.h"

namespace {

namespace fs = std::filesystem;
using tb::testing::run_command;

// One shell word, whatever it holds.
std::string sh_quote(const fs::path& path) {
  const std::string s = path.string();
  std::string out = "'";
  // A single quote cannot be escaped inside single quotes, so each one closes the word, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A file that cannot be opened gives an empty string, so the searches in its text fail rather than
// the read itself.
std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The install is made once for the suite and shared by its tests through the static members.
class InstalledGame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp writes the folder's final name over the X's, so it needs a writable string that
    // outlives the call.
    std::string tmpl = (fs::temp_directory_path() / "tb_install_XXXXXX").string();
    base_ = mkdtemp(tmpl.data());
    fs::create_directories(base_ / "elsewhere");
    fs::create_directories(base_ / "empty");
    // The result is only kept here; SetUp asserts it, so a failed install fails each test with the
    // command's output and its body does not run.
    install_ = run_command(std::string(TB_CMAKE_COMMAND) + " --install " + sh_quote(TB_BUILD_DIR) + " --prefix " +
                           sh_quote(prefix()));
    // A private mount namespace lays an empty folder over the source tree for the run alone.
    hidden_ = run_command("unshare --mount --map-root-user true").status == 0;
  }
  static void TearDownTestSuite() { fs::remove_all(base_); }

  static fs::path prefix() { return base_ / "prefix"; }
  // Runs a program from another folder, without $THROWBACK_CONTENT and, where the system allows,
  // with the source tree out of reach.
  static tb::testing::ProcessResult run_elsewhere(const fs::path& program, const std::string& args) {
    // `args` goes to the shell as it stands, so a caller quotes any path in it. The && keeps the
    // program from starting if the folder change fails.
    const std::string command = "cd " + sh_quote(base_ / "elsewhere") + " && env -u THROWBACK_CONTENT " +
                                sh_quote(program) + " " + args + " --data-dir " + sh_quote(base_ / "data");
    if (!hidden_) return run_command(command);
    // sh -c takes its script as one word, so the whole script is quoted again, including paths
    // already quoted. A failed mount stops the run, so the program never starts with the source
    // tree still visible.
    return run_command("unshare --mount --map-root-user sh -c " +
                       sh_quote("mount --bind " + sh_quote(base_ / "empty") + " " + sh_quote(TB_SOURCE_DIR) + " && " + command));
  }
  void SetUp() override {
    ASSERT_EQ(install_.status, 0) << install_.out;
    if (!hidden_) std::printf("note: unshare is not available here, so the source tree stays in reach\n");
  }

  // GoogleTest builds a new fixture object for each test, so what the suite shares has to be
  // static.
  static inline fs::path base_;
  static inline tb::testing::ProcessResult install_;
  static inline bool hidden_ = false;
};

TEST_F(InstalledGame, HoldsTheProgramContentMenuEntryIconAndLicences) {
  for (const char* file : {"bin/throwback", "share/throwback/content/scenes/index.json",
                           "share/throwback/content/shaders/lit.glsl", "share/throwback/content/fonts/DejaVuSans-Bold.ttf",
                           "share/icons/hicolor/256x256/apps/throwback.png", "share/doc/throwback/LICENSE",
                           "share/doc/throwback/NOTICE"})
    EXPECT_TRUE(fs::is_regular_file(prefix() / file)) << file;
  const std::string entry = read(prefix() / "share/applications/throwback.desktop");
  // The newlines at both ends make this match a whole line: the full installed path, with no
  // arguments after it.
  EXPECT_NE(entry.find("\nExec=" + (prefix() / "bin/throwback").string() + "\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=" + (prefix() / "share/icons/hicolor/256x256/apps/throwback.png").string() + "\n"),
            std::string::npos)
      << entry;
}

TEST_F(InstalledGame, PlaysALevelFromAnotherFolder) {
  const auto r = run_elsewhere(prefix() / "bin/throwback", "--headless --autoplay --levels 1");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("level 1: won"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("[error]"), std::string::npos) << r.out;
  const auto v = run_elsewhere(prefix() / "bin/throwback", "--validate");
  EXPECT_EQ(v.status, 0) << v.out;
  EXPECT_NE(v.out.find("content ok:"), std::string::npos) << v.out;
}

// Shaders, textures and the font are read only when drawing; any that is missing is an error line.
TEST_F(InstalledGame, DrawsWithItsOwnShadersTexturesAndFont) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display; ./test runs the suite under xvfb-run";
  // The picture goes under base_ by its full path, because the program runs from another folder;
  // the suite's teardown removes it.
  const fs::path shot = base_ / "shot.png";
  const auto r = run_elsewhere(prefix() / "bin/throwback", "--frames 30 --screenshot " + sh_quote(shot));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("[error]"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::is_regular_file(shot));
}

TEST_F(InstalledGame, AProgramWithNoContentBesideItSaysWhereItLooked) {
  if (!hidden_) GTEST_SKIP() << "the source tree cannot be hidden here, and the copy would find it";
  const fs::path lone = base_ / "lone" / "throwback";
  fs::create_directories(lone.parent_path());
  // Only the executable is copied, so the installed share folder is not beside it. copy_file does
  // not create folders, hence the step before.
  fs::copy_file(prefix() / "bin/throwback", lone);
  const auto r = run_elsewhere(lone, "--headless --frames 1");
  EXPECT_EQ(r.status, 1) << r.out;
  // The text searched for stops before any closing bracket, so the message may go on to list other
  // places after this one.
  EXPECT_NE(r.out.find("no content found (looked in " + (lone.parent_path() / "content").string()), std::string::npos)
      << r.out;
}

}  // namespace
