// The fuzzer's corpus (seeds from content/, the test fixtures and saved inputs) through the same
// entry the fuzzer calls, so every input it ever found stays fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "content_types.h"
#include "platform/content/content.h"
#include "platform/input/recording.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"

TEST(ContentFuzzCorpus, EveryInputLoadsOrIsRefusedCleanly) {
  namespace fs = std::filesystem;
  const std::string previous = tb::content::root();
  tb::engine().reset();
  tb::content::set_root(std::string(TB_FIXTURES_DIR) + "/content");
  tb::log_set_quiet(true);
  int inputs = 0;
  for (const std::string& dir : {std::string(TB_SOURCE_DIR) + "/content", std::string(TB_SOURCE_DIR) + "/fuzzers/corpus",
                                std::string(TB_FIXTURES_DIR) + "/content", std::string(TB_FIXTURES_DIR) + "/content_bad"}) {
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      const std::string bytes = ss.str();
      SCOPED_TRACE(entry.path().string());
      EXPECT_NO_THROW(tb::content::fuzz_one_input(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
      ++inputs;
    }
  }
  tb::log_set_quiet(false);
  tb::content::set_root(previous);
  EXPECT_GT(inputs, 10);
}

// The recordings' fuzz corpus through the recording reader: each is taken or refused, never thrown.
TEST(ReplayFuzzCorpus, EveryRecordingIsReadOrRefusedCleanly) {
  namespace fs = std::filesystem;
  tb::log_set_quiet(true);
  int inputs = 0, read = 0;
  for (const auto& entry : fs::directory_iterator(std::string(TB_SOURCE_DIR) + "/fuzzers/corpus_replay")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    SCOPED_TRACE(entry.path().string());
    bool ok = false;
    EXPECT_NO_THROW(ok = tb::input::start_replay_text(ss.str(), entry.path().string()));
    read += ok;
    ++inputs;
  }
  tb::engine().reset();  // ends the replay
  tb::log_set_quiet(false);
  EXPECT_GE(inputs, 3);
  EXPECT_GE(read, 2) << "the well-formed seeds are taken";
}
