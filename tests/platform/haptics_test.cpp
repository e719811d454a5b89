/*
 * Checks which backend receives haptic impacts and how many the default one remembers, resetting
 * the engine to start with an empty record.
 */
#include <gtest/gtest.h>

#include "platform/haptics/haptics.h"
#include "platform/scene/scene.h"

using namespace tb;

TEST(Haptics, DefaultBackendRecordsInOrderAndAnInstalledOneTakesOver) {
  engine().reset();
  haptics::heavy();
  haptics::light();
  haptics::medium();
  EXPECT_EQ(haptics::recorded(),
            (std::vector<haptics::Impact>{haptics::Impact::heavy, haptics::Impact::light, haptics::Impact::medium}));

  haptics::RecordingBackend device;
  haptics::set_backend(&device);
  haptics::heavy();
  // Null brings the default backend back, and its record still has three entries because the
  // fourth impact went to the device.
  haptics::set_backend(nullptr);
  EXPECT_EQ(device.impacts, std::vector<haptics::Impact>{haptics::Impact::heavy});
  EXPECT_EQ(haptics::recorded().size(), 3u);

  engine().reset();
  EXPECT_TRUE(haptics::recorded().empty());
}

TEST(Haptics, TheRecordKeepsTheLatestImpactsAndStaysBounded) {
  engine().reset();
  const std::size_t kept = haptics::RecordingBackend::kKept;
  // Three times the kept number forces old entries out, while the newest has to survive.
  for (std::size_t i = 0; i < 3 * kept; ++i) haptics::light();
  haptics::heavy();
  EXPECT_GE(haptics::recorded().size(), kept);
  EXPECT_LT(haptics::recorded().size(), 2 * kept);
  EXPECT_EQ(haptics::recorded().back(), haptics::Impact::heavy);
  engine().reset();
}
