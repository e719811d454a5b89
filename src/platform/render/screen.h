#pragma once
// The screen the game draws to, in pixels (origin bottom left, y up). Headless it is the
// 1080 x 1920 portrait reference; the desktop backend sets the window's drawable size.
namespace tb::screen {

constexpr int kReferenceWidth = 1080;
constexpr int kReferenceHeight = 1920;

int width();
int height();
void set_size(int width, int height);
float reference_scale();  // canvas scale: screen pixels per reference unit (match by height/width)

}  // namespace tb::screen
