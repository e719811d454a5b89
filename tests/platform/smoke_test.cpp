/*
 * Passes once the scene header compiles and the test program runs.
 */
#include <gtest/gtest.h>
#include "platform/scene/scene.h"
TEST(Smoke, Builds) { EXPECT_TRUE(true); }
