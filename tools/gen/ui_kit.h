#pragma once
// The interface kit of the game: palette and the few widgets every screen is made of.
#include <string>

#include "gen/build.h"

namespace tbgen::kit {

// Palette: saturated flat colours; panels are dark glass over the 3D view or white cards.
inline const Rgba kWhite{1, 1, 1, 1};
inline const Rgba kInk{0.13f, 0.15f, 0.27f, 1};
inline const Rgba kGlass{0.08f, 0.1f, 0.22f, 0.62f};
inline const Rgba kCard{1, 1, 1, 1};
inline const Rgba kGreen{0.27f, 0.78f, 0.33f, 1};
inline const Rgba kOrange{1.0f, 0.58f, 0.16f, 1};
inline const Rgba kBlue{0.2f, 0.56f, 0.98f, 1};
inline const Rgba kRed{0.94f, 0.3f, 0.3f, 1};
inline const Rgba kGold{1.0f, 0.84f, 0.22f, 1};
inline const Rgba kPink{1.0f, 0.36f, 0.55f, 1};
inline const Rgba kGrey{0.55f, 0.58f, 0.66f, 1};

inline constexpr float kMargin = 48;    // safe margin at the screen edges
inline constexpr float kTouch = 130;    // smallest touch target side

// A label filling its rect.
Node label(const std::string& name, const Rect& r, const std::string& s, float size, Rgba color = kWhite,
           const std::string& align = "middle_center");
// A rounded panel.
Node panel(const std::string& name, const Rect& r, Rgba color, float radius = 40, bool raycast = false);
// A rounded button with a caption; clicking calls `method` on `target` (an object path).
Node button(const std::string& name, const Rect& r, Rgba color, const std::string& caption, float size,
            const std::string& target, const std::string& method, const std::string& arg = "none",
            J value = nullptr);
// A sprite image.
Node icon(const std::string& name, const Rect& r, const std::string& sprite);
// A full-screen tint.
Node veil(const std::string& name, Rgba color, bool raycast);

}  // namespace tbgen::kit
