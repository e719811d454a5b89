// The difficulty sweep as a user runs it: the built program, its lines and its chart.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "../helpers/process.h"

namespace {

namespace fs = std::filesystem;

class SweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("tb_sweep_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  tb::testing::ProcessResult run(const std::string& args) const {
    return tb::testing::run_command(std::string(TB_THROWBACK_BIN) + " " + args);
  }
  fs::path dir;
};

TEST_F(SweepTest, RefusesWhatItCannotUseBeforeItPlays) {
  struct Case {
    std::string args;
    int status;
    std::string needle;
  } cases[] = {
      {"--seeds 2", 2, "--seeds, --jobs and --sweep-out go with --sweep"},
      {"--headless --jobs 2", 2, "go with --sweep"},
      {"--sweep --seeds 0", 2, "--seeds needs a whole number from 1 to 100000"},
      {"--sweep --jobs 0", 2, "--jobs needs a whole number from 1 to 1024"},
      // An unwritable chart is found out at the start, not after every run.
      {"--sweep --levels 1 --seeds 1 --sweep-out " + (dir / "no/such/folder/chart.png").string(), 1, "cannot write the chart"},
  };
  for (const Case& c : cases) {
    const auto r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.needle), std::string::npos) << c.args << "\n" << r.out;
    EXPECT_EQ(r.out.find("level 1:"), std::string::npos) << c.args << "\n" << r.out;
  }
}

// Levels 1 to 5 and the boss after the fifth, two seeds each: the boss starts from its own
// stored values (the runs check they led to the boss), the player reaching it has shopped, and
// the store named by --data-dir is left alone.
TEST_F(SweepTest, PlaysEachLevelAndTheBossFromItsOwnStartAndChartsThem) {
  const fs::path chart = dir / "chart.png", store = dir / "store";
  const auto r = run("--headless --sweep --seeds 2 --jobs 2 --levels 6 --seed 3 --data-dir " + store.string() +
                     " --sweep-out " + chart.string());
  ASSERT_EQ(r.status, 0) << r.out;
  const std::regex row(R"((level|boss) (\d+): won (\d)/2, median [0-9.]+ s, worst [0-9.]+ s, throws [0-9.]+, )"
                       R"(health [01]\.\d\d, from cash (\d+) damage (\d+) bonus (\d+)(, failed seeds( \d)+)?)");
  std::vector<std::smatch> rows;
  const std::string& out = r.out;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), row); it != std::sregex_iterator(); ++it) rows.push_back(*it);
  ASSERT_EQ(rows.size(), 6u) << out;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(rows[std::size_t(i)][1], "level") << out;
    EXPECT_EQ(rows[std::size_t(i)][2], std::to_string(i + 1)) << out;
  }
  EXPECT_EQ(rows[5][1], "boss");
  EXPECT_EQ(rows[5][2], "5");
  EXPECT_EQ(rows[0][4], "0");   // a fresh start: no cash,
  EXPECT_EQ(rows[0][5], "50");  // the first hammer
  EXPECT_EQ(rows[0][6], "5");   // and the first bonus
  // Five won levels buy something before the boss.
  EXPECT_GT(std::stoi(rows[5][5]) + std::stoi(rows[5][6]), 55) << out;
  EXPECT_NE(out.find("sweep: levels=6 seeds=2 runs=12 won="), std::string::npos) << out;
  EXPECT_NE(out.find("errors=0"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(store)) << "the sweep wrote into --data-dir";

  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(chart.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(pixels, nullptr) << "the chart is not a PNG";
  EXPECT_GE(w, 6 * 32);
  EXPECT_GT(h, 400);
  // Something is drawn on the white page.
  long dark = 0;
  for (int i = 0; i < w * h * 3; ++i) dark += pixels[i] < 128;
  stbi_image_free(pixels);
  EXPECT_GT(dark, 1000);
}

}  // namespace
