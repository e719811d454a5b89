#include "platform/log/log.h"

#include <gtest/gtest.h>

#include <string>

#include "../helpers/recorder.h"

namespace tb {
namespace {

// Formatted lines arrive as log lines, whole, whatever their length (short ones are built on the
// stack, long ones are not cut there).
TEST(Log, FormattedLinesArriveWholeAtLogLevel) {
  log_set_quiet(true);
  testing::LogCapture capture;
  const std::string name = "Ogre_3";
  log_infof("%s struck on %s, health %f", name.c_str(), "HeadCollider", double(0.5f));
  const std::string long_name(600, 'x');
  log_infof("<%s>", long_name.c_str());
  log_set_quiet(false);
  ASSERT_EQ(capture.lines.size(), 2u);
  EXPECT_EQ(capture.lines[0], "log: Ogre_3 struck on HeadCollider, health " + std::to_string(0.5f));
  EXPECT_EQ(capture.lines[1], "log: <" + long_name + ">");
}

}  // namespace
}  // namespace tb
