// Where the content root is found, and that every kind of file the game reads comes from it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/content/content.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

fs::path temp_dir(const char* name) {
  std::string tmpl = (fs::temp_directory_path() / (std::string(name) + "_XXXXXX")).string();
  return mkdtemp(tmpl.data());
}

void touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "{}";
}

TEST(ContentRoot, FoundInOrderOfPrecedence) {
  const fs::path t = temp_dir("tb_roots");
  touch(t / "portable/content/scenes/index.json");
  touch(t / "installed/share/throwback/content/scenes/index.json");
  touch(t / "source/content/scenes/index.json");
  fs::create_directories(t / "decoy/content/scenes");  // a folder named content, holding none
  const std::string source = (t / "source/content").string();
  auto program = [&](const char* dir, const char* bin) { return (t / dir / bin / "throwback").string(); };
  struct Case {
    const char* what;
    content::RootSearch search;
    std::string root;
  } cases[] = {
      {"the option wins, even over a good variable", {"/given", (t / "portable/content").string(), program("installed", "bin"), source}, "/given"},
      {"the variable comes next", {"", "/from/env", program("installed", "bin"), source}, "/from/env"},
      {"content/ beside the program", {"", "", program("portable", ""), source}, (t / "portable/content").string()},
      {"the installed data folder", {"", "", program("installed", "bin"), source}, (t / "installed/share/throwback/content").string()},
      {"a folder without scenes/index.json is passed over", {"", "", program("decoy", ""), source}, source},
      {"the source tree last", {"", "", program("nowhere", "bin"), source}, source},
      {"nothing at all", {"", "", program("nowhere", "bin"), ""}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> tried;
    EXPECT_EQ(content::find_root(c.search, &tried), c.root) << c.what;
  }
  std::vector<std::string> tried;
  content::find_root({"", "", program("nowhere", "bin"), source + "-gone"}, &tried);
  EXPECT_EQ(tried, (std::vector<std::string>{(t / "nowhere/bin/content").string(),
                                             (t / "nowhere/share/throwback/content").string(), source + "-gone"}));
  fs::remove_all(t);
}

// Each kind of file, read from a root that holds it and from one that lacks it. The source tree
// holds them all, so a lookup that strays from the root finds what the second root lacks.
class ContentRootFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    sink_ = log_add_sink([this](LogLevel level, std::string_view text) {
      if (level >= LogLevel::warning) logged.emplace_back(text);
    });
    log_set_quiet(true);
    ui::set_font_files("", "");
  }
  void TearDown() override {
    log_set_quiet(false);
    log_remove_sink(sink_);
    content::set_root(TB_SOURCE_DIR "/content");
    fs::remove_all(dir_);
  }
  // A root holding a copy of these files of the real content.
  void make_root(const std::vector<std::string>& files) {
    dir_ = temp_dir("tb_root");
    for (const std::string& f : files) {
      fs::create_directories((dir_ / f).parent_path());
      fs::copy_file(fs::path(TB_SOURCE_DIR) / "content" / f, dir_ / f);
    }
    content::set_root(dir_.string());
  }
  std::vector<std::string> logged;
  fs::path dir_;
  int sink_ = 0;
};

TEST_F(ContentRootFiles, EveryKindComesFromTheRootAndAMissingOneIsNamed) {
  struct Case {
    const char* what;
    std::string file;
    std::function<bool(std::string& error)> read;  // true when the real file was read
    LogLevel missing;                              // what a missing one is logged as
  } cases[] = {
      {"shader", "shaders/lit.glsl", [](std::string&) { std::string text; return shaders::read("lit", text); },
       LogLevel::error},
      {"texture", "textures/hammer_green.png", [](std::string&) { return !load_texture("hammer_green")->placeholder; },
       LogLevel::error},
      {"animation clip", "animators/clips/dance.json",
       [](std::string& error) {
         const auto doc = nlohmann::json::parse(R"({"layers": [{"name": "Base", "states": [{"name": "D", "clip": "dance"}]}]})");
         return AnimatorController::parse(doc, error) != nullptr;
       },
       LogLevel::error},
      {"font", "fonts/DejaVuSans-Bold.ttf", [](std::string&) { return ui::font_available(true); }, LogLevel::error},
      // The game plays on with a silent placeholder; the validator names the sound as a problem.
      {"sound", "sounds/hit.wav",
       [](std::string&) {
         auto clip = std::static_pointer_cast<AudioClip>(resources::load_asset("sound", "hit"));
         return clip && clip->name == "hit";  // not the silent placeholder
       },
       LogLevel::warning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    make_root({c.file});
    EXPECT_TRUE(c.read(error)) << error;
    EXPECT_TRUE(logged.empty()) << logged.front();
    fs::remove_all(dir_);

    std::vector<std::pair<LogLevel, std::string>> lines;
    const int levels = log_add_sink([&](LogLevel level, std::string_view text) { lines.emplace_back(level, text); });
    make_root({});
    EXPECT_FALSE(c.read(error));
    log_remove_sink(levels);
    if (!error.empty()) lines.emplace_back(LogLevel::error, error);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().first, c.missing) << lines.front().second;
    EXPECT_NE(lines.front().second.find(c.file), std::string::npos) << lines.front().second;
    EXPECT_NE(lines.front().second.find(dir_.string()), std::string::npos) << lines.front().second;
    logged.clear();
    fs::remove_all(dir_);
  }
}

}  // namespace
}  // namespace tb
