#pragma once
// What every blow to the player shows and costs, whoever deals it.
namespace tb {

class Component;

// Blood overlay (switched off by `owner`'s "bloodScreenOff"), the pain and body-hit sounds, and
// one share of 1/chances off the player's health bar; returns the fill left.
float LowerPlayerHealth(Component& owner, int chances);

}  // namespace tb
