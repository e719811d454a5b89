#pragma once
// The physics layers the game and its content agree on.
namespace tb::layers {

constexpr int kDefault = 0;        // floors, scenery; dead, carried and blasted figures
constexpr int kLooseProp = 8;      // props the weapon knocks away
constexpr int kWeapon = 9;
constexpr int kLiveOpponent = 11;
constexpr int kStopTrigger = 12;   // stop zones on the route
constexpr int kWall = 14;
constexpr int kCarrierObstacle = 15;
constexpr int kCarrier = 16;       // the level-end boss carrier
constexpr int kBreakable = 18;     // breakable props, held or standing
constexpr int kMonster = 19;       // the boss monster's body parts
constexpr int kTurnBack = 20;      // scenery that only turns the weapon back
constexpr int kCivilian = 22;

}  // namespace tb::layers
