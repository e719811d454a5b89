#pragma once
// Headless driver: steps the engine N frames at a fixed frame time, with no window or sound.
// Everything the game does runs here deterministically (fixed frame time, seeded random).
namespace tb::headless {

constexpr float kFrameTime = 1.0f / 60.0f;

void step(int frames = 1, float frame_time = kFrameTime);  // run frames through the engine
void step_seconds(float seconds, float frame_time = kFrameTime);  // as many frames as fit

}  // namespace tb::headless
