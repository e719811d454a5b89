#pragma once
// One hidden window per test suite, shared by its tests; each test gets a fresh engine and scene.
// Skips with a message when no X display can be opened.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/desktop/desktop.h"
#include "platform/render/draw2d.h"
#include "platform/scene/scene.h"

namespace tb::testing {

template <int Width, int Height>
class HostFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DesktopOptions o;
    o.width = Width;
    o.height = Height;
    o.hidden = true;
    o.vsync = false;
    host_ = DesktopHost::open(o, error_).release();
  }
  static void TearDownTestSuite() {
    delete host_;
    host_ = nullptr;
  }
  void SetUp() override {
    if (!host_) GTEST_SKIP() << "no X display could be opened (" << error_ << "); run under xvfb-run";
    engine().reset();
    draw2d::current().clear();
    scene_ = &engine().open_empty_scene();
  }
  void TearDown() override {
    engine().reset();
    draw2d::current().clear();
  }

  static inline DesktopHost* host_ = nullptr;
  static inline std::string error_;
  Scene* scene_ = nullptr;
};

}  // namespace tb::testing
