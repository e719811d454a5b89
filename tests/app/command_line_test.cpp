/*
 * Runs the built game binary as a separate process and judges it only by its exit status, its
 * merged output and the files it leaves. A fixture gives each test a scratch directory, which
 * serves as the data directory or holds the content trees, state files and recordings the test
 * makes. Status 2 stands for a refused command line, 1 for a run or validation that failed, and 0
 * for success. The recording tests work in two steps, first a run that writes the file and then
 * one that replays it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../helpers/process.h"

namespace {

using Result = tb::testing::ProcessResult;

// Runs the built game with arguments; stdout and stderr together.
Result run(const std::string& args) { return tb::testing::run_command(std::string(TB_THROWBACK_BIN) + " " + args); }

// Owns one scratch directory per test. Tests that start the game more than once in it share its
// stored preferences between runs, which some rely on and others avoid by making subdirectories.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test binaries running at the same time apart, and the test name keeps
    // tests within one binary apart.
    dir = std::filesystem::temp_directory_path() /
          ("tb_cli_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A crashed earlier run with the same process id could have left files here, and a leftover
    // store would change the defaults the tests expect.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string data() const { return "--data-dir " + dir.string(); }
  std::filesystem::path dir;
};

TEST_F(CommandLineTest, OptionsAndExitCodes) {
  struct Case {
    std::string args;
    // Both status and text are checked, because several refusals share status 2 and only the
    // message tells which rule refused the arguments.
    int status;
    std::string needle;
  } cases[] = {
      {"--version", 0, "throwback "},
      {"--bogus", 2, "usage: throwback"},
      {"--frames", 2, "--frames needs"},
      {"--frames ten", 2, "whole number"},
      {"--press Play", 2, "NAME@FRAME"},
      {"--levels 4294967296", 2, "--levels needs a whole number from 0 to 2147483647"},  // not 0 levels
      {"--seed 4294967296", 2, "--seed needs a whole number from 0 to 4294967295"},      // not seed 0
      {"--headless --frames 10", 0, "headless: frames=10"},
      {"--validate", 0, "content ok:"},
      {"--headless --autoplay --levels 1 --frames 30", 0,
       "autoplay: played=0 won=0 failed=0 cash=0 frames=30 sim_seconds=0.50 wall_seconds="},
  };
  for (const Case& c : cases) {
    // The data directory comes last, so the bare "--frames" case is followed by another option
    // rather than by the end of the line. The two cases with 4294967296 are 2 to the 32nd, which
    // cut to 32 bits would be 0.
    const Result r = run(c.args + " " + data());
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.needle), std::string::npos) << c.args << "\n" << r.out;
  }
}

TEST_F(CommandLineTest, PrintPrefsOnAnEmptyAndOnAGarbledStore) {
  const std::string defaults =
      "level=0\nbossLevel=0\njustLoaded=1\ngiftIndex=0\nopponentLives=3\ncash=0\nweaponDamage=50\n"
      "bonus=5\ncurrentCashRequiredIndexForDamageUpgrade=1\ncurrentCashRequiredIndexForBonusUpgrade=1\n"
      "sensitivity=200\nlevelStatus=0\nlevelsIteration=0\n";
  Result r = run("--print-prefs " + data());
  EXPECT_EQ(r.status, 0);
  // Equality, not a search: an empty store must print the defaults and nothing else, so a stray
  // warning fails here.
  EXPECT_EQ(r.out, defaults);
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // game starts.
  std::ofstream(dir / "prefs.json") << "\x01\x02{garbage";
  r = run("--print-prefs " + data());
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("warning"), std::string::npos);
  // The output now also holds the warning, so the defaults are searched for as one unbroken block.
  EXPECT_NE(r.out.find(defaults), std::string::npos);
  // The damaged store must survive under a new name. Only the prefix is compared, since what
  // follows it varies.
  bool kept_aside = false;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    kept_aside |= e.path().filename().string().rfind("prefs.json.corrupt.", 0) == 0;
  EXPECT_TRUE(kept_aside);
}

TEST_F(CommandLineTest, SetPrefWritesThroughAndStateOutReportsIt) {
  const std::string state = (dir / "state.json").string();
  Result r = run("--set-pref cash=120 --set-pref sensitivity=12.5 --headless --frames 2 --state-out " + state + " " + data());
  ASSERT_EQ(r.status, 0) << r.out;
  std::ifstream in(state);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"cash\": 120"), std::string::npos) << text;
  EXPECT_NE(text.find("\"sensitivity\": 12.5"), std::string::npos) << text;
  EXPECT_NE(text.find("\"frames\": 2"), std::string::npos) << text;
  // An unknown key is refused as a usage error, not stored.
  r = run("--set-pref nosuchkey=1 " + data());
  EXPECT_EQ(r.status, 2);
}

TEST_F(CommandLineTest, AFailedWriteOrReadIsAnErrorAndExitOne) {
  const std::string d = data();
  // On Linux /dev/full opens normally but fails every write with "no space left", so the first two
  // cases catch errors that show only on writing or flushing. The third tries to read a directory
  // as a recording.
  const char* cases[] = {
      "--headless --frames 5 --record /dev/full",
      "--headless --frames 5 --state-out /dev/full",
      "--headless --replay /tmp",
  };
  for (const char* args : cases) {
    const Result r = run(std::string(args) + " " + d);
    EXPECT_EQ(r.status, 1) << args << "\n" << r.out;
    EXPECT_NE(r.out.find("[error]"), std::string::npos) << args << "\n" << r.out;
  }
}

TEST_F(CommandLineTest, ValidateReadsThePhysicsLayerTableToo) {
  const std::filesystem::path root = dir / "content";
  std::filesystem::create_directories(root / "scenes");
  std::filesystem::create_directories(root / "physics");
  // The scene index is valid and empty, so the scenes give no reason to fail and the cut-off layer
  // table is what gets reported.
  std::ofstream(root / "scenes/index.json") << R"({"scenes": []})";
  std::ofstream(root / "physics/layers.json") << R"({"names": {"0": "Default", )";  // cut short
  const Result r = run("--validate --content " + root.string());
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("physics/layers.json: /: is not a JSON object"), std::string::npos) << r.out;
}

// A copy of the real shaders passes; each other case replaces or removes one program of the copy.
TEST_F(CommandLineTest, ValidateCompilesEveryShaderTheRendererBuilds) {
  const std::filesystem::path real = std::filesystem::path(TB_SOURCE_DIR) / "content/shaders";
  const std::string vertex = "#ifdef VERTEX_SHADER\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n";
  enum Edit { keep, replace, remove };
  struct Case {
    const char* name;
    Edit edit;
    std::string text;
    std::string needle;
  } cases[] = {
      {"lit", keep, "", "content ok: 12 files, 0 objects"},
      {"sky", remove, "", "shaders/sky.glsl: /: missing: the renderer builds this program"},
      {"flat", replace, vertex + "#ifdef FRAGMENT_SHADER\nout vec4 o;\nvoid main() {\n  o = u_colour;\n}\n#endif\n",
       "shaders/flat.glsl: /: line 7: 'u_colour' : undeclared identifier (fragment, GLSL 3.30 core and GLSL ES 3.00)"},
      // An int where a float belongs passes on the desktop and fails on phones.
      {"ui", replace,
       "#ifdef VERTEX_SHADER\nvoid main() {\n  float x = 1;\n  gl_Position = vec4(x);\n}\n#endif\n"
       "#ifdef FRAGMENT_SHADER\nout vec4 o;\nvoid main() { o = vec4(1.0); }\n#endif\n",
       "shaders/ui.glsl: /: line 3: '=' :  cannot convert from ' const int' to ' temp highp float' (vertex, GLSL ES 3.00)"},
      {"copy", replace, vertex + "#ifdef FRAGMENT_SHADER\nout vec4 o;\nvec4 shade();\nvoid main() { o = shade(); }\n#endif\n",
       "shaders/copy.glsl: /: Linking fragment stage: No function definition (body) found: shade( (link, GLSL 3.30 core"},
  };
  for (const Case& c : cases) {
    // The case name is both the directory and the shader to edit: "sky" works on
    // sky/shaders/sky.glsl. It must therefore name a real shader, or a removal would remove
    // nothing.
    const std::filesystem::path root = dir / c.name;
    std::filesystem::create_directories(root / "scenes");
    std::ofstream(root / "scenes/index.json") << R"({"scenes": []})";
    std::filesystem::copy(real, root / "shaders");
    const std::filesystem::path file = root / "shaders" / (std::string(c.name) + ".glsl");
    if (c.edit == replace) std::ofstream(file) << c.text;
    if (c.edit == remove) std::filesystem::remove(file);
    const Result r = run("--validate --content " + root.string());
    // This comes before the status check, since without the compiler a broken shader would not
    // give the expected failure. The skip leaves the whole test, not just this case.
    if (r.out.find("shaders not checked") != std::string::npos) GTEST_SKIP() << "built without glslang";
    EXPECT_EQ(r.status, c.edit == keep ? 0 : 1) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find(c.needle), std::string::npos) << c.name << "\n" << r.out;
  }
}

TEST_F(CommandLineTest, AReplayReportsTheTimeItPlayed) {
  const std::string rec = (dir / "run.jsonl").string();
  ASSERT_EQ(run("--headless --frames 30 --record " + rec + " " + data()).status, 0);
  const Result r = run("--headless --replay " + rec + " " + data());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("headless: frames=30 "), std::string::npos) << r.out;
  // 30 frames at 60 a second make 0.5 seconds. The search matches a prefix, so trailing digits do
  // not matter.
  EXPECT_NE(r.out.find(" sim_seconds=0.5"), std::string::npos) << r.out;
}

// A recording carries its seed and stored values: the bot's two levels, replayed into a fresh
// store with no other option, end in the same state.
TEST_F(CommandLineTest, ARecordedBotSessionReplaysAloneToTheSameState) {
  const std::string rec = (dir / "bot.jsonl").string();
  const std::filesystem::path played = dir / "played", replayed = dir / "replayed";
  ASSERT_EQ(run("--headless --autoplay --levels 2 --seed 7 --set-pref cash=40 --record " + rec + " --data-dir " +
                played.string() + " --state-out " + (dir / "a.json").string()).status, 0);
  // Seed, starting cash and bot options are left out on purpose, and the data directory is a new
  // one, so whatever the replay needs must come from the recording.
  const Result r = run("--headless --replay " + rec + " --data-dir " + replayed.string() + " --state-out " +
                       (dir / "b.json").string());
  ASSERT_EQ(r.status, 0) << r.out;
  auto text = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string a = text(dir / "a.json");
  // Shows that the first run really won its levels. Without it, two missing state files would both
  // read as empty text and compare equal.
  EXPECT_NE(a.find("\"level\": 2"), std::string::npos) << a;
  EXPECT_EQ(text(dir / "b.json"), a);
}

TEST_F(CommandLineTest, ARecordingFromAnotherBuildOrWithABadHeaderIsRefused) {
  const std::string rec = (dir / "run.jsonl").string();
  ASSERT_EQ(run("--headless --frames 5 --record " + rec + " " + data()).status, 0);
  std::ifstream in(rec);
  std::string header, body, line;
  std::getline(in, header);
  while (std::getline(in, line)) body += line + "\n";
  const std::string version = "\"version\":\"" TB_VERSION "\"";
  // The edits below search the header for exact text. If it were absent, find would return npos
  // and replace would throw, so the version text is asserted first.
  ASSERT_NE(header.find(version), std::string::npos) << header;
  // Swaps one piece of the good header and keeps the recorded frames, so each case has a single
  // defect.
  auto with = [&](const std::string& find, const std::string& put) {
    std::string h = header;
    h.replace(h.find(find), find.size(), put);
    return h + "\n" + body;
  };
  const struct {
    const char* what;
    std::string text;
    const char* needle;
  } cases[] = {
      {"no header", body, "no header line"},
      {"another build", with(version, "\"version\":\"0.0.1\""), "recorded by throwback 0.0.1"},
      {"another format", with("\"recording\":2", "\"recording\":9"), "recording format 9"},
      {"a bad seed", with("\"seed\":1", "\"seed\":-1"), "seed is not a number"},
      {"a bad stored value", with("\"cash=0\"", "\"cash=lots\""), "cannot be restored"},
  };
  for (const auto& c : cases) {
    std::ofstream(rec) << c.text;
    const Result r = run("--headless --replay " + rec + " " + data());
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(rec + ":1: "), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(c.needle), std::string::npos) << c.what << "\n" << r.out;
  }
}

}  // namespace
