// The desktop host's comforts: the pause while away or on Esc, the pause card, the first window's
// size and the frame rate cap. Window events are pushed into SDL's queue as the system would.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <thread>

#include "host_fixture.h"
#include "platform/desktop/desktop.h"
#include "platform/render/screen.h"
#include "platform/scene/engine.h"

namespace tb {
namespace {

void push_window(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  SDL_PushEvent(&e);
}
void push_key(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}
// A left button press or release at a point in window points (top left, y down).
void push_mouse(bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

class DesktopPause : public testing::HostFixture<270, 480> {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    if (!IsSkipped() && host_->pause_card()) {  // left open by an earlier test of this process
      push_key(SDLK_ESCAPE);
      pump();
    }
  }
  std::vector<PointerEvent> pump(bool expect_running = true) {
    std::vector<PointerEvent> out;
    EXPECT_EQ(host_->pump_events(out), expect_running);
    return out;
  }
  // Window points of a point given in reference units from the screen's middle.
  static SDL_Point on_card(Vec2 ref) {
    const float s = screen::reference_scale();
    return {int(float(screen::width()) * 0.5f + ref.x * s), int(float(screen::height()) * 0.5f - ref.y * s)};
  }
};

TEST_F(DesktopPause, AwayHoldsGameTimeStillAndComesBackWithoutCatchingUp) {
  const struct {
    const char* what;
    Uint8 away, back;
  } cases[] = {
      {"focus", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
      {"hidden", SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
      {"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pump();
    host_->advance();
    const double time = engine().clock().time;
    const long long frame = engine().clock().frame;
    push_window(c.away);
    pump();
    EXPECT_TRUE(host_->paused());
    EXPECT_FALSE(host_->pause_card());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(host_->advance(), 0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(engine().clock().time, time);
    EXPECT_EQ(engine().clock().frame, frame);
    push_window(c.back);
    pump();
    EXPECT_FALSE(host_->paused());
    const float dt = host_->advance();
    EXPECT_GT(dt, 0.0f);
    EXPECT_LT(dt, 0.05f);  // not the time spent away
    EXPECT_NEAR(engine().clock().time, time + dt, 1e-6);
  }
}

TEST_F(DesktopPause, EscOpensTheCardWhoseButtonsAndKeysResumeOrQuit) {
  const Vec2 resume(0, 40), quit(0, -150), panel(-330, 320);  // reference units from the middle
  std::vector<unsigned char> rgba;
  int w = 0, h = 0;
  auto pixel = [&](Vec2 ref) {
    host_->render_frame();
    EXPECT_TRUE(host_->read_pixels(rgba, w, h));
    const SDL_Point p = on_card(ref);
    return int(rgba[(std::size_t(h - 1 - p.y) * w + p.x) * 4 + 1]);
  };
  const int bare = pixel(panel);
  push_key(SDLK_ESCAPE);
  pump();
  EXPECT_TRUE(host_->paused());
  EXPECT_TRUE(host_->pause_card());
  EXPECT_EQ(host_->advance(1.0f / 60), 0.0f);
  EXPECT_GT(pixel(panel), 220);  // the card's light panel
  EXPECT_LT(bare, 200);
  push_key(SDLK_ESCAPE);
  pump();
  EXPECT_FALSE(host_->paused());
  EXPECT_EQ(pixel(panel), bare);

  struct Step {
    const char* what;
    std::function<void()> act;
    bool running, paused;
  } steps[] = {
      {"Resume clicked", [&] { const auto p = on_card(resume); push_mouse(true, p.x, p.y); push_mouse(false, p.x, p.y); }, true, false},
      {"a press on Resume let go on Quit", [&] { const auto a = on_card(resume), b = on_card(quit); push_mouse(true, a.x, a.y); push_mouse(false, b.x, b.y); }, true, true},
      {"Enter", [] { push_key(SDLK_RETURN); }, true, false},
      {"Q", [] { push_key(SDLK_q); }, false, true},
      {"Quit clicked", [&] { const auto p = on_card(quit); push_mouse(true, p.x, p.y); push_mouse(false, p.x, p.y); }, false, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (!host_->pause_card()) {
      push_key(SDLK_ESCAPE);
      pump();
    }
    host_->render_frame();  // the card's buttons are where they were drawn
    s.act();
    const auto out = pump(s.running);
    EXPECT_TRUE(out.empty());  // the game sees none of the card's clicks
    EXPECT_EQ(host_->paused(), s.paused);
  }
}

TEST_F(DesktopPause, AReleaseDuringThePauseReachesTheGameOnResuming) {
  push_mouse(true, 100, 300);
  auto out = pump();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].phase, PointerEvent::down);
  push_window(SDL_WINDOWEVENT_FOCUS_LOST);
  push_mouse(false, 120, 310);
  EXPECT_TRUE(pump().empty());
  push_window(SDL_WINDOWEVENT_FOCUS_GAINED);
  out = pump();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].phase, PointerEvent::up);
  EXPECT_EQ(out[0].finger, 0);
}

TEST_F(DesktopPause, PresentHoldsTheFrameRateWithoutVsync) {
  host_->present();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 6; ++i) host_->present();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(seconds, 5.5 / 60);  // the fixture's window: no vsync, the default cap of 60
}

TEST(DesktopWindow, TheFirstWindowFitsTheDisplay) {
  const struct {
    WindowSize usable, fitted;
  } cases[] = {
      {{1920, 1040}, {540, 960}},  // room to spare: as asked
      {{1280, 1024}, {540, 960}},  // just fits with its frame
      {{1366, 728}, {373, 664}},   // a small laptop: shorter, same shape
      {{400, 2000}, {384, 682}},   // narrow: the width decides
      {{0, 0}, {540, 960}},        // nothing known of the display
  };
  for (const auto& c : cases)
    EXPECT_EQ(fit_window({540, 960}, c.usable), c.fitted) << c.usable.width << "x" << c.usable.height;
}

TEST(DesktopWindow, RenderersThatDrawOnTheCpuAreTold) {
  const struct {
    const char* name;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)", true},
      {"Software Rasterizer", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 580 (radeonsi, polaris10, LLVM 15.0.6)", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(software_renderer(c.name), c.software) << c.name;
}

}  // namespace
}  // namespace tb
