// CPU time of one rendered frame: 300 mesh renderers, 50 quads in the draw list, 5 particle
// effects. The timed part is the engine frame and the renderer's work on this thread up to the
// last GL call; the GPU's own work (under Xvfb, Mesa's software rasteriser) is finished outside
// the timing and reported separately as wall time per whole frame. The baseline is the same
// frame with batching off (one draw per renderer).
#include <benchmark/benchmark.h>

#ifdef TB_HAS_DESKTOP
#include <epoxy/gl.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/desktop/desktop.h"
#include "platform/render/draw2d.h"
#include "platform/render/render.h"
#include "platform/render/screen.h"
#include "platform/scene/scene.h"

namespace tb {
namespace {

void build_scene() {
  engine().reset();
  Scene& scene = engine().open_empty_scene("Bench");
  std::shared_ptr<Material> materials[6];
  for (int i = 0; i < 6; ++i) {
    materials[i] = std::make_shared<Material>();
    // Each material gets its own colour, from (0.2, 0.7, 0.5) for the first to (0.85, 0.2, 0.5)
    // for the last.
    materials[i]->set_color(Color(0.2f + 0.13f * float(i), 0.7f - 0.1f * float(i), 0.5f, 1));
  }
  const Primitive shapes[] = {Primitive::cube, Primitive::sphere, Primitive::capsule, Primitive::cylinder};
  for (int i = 0; i < 300; ++i) {
    SceneObject& o = scene.create_object("Prop");
    // A grid of 15 columns and 20 rows: prop 47 is column 2, row 3, at x = -7.5 and z = 6.5.
    o.transform().set_position({float(i % 15) * 1.5f - 10.5f, 0.5f, float(i / 15) * 1.5f + 2.0f});
    o.transform().set_local_scale(Vec3(0.8f));
    auto& r = o.add_component<MeshRenderer>();
    // Shape and material repeat together every 12 props, so only 12 of the 24 possible pairs
    // occur, 25 renderers each. Changing either count changes how much there is to batch.
    r.shape = shapes[i % 4];
    r.set_material(materials[i % 6]);
  }
  SceneObject& sun = scene.create_object("Sun");
  sun.transform().set_euler_angles({50, -30, 0});
  sun.add_component<Light>().shadows = true;
  auto sky = std::make_shared<Material>("sky/gradient");
  render_settings().skybox = sky;
  render_settings().fog = true;
  for (int i = 0; i < 5; ++i) {
    SceneObject& o = scene.create_object("Fx");
    // The object stays inactive while its effect is configured, so it becomes active with the
    // preset and looping already in place.
    o.set_active(false);
    o.transform().set_position({float(i) * 2.0f - 4.0f, 1, 5});
    auto& fx = o.add_component<ParticleEffect>();
    // The loop index is cast to the kind, so the five effects use the values 0 to 4.
    ParticleEffect::apply_preset(fx, ParticleKind(i));
    fx.loop = true;
    o.set_active(true);
  }
  SceneObject& cam = scene.create_object("Camera");
  cam.set_tag("MainCamera");
  cam.transform().set_position({0, 6, -6});
  // The direction depends on where the camera stands, so the position is set first.
  cam.transform().look_at({0, 0, 12});
  cam.add_component<Camera>();
}

void fill_draw_list() {
  draw2d::DrawList& list = draw2d::current();
  list.clear();
  for (int i = 0; i < 50; ++i) {
    draw2d::Batch b;
    // Opposite corners of a 40 by 40 quad: number 23 runs from (150, 120) to (190, 160).
    const Vec2 a(float(i % 10) * 50.0f, float(i / 10) * 60.0f), c = a + Vec2(40, 40);
    const Vec2 p[4] = {a, {c.x, a.y}, c, {a.x, c.y}};
    // Two triangles sharing the diagonal from a to c, six vertices without an index buffer. Each
    // quad is a batch of its own, so the list holds 50.
    for (int k : {0, 1, 2, 0, 2, 3}) b.vertices.push_back({p[k], Vec2(0.5f), Color(1, 1, 1, 0.5f)});
    list.batches.push_back(std::move(b));
  }
}

// Kept between calls, since the benchmark library may run the function several times while it
// chooses an iteration count.
std::unique_ptr<DesktopHost> g_host[2];  // batched, unbatched
std::string g_error;

DesktopHost* host(bool batching) {
  auto& h = g_host[batching ? 0 : 1];
  // Opens a host on first use. Once an error is recorded no further attempt is made, and a host
  // that did not open comes back as null.
  if (!h && g_error.empty()) {
    DesktopOptions o;
    o.hidden = true;
    // Waiting for the display's refresh would hide the real frame time.
    o.vsync = false;
    o.batching = batching;
    h = DesktopHost::open(o, g_error);
  }
  return h.get();
}

double frame_seconds(DesktopHost& h, int frames) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    engine().frame(1.0f / 60.0f);
    h.render_frame();
    h.present();
    // Waits until the GL work is complete, so the average covers the whole frame and not just its
    // submission.
    glFinish();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

void BM_RenderFrame(benchmark::State& state) {
  DesktopHost* batched = host(true);
  // The second host is tried only if the first opened, which keeps the first error for the
  // message.
  DesktopHost* unbatched = batched ? host(false) : nullptr;
  if (!batched || !unbatched) {
    state.SkipWithError(("no display, skipped: " + g_error).c_str());
    return;
  }
  build_scene();
  fill_draw_list();
  // Five unmeasured frames let first-use work finish before the 30 that count. Both hosts draw the
  // same scene.
  frame_seconds(*unbatched, 5);
  const double baseline = frame_seconds(*unbatched, 30);
  frame_seconds(*batched, 5);
  for (auto _ : state) {
    engine().frame(1.0f / 60.0f);
    batched->render_frame();
    // Presenting and waiting for GL fall outside the timing. The wait is still needed, or work
    // left from this frame could slow the next timed one.
    state.PauseTiming();
    batched->present();
    glFinish();
    state.ResumeTiming();
  }
  // Measured by the same function and frame count as the baseline, so the ratio compares like with
  // like; below 1 means batching is faster.
  const double batched_wall = frame_seconds(*batched, 30);
  state.counters["draw_calls"] = batched->draw_calls();
  state.counters["draw_calls_unbatched"] = unbatched->draw_calls();
  state.counters["whole_frame_ms"] = batched_wall * 1000.0;
  state.counters["whole_frame_ms_unbatched"] = baseline * 1000.0;
  state.counters["ratio_vs_unbatched"] = batched_wall / baseline;
  engine().reset();
  // The draw list is shared by the whole program and outlives this function, so the quads are
  // taken out of it.
  draw2d::current().clear();
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tb
#endif
