// The boot scene and the play scene "GamePlay": managers, player rig, cameras, world, sounds.
#include "gen/scenes.h"
#include "gen/ui_kit.h"

namespace tbgen {
namespace {

using namespace kit;

// Every effect source of the sound bank, in its declared order, with its clip's loudness.
struct SoundDef {
  // One string serves three purposes in sound_bank(): the child object's name, its clip, and the
  // key of the SoundManager field that points at it. Renaming an entry here changes all three
  // together.
  const char* name;
  float volume;
  // Written to the source's JSON only when true; for the other entries the key is left out.
  bool loop;
};
constexpr SoundDef kSounds[] = {
    {"wallBreak", 0.8f, false},     {"glassBreak", 0.8f, false},    {"bodyHit", 0.9f, false},
    {"doorBreak", 0.8f, false},     {"hit", 0.9f, false},           {"hit2", 0.9f, false},
    {"hit3", 0.9f, false},          {"head", 1.0f, false},          {"headShotVoice", 1.0f, false},
    {"objectFall", 0.7f, false},    {"tootaHua", 0.7f, false},      {"rockBreak", 0.8f, false},
    {"mudBreak", 0.8f, false},      {"HammerThrow", 0.8f, true},    {"collectHammer", 0.8f, false},
    {"pullHammerBack", 0.8f, false}, {"maleScream", 0.8f, false},   {"femaleScream", 0.8f, false},
    {"monsterBossScream", 1.0f, false}, {"levelCompleteEffect", 1.0f, false}, {"upgradeSound", 0.9f, false},
    {"cantDoEffect", 0.8f, false},  {"coinCollect", 0.7f, false},   {"paperCash", 0.7f, false},
    {"giftUnlock", 1.0f, false},    {"buyFeature", 0.9f, false},    {"clickSound", 0.7f, false},
    {"walkSound", 0.4f, true},      {"armourHit", 0.9f, false},     {"armourBreak", 1.0f, false},
    {"gameOver", 1.0f, false},      {"gameOver2", 0.9f, false},     {"jump", 0.8f, false},
    {"land", 0.8f, false},          {"blip", 0.6f, false},          {"pain1", 0.8f, false},
    {"pain2", 0.8f, false},         {"pain3", 0.9f, false},         {"pain4", 0.9f, false},
    {"femalePain", 0.8f, false},    {"falling", 0.8f, false},       {"letsGo", 0.9f, false},
};

// Builds one child with an AudioSource per table row and, in the same pass, records that child's
// path under the same name. The bank's references therefore can't drift from its children. A name
// listed twice would add two children but keep one field, the later assignment replacing the
// earlier.
Node sound_bank() {
  Node bank("SoundManager");
  J fields = J::object();
  for (const SoundDef& s : kSounds) {
    Node src(s.name);
    J f = {{"clip", s.name}, {"volume", s.volume}};
    if (s.loop) f["loop"] = true;
    // The walking sound's object is switched on when a level starts; it plays from then on.
    const bool walk = std::string(s.name) == "walkSound";
    // Written for every source, so looping alone starts nothing: HammerThrow loops but gets false
    // here, while walkSound gets true and is kept quiet by its inactive object instead.
    f["play_on_enable"] = walk;
    if (walk) src.active(false);
    src.comp("AudioSource", f);
    bank.child(std::move(src));
    // The path uses s.name because src has just been moved into the bank and must not be read
    // again.
    fields[s.name] = std::string("SoundManager/") + s.name;
  }
  bank.comp("SoundManager", fields);
  return bank;
}

// The hammer: a wooden handle with a grip and a steel head, held by the handle's end.
Node hammer() {
  // A path from the scene root, spelling out the nesting that player_rig() assembles: FPS,
  // fps_Holder, PLAYER, the arm, WeaponHolder, Weapon. Renaming or moving a node there means
  // changing this string, the other paths below and those in reference_fields().
  const std::string weapon = "FPS/fps_Holder/PLAYER/Body/ArmR/WeaponHolder/Weapon";
  Node trail("hammmerTrail");
  trail.pos({0, 0.78f, 0});
  // Turned into JSON early because it still needs a "template" key, which is set on the JSON
  // further down rather than on the Node.
  J trail_json = trail.to_json();
  Node wind("Wind");
  // The trail, Wind and Boultening share the height 0.78, near the top of the weapon's box, which
  // runs from 0 to 0.92 (centre 0.46, half height 0.46). If the head is moved, these three offsets
  // have to follow.
  wind.layer(9).active(false).pos({0, 0.78f, 0}).comp("ParticleEffect", {{"kind", "smoke"}, {"loop", true}, {"count", 4},
                                                                 {"burst_interval", 0.05f}, {"lifetime", 0.3f},
                                                                 {"speed", 0.5f}, {"gravity", 0.0f}, {"size", 0.3f},
                                                                 {"end_size", 0.05f}});
  Node glint("Boultening");
  glint.layer(9).active(false).pos({0, 0.78f, 0}).comp("ParticleEffect", {{"kind", "sparks"}, {"loop", true}, {"count", 3},
                                                                   {"burst_interval", 0.04f}, {"lifetime", 0.25f},
                                                                   {"speed", 1.5f}, {"gravity", 0.0f}});
  Node w("Weapon");
  // Layer 9 ties the weapon to the camera setup: sharpCam draws just that layer and nonBlurCam
  // draws everything else. A part left on another layer would be drawn by nonBlurCam, under the
  // blur. The controller's ignoreMe mask is the same bit, and aimMask leaves it out.
  w.layer(9)
      .comp("Rigidbody", {{"is_kinematic", true}, {"use_gravity", false}, {"collision_detection", "continuous"}})
      // One box round handle and head, a trigger while in hand: only a thrown hammer strikes.
      .comp("BoxCollider", {{"center", js(V3{0, 0.46f, 0})}, {"size", js(V3{0.56f, 0.92f, 0.28f})}, {"is_trigger", true}})
      .children(hammer_parts())
      .child(std::move(wind))
      .child(std::move(glint))
      // Enabled by the play state; the home state only sets flags on it.
      .comp("ThrowWeaponController",
            {{"ignoreMe", 1 << 9},
             {"wallMask", 1 << 14},
             {"aimMask", (1 << 0) | (1 << 5) | (1 << 8) | (1 << 11) | (1 << 14) | (1 << 15) | (1 << 16) | (1 << 18) |
                             (1 << 19) | (1 << 20) | (1 << 22)},
             {"characterAnimator", "FPS/fps_Holder/PLAYER"},
             {"weaponPosition", "FPS/fps_Holder/PLAYER/Body/ArmR/WeaponHolder/WeaponPosition"},
             {"opponentPosition", "FPS/OpponentPosition"},
             {"weaponHolder", "FPS/fps_Holder/PLAYER/Body/ArmR/WeaponHolder"},
             {"windParticles", weapon + "/Wind"},
             {"hammmerTrail", weapon + "/hammmerTrail"},
             {"character", "FPS/fps_Holder/PLAYER"},
             {"FPS", "FPS"},
             {"HammerBoulteningEffect", weapon + "/Boultening"},
             {"pathFollower", "FPS"},
             {"aimtarget", "FPS/fps_Holder/Aim"}},
            false);
  J j = w.to_json();
  // The trail is a copy of its template, riding on the hammer's head.
  trail_json["template"] = "Player/HammerTrail";
  // Appended last, so the head, handle and effect children keep their positions in the list.
  j["children"].push_back(trail_json);
  // Wraps the finished JSON as a Node again, so that player_rig() can attach the hammer like any
  // other child.
  return Node::raw(std::move(j));
}

// Changes just the right arm's pitch and keeps the other FigureLook defaults. The hammer hangs
// from that arm, so a different pitch also turns the resting weapon unless WeaponHolder's own 55
// degrees is adjusted with it.
FigureLook player_look() {
  FigureLook look;
  look.right_arm_pitch = -70;
  return look;
}

// Player rig: the path follower carries the aim holder, which carries the cameras and the figure.
Node player_rig() {
  // Shared by CameraRig and CameraStart, so the rig begins exactly on the marker that
  // CameraManager is given as its initial position and first target. Separate values would make
  // the view shift at the start.
  const V3 cam_at{0.95f, 3.0f, -4.3f}, cam_euler{17, -5, 0};
  Node cams("CameraRig");
  cams.pos(cam_at).euler(cam_euler);
  // The trailing false adds the component disabled, here and in the other comp() calls that end
  // that way. The rig keeps its authored pose until something enables the follow.
  cams.comp("FollowTarget", {{"target", "FPS/fps_Holder/Aim"}}, false)
      .comp("CameraManager", {{"cameraNearPosition", "FPS/fps_Holder/CameraNear"},
                              {"cameraInitialPosition", "FPS/fps_Holder/CameraStart"},
                              {"cameraObject", "FPS/fps_Holder/CameraRig"},
                              {"target", "FPS/fps_Holder/CameraStart"}});
  // The scene without the weapon; a gentle sway, so a stop leaves the view all but level.
  Node main_cam("nonBlurCam");
  // The cameras stack by depth: this one clears to the sky and draws the scene without layer 9,
  // blurCam follows at depth 1, and sharpCam adds the weapon at depth 2. Changing a depth or a
  // clear mode breaks that layering.
  main_cam.tag("MainCamera")
      .comp("Wobble", {{"amount", 1.2f}, {"speed", 1.1f}})
      .comp("Camera", {{"fov", 60.0f}, {"near", 0.1f}, {"far", 400.0f}, {"clear", "sky"}, {"culling_mask", ~(1 << 9)}})
      .comp("AudioListener")
      .comp("DepthOfFieldEffect", {{"focus_distance", 8.0f}, {"focus_range", 10.0f}}, false);
  // The weapon, drawn after the throw's blur against the scene's depth: it stays sharp in flight.
  Node sharp_cam("sharpCam");
  // Field of view, near and far must equal those of nonBlurCam. Otherwise the weapon would be
  // projected differently from the scene, and its depth could not be compared with the depth
  // already drawn.
  sharp_cam.comp("Camera", {{"fov", 60.0f}, {"near", 0.1f}, {"far", 400.0f}, {"depth", 2.0f}, {"clear", "none"},
                            {"culling_mask", 1 << 9}});
  // As a child with no offset, sharpCam inherits the Wobble sway, so weapon and scene move
  // together. This has to happen before main_cam is moved into the rig.
  main_cam.child(std::move(sharp_cam));
  Node blur_cam("blurCam");
  // A culling mask of 0 draws no objects; this camera exists to carry BlurEffect over the picture
  // that nonBlurCam has produced. With clear set to none it keeps that picture.
  blur_cam.comp("Camera", {{"depth", 1.0f}, {"clear", "none"}, {"culling_mask", 0}})
      .comp("BlurEffect", {{"radius", 3.5f}, {"iterations", 2}}, false);
  cams.child(std::move(main_cam)).child(std::move(blur_cam));
  Node start("CameraStart");
  start.pos(cam_at).euler(cam_euler);
  Node near("CameraNear");
  // Compared with CameraStart this is 1.5 closer along z and 0.6 lower, with the downward pitch
  // eased from 17 to 14 degrees.
  near.pos({0.7f, 2.4f, -2.8f}).euler({14, -4, 0});

  // The hammer rests in the right hand, head up over the shoulder.
  Node hand("WeaponHolder");
  // WeaponPosition and the hammer both sit at the hand's origin without rotation, so the empty
  // node marks the weapon's rest pose. Giving one an offset without the other would make the
  // hammer return to a different pose from the one it started in.
  hand.pos({0, -0.56f, 0.04f}).euler({55, 0, 0}).child(Node("WeaponPosition")).child(hammer());
  std::vector<Node> held;
  // Filled with push_back because a braced initializer list would copy the whole hammer subtree
  // instead of moving it.
  held.push_back(std::move(hand));
  Node player = figure("PLAYER", player_look(), std::move(held));
  player.comp("Animator", {{"controller", "player"}})
      .comp("PlayerAnimationEvents", {{"Hammer", "FPS/fps_Holder/PLAYER/Body/ArmR/WeaponHolder/Weapon"},
                                      {"WeaponHolder", "FPS/fps_Holder/PLAYER/Body/ArmR/WeaponHolder"}});
  Node aim("Aim");
  // Ten units ahead at height 1.4. Since it is a child of fps_Holder, the point swings with the
  // holder, and with it whatever follows or throws at it.
  aim.pos({0, 1.4f, 10});
  Node holder("fps_Holder");
  // Wide yaw: struck opponents stand up off to the side and walk in from the flanks.
  holder.comp("TouchCtrl", {{"timeCount", 0.3f}, {"minY", -55.0f}, {"maxY", 55.0f}})
      .child(std::move(aim))
      .child(std::move(cams))
      .child(std::move(player))
      .child(std::move(start))
      .child(std::move(near));
  Node carry("OpponentPosition");
  // Hung on FPS rather than on fps_Holder, so it doesn't inherit the holder's turning. Its link to
  // the weapon starts disabled.
  carry.pos({0, 1.2f, 2}).comp("FollowTarget", {{"target", "FPS/fps_Holder/PLAYER/Body/ArmR/WeaponHolder/Weapon"}}, false);

  // Where thrown things land: left of the chest, clear of the hammer resting at the right
  // shoulder, which would break the boss's items before they reach the player's trigger.
  Node target("playerTargetPoint");
  target.pos({-0.4f, 1.2f, 0.2f}).active(false);
  // What the rig runs into along the route; on layer 2, which the aim ray passes through.
  Node sensor("playerTrigger");
  // Also a child of FPS, so the box keeps its alignment with the route while the view turns.
  // Centre 1 and height 2 make it reach from the ground to 2.
  sensor.tag("playerTrigger").layer(2)
      .comp("Rigidbody", {{"is_kinematic", true}, {"use_gravity", false}})
      .comp("BoxCollider", {{"center", js(V3{0, 1, 0})}, {"size", js(V3{1.0f, 2.0f, 1.0f})}, {"is_trigger", true}})
      .comp("CheckOpponentStatus");
  Node mark("AimMark");
  mark.comp("AimMark");
  Node rig("FPS");
  rig.tag("Player")
      .comp("PathFollower", {{"speed", 4.0f}, {"turn_along_path", true}})
      .comp("MoveThePlayer", {{"move", false}})
      .child(std::move(holder))
      .child(std::move(carry))
      .child(std::move(target))
      .child(std::move(sensor))
      .child(std::move(mark));
  return rig;
}

// Shares its signature with cactus() and crystal(), which lets deco_group() take any of them. The
// origin is at ground level, so scaling by s keeps the tree standing: the trunk, a cylinder 2
// units tall scaled by 0.9 and centred at 0.9, runs from 0 to 1.8 and ends inside the crown, which
// begins at 1.4.
Node tree(const std::string& name, V3 at, float s) {
  Node t(name);
  t.pos(at).scale({s, s, s})
      .child(prim("Trunk", "cylinder", "trunk", {0, 0.9f, 0}, {0.35f, 0.9f, 0.35f}))
      .child(prim("Crown", "sphere", "leaves", {0, 2.3f, 0}, {2.0f, 1.8f, 2.0f}))
      .child(prim("Top", "sphere", "leaves_light", {0.2f, 3.2f, 0.1f}, {1.2f, 1.1f, 1.2f}));
  return t;
}

// The stem spans 0 to 2.8, and the flattened sphere at the origin shows its upper half as a dune
// 0.3 high round the foot.
Node cactus(const std::string& name, V3 at, float s) {
  Node c(name);
  c.pos(at).scale({s, s, s})
      .child(prim("Stem", "capsule", "cactus", {0, 1.4f, 0}, {0.6f, 1.4f, 0.6f}))
      .child(prim("ArmL", "capsule", "cactus", {-0.55f, 1.6f, 0}, {0.34f, 0.5f, 0.34f}))
      .child(prim("ArmR", "capsule", "cactus", {0.5f, 2.0f, 0}, {0.3f, 0.45f, 0.3f}))
      .child(prim("Dune", "sphere", "sand", {0, 0, 0}, {3.0f, 0.6f, 3.0f}));
  return c;
}

// The shards are tilted, so their lower edges leave the ground plane unevenly; the mound, rising
// 0.4, covers where they meet it.
Node crystal(const std::string& name, V3 at, float s) {
  Node c(name);
  c.pos(at).scale({s, s, s})
      .child(prim("Shard", "cube", "ice", {0, 1.2f, 0}, {0.9f, 2.4f, 0.9f}, {0, 45, 12}))
      .child(prim("ShardSmall", "cube", "ice", {0.8f, 0.6f, 0.3f}, {0.6f, 1.2f, 0.6f}, {0, 20, -18}))
      .child(prim("Mound", "sphere", "snow", {0, 0, 0}, {3.2f, 0.8f, 3.2f}));
  return c;
}

// Scenery on both sides of the routes, one group per side and band of distance.
template <class Make>
Node deco_group(const std::string& name, Make make, bool active, float seed) {
  Node g(name);
  g.active(active);
  int i = 0;
  // Steps from -10 to 144, giving twelve rows and therefore 24 pieces per group.
  for (float z = -10; z <= 150; z += 14) {
    // Arithmetic on z and seed stands in for randomness, so each run generates the same scene. For
    // z = 4 and seed 0, 28 % 9 is 1 and the wobble is -3.
    const float wobble = float((int(z * 7 + seed * 13) % 9) - 4);
    const float s = 1.0f + 0.08f * float((i * 5 + int(seed)) % 5);
    // A positive wobble pushes both sides outward but shifts them in opposite directions along z,
    // which breaks up the mirrored rows. With wobble -3 at z = 4 and seed 0, the left piece lands
    // at x = -13, z = 1 and the right one at x = 14, z = 7. The seed moves a whole group further
    // out.
    g.child(make("L" + std::to_string(i), V3{-16 - wobble - seed, 0, z + wobble}, s));
    g.child(make("R" + std::to_string(i), V3{17 + wobble + seed, 0, z - wobble}, s));
    ++i;
  }
  return g;
}

Node environment() {
  Node env("Environment");
  Node sun("Sun");
  sun.euler({48, -35, 0})
      .comp("Light", {{"type", "directional"}, {"color", js(rgb255(255, 240, 214))}, {"intensity", 1.15f},
                      {"shadows", true}, {"shadow_strength", 0.45f}});
  // The scale of 30 turns a plane 10 units wide into 300, covering z from -80 to 220, well past
  // both ends of the scenery. It lies slightly below zero so that flat pieces laid at zero don't
  // flicker against it.
  Node floor = prim("Floor", "plane", "floor", {0, -0.02f, 70}, {30, 1, 30});
  // In the floor's local units, so the scale applies here too: 10 becomes 300. Centre -0.5 with
  // height 1 puts the top of the solid level with the visible plane.
  floor.comp("BoxCollider", {{"center", js(V3{0, -0.5f, 0})}, {"size", js(V3{10, 1, 10})}});
  Node dark("DarkEnv");
  dark.active(false);
  env.child(std::move(sun)).child(std::move(floor)).child(std::move(dark));
  // Just the first theme's group starts active; the other two wait for a theme change. The names
  // must match theme1Objects to theme3Objects in reference_fields().
  env.child(deco_group("Theme1Deco", tree, true, 0));
  env.child(deco_group("Theme2Deco", cactus, false, 2));
  env.child(deco_group("Theme3Deco", crystal, false, 4));
  return env;
}

// What plays behind the home screen: on a podium ahead of the player a villain stands beside
// the girl he holds, who calls for help; the hammer flies in from the left and knocks him over.
Node home_cut_scene() {
  const std::string self = "HomeCutScene/";
  Node podium = prim("Podium", "cylinder", "podium", {0, 0.1f, 0}, {4.4f, 0.1f, 4.4f});
  // Local height 2 matches the cylinder's mesh; scaled by 0.1 and centred at 0.1, the podium's top
  // comes to 0.2, the height at which both characters are placed.
  podium.comp("BoxCollider", {{"size", js(V3{1, 2, 1})}});
  Node villain("Villain");
  villain.pos({0.7f, 0.2f, 0}).euler({0, 190, 0});
  J villain_json = villain.to_json();
  // The character comes from the template; this node supplies the name, position and yaw. The same
  // is done for the girl. Paths below them, such as Villain/Hips or Girl/Hips/Spine/Head, name
  // parts that the templates have to provide.
  villain_json["template"] = "Characters/CutVillain";
  Node girl("Girl");
  girl.pos({-0.8f, 0.2f, 0.7f}).euler({0, 165, 0});
  J girl_json = girl.to_json();
  girl_json["template"] = "Characters/CutGirl";
  // Beside her head, clear of the map above, turned to the screen whatever the view; the canvas
  // under it is turned round.
  Node label = ui("Label", stretch());
  label.comp("Text", text("HELP!", 26, rgb255(200, 40, 60)));
  Node bubble = ui("Bubble", centered({0.5f, 0.5f}, {0, 0}, {110, 44}));
  // The canvas is laid out in pixels and scaled down into the world: 110 by 44 at 0.012 gives a
  // bubble about 1.32 by 0.53 units.
  bubble.euler({0, 180, 0}).scale({0.012f, 0.012f, 0.012f})
      .comp("Canvas", {{"mode", "world"}, {"face_camera", false}})
      .comp("Image", image(rgb255(255, 255, 255), true, 14, true, false))
      .child(std::move(label));
  Node help("HelpTag");
  help.pos({-1.9f, 1.75f, 0.7f})
      .comp("FollowTargetGeneric", {{"target", self + "Girl/Hips/Spine/Head"}})
      .comp("CanvasLookAt")
      .child(std::move(bubble));
  // Spun about its middle, so the head wheels round the flight line, not round the grip.
  Node model("Model");
  // The parts stand from the grip at 0 up to about 0.92, so lowering them by 0.45 brings their
  // middle to the origin of Hammer, the node that CutSceneManager is given.
  model.pos({0, -0.45f, 0}).children(hammer_parts());
  Node hammer("Hammer");
  hammer.pos({-5.5f, 1.5f, 0}).euler({0, 90, 0}).scale({1.4f, 1.4f, 1.4f}).child(std::move(model));
  Node scene("HomeCutScene");
  scene.active(false)
      .pos({1.2f, 0, 6.8f})
      .comp("CutSceneManager", {{"villain", self + "Villain"},
                                {"girl", self + "Girl"},
                                {"hammer", self + "Hammer"},
                                {"forcePoint", self + "Villain/Hips"},
                                {"duration", 1.0f},
                                {"force", 14.0f},
                                {"weaponRotationSpeed", 900.0f}})
      .child(std::move(podium))
      .child(Node::raw(std::move(villain_json)))
      .child(Node::raw(std::move(girl_json)))
      .child(std::move(help))
      .child(std::move(hammer));
  return scene;
}

Node animator_sources() {
  Node holder("AnimatorSources");
  // Inactive, so the Animators below serve as holders of a controller name and don't run
  // themselves.
  holder.active(false);
  // Opponents take their controller from here by the kind of attack they are dressed for.
  const std::pair<const char*, const char*> sources[] = {
      {"Baseball", "baseball"}, {"ThrowObjects", "throw_objects"}, {"Simple", "simple"}, {"StandUp", "simple"}};
  for (auto [name, controller] : sources) {
    Node a(name);
    // Simple and StandUp carry the same controller but remain separate objects, because
    // reference_fields() points a field at each by name.
    a.comp("Animator", {{"controller", controller}});
    holder.child(std::move(a));
  }
  return holder;
}

// The values come in three forms: a path to a node in this scene, the bare name of an asset
// (sky_dark stands for materials/sky_dark.json), or an object with a "template" key for something
// to be copied. A path must match the node names used by the builders in this scene.
J reference_fields() {
  const std::string holder = "FPS/fps_Holder/";
  const std::string arm = holder + "PLAYER/Body/ArmR/WeaponHolder/";
  auto effect = [](const char* name) { return J{{"template", std::string("Effects/") + name}}; };
  return {
      {"blurCam", holder + "CameraRig/blurCam"},
      {"nonBlurCam", holder + "CameraRig/nonBlurCam"},
      {"LaserExplosion", effect("LaserExplosion")},
      {"confletti", effect("confletti")},
      {"opponentHit", effect("opponentHit")},
      {"wallHit", effect("wallHit")},
      {"fallOnGround", effect("fallOnGround")},
      {"bloodParticles", effect("bloodParticles")},
      {"smokeParticles", effect("smokeParticles")},
      {"FPS", "FPS"},
      {"PLAYER", holder + "PLAYER"},
      {"Weapon", arm + "Weapon"},
      {"playerTargetPoint", "FPS/playerTargetPoint"},
      {"levelHolder", "LevelHolder"},
      {"envHolder", "Environment"},
      {"hammerSkin", arm + "Weapon/Head"},
      {"fps_Holder", "FPS/fps_Holder"},
      {"env_light", "Environment/Sun"},
      {"env_floor", "Environment/Floor"},
      {"baseballAnimator", "AnimatorSources/Baseball"},
      {"throwObjectsAnimator", "AnimatorSources/ThrowObjects"},
      {"simpleAnimator", "AnimatorSources/Simple"},
      {"standUpAnimator", "AnimatorSources/StandUp"},
      {"darkEnvSkyBox", "sky_dark"},
      {"brightEnvSkyBox", "sky_bright"},
      {"openEnvSkyBox", "sky_open"},
      {"theme1", "sky_theme1"},
      {"theme2", "sky_theme2"},
      {"theme3", "sky_theme3"},
      {"itemsToThrow", J::array({J{{"template", "Items/BossRock"}}, J{{"template", "Items/BossCrate"}},
                                 J{{"template", "Items/BossBarrel"}}})},
      {"darkEnv", "Environment/DarkEnv"},
      {"whiteImage", "Canvas/blinkScreen"},
      {"hammerGreen", "hammer_green"},
      {"hammerYellow", "hammer_yellow"},
      {"theme1Objects", J::array({"Environment/Theme1Deco"})},
      {"theme2Objects", J::array({"Environment/Theme2Deco"})},
      {"theme3Objects", J::array({"Environment/Theme3Deco"})},
      {"homeScreenCutScene", "HomeCutScene"},
      {"FadeInEnemyMat", "fade_enemy"},
  };
}

// The four upgrade arrays have ten entries each and should keep equal lengths when a level is
// added. The monsters' power is tuned against the first damage value: at 50 per hit, B1_power of
// 250, 300 and 350 takes 5, 6 and 7 body shots, so changing that entry shifts the balance of both
// monsters.
J game_manager_fields(int total_levels) {
  return {
      {"totalLevels", total_levels},
      {"autoLoad", true},
      {"testing", false},
      {"testLevelNo", 1},
      {"conflettiPos", js(V3{0, 3, 6})},
      {"senText", "Canvas/mainMenu/Sensitivity/senText"},
      {"touchScript", "FPS/fps_Holder"},
      {"DamageUpgrades", J::array({50, 60, 72, 86, 100, 120, 140, 165, 190, 220})},
      {"BonusUpgrades", J::array({5, 10, 15, 22, 30, 40, 52, 66, 82, 100})},
      {"CashRequiredForUpgrades", J::array({0, 100, 180, 300, 450, 650, 900, 1200, 1600, 2100})},
      {"CashRequiredForUpgrades2", J::array({0, 120, 220, 360, 540, 780, 1080, 1440, 1920, 2520})},
      // The monsters, by play-through: with the first hammer (50) the brute falls to five body
      // shots and the helmeted one to six; a head shot counts about twice; each pass adds a shot.
      {"B1_power", J::array({250, 300, 350})},
      {"B1_HeadShotDamage", J::array({2.0, 2.2, 2.4})},
      {"B1_reward", 120},
      {"B2_power", J::array({300, 350, 400})},
      {"B2_HeadShotDamage", J::array({2.0, 2.2, 2.4})},
      {"B2_reward", 160},
  };
}

// The type is used both as the object's name and as its component, so a manager's root can be
// found under its class name. Without fields the component gets an empty object, not null.
Node manager(const std::string& type, J fields = J::object()) {
  Node n(type);
  n.comp(type, std::move(fields));
  return n;
}

// Collects the root objects of the play scene. Paths elsewhere begin with these roots' names, so
// the names FPS, Canvas, Environment, LevelHolder, HomeCutScene and AnimatorSources have to stay
// unique and unchanged. total_levels goes no further than GameManager's field.
J gameplay(int total_levels) {
  J objects = J::array();
  objects.push_back(manager("Preferences").to_json());
  objects.push_back(manager("GameManager", game_manager_fields(total_levels)).to_json());
  objects.push_back(manager("TimeManager").to_json());
  objects.push_back(manager("ReferenceManager", reference_fields()).to_json());
  objects.push_back(manager("UiManager", ui_manager_fields()).to_json());
  objects.push_back(manager("MainMenuReferences", {{"grayBg", "panel_gray"},
                                                   {"grayHammerIcon", "icon_hammer_gray"},
                                                   {"grayCashIcon", "icon_cash_gray"},
                                                   {"grayCashTextIcon", "icon_coin_gray"},
                                                   {"dummy", "dummy"}})
                        .to_json());
  objects.push_back(sound_bank().to_json());
  objects.push_back(environment().to_json());
  objects.push_back(player_rig().to_json());
  // Empty on purpose in the scene data; ReferenceManager refers to it as levelHolder.
  objects.push_back(Node("LevelHolder").to_json());
  objects.push_back(home_cut_scene().to_json());
  objects.push_back(animator_sources().to_json());
  objects.push_back(gameplay_canvas().to_json());
  return {{"objects", objects}};
}

// Assembles the loading screen from a plain camera, a canvas and the SplashScreen component that
// receives the moving parts of the display by path.
J boot() {
  Node cam("Main Camera");
  cam.tag("MainCamera").comp("Camera", {{"clear", "color"}, {"background", js(rgb255(64, 140, 240))}});

  Node fill = ui("Fill", stretch(10));
  J f = image(kGold, true, 24, true, false);
  // These keys extend the JSON from image() so the bar can be filled from one side. It opens at a
  // tenth, showing a sliver of gold before any progress is reported.
  f["fill_method"] = "horizontal";
  f["fill_amount"] = 0.1f;
  fill.comp("Image", f);
  Node bar = panel("LoadingBar", centered({0.5f, 0}, {0, 420}, {780, 84}), kGlass, 42);
  bar.child(std::move(fill));

  Node tap = label("TapToPlay", centered({0.5f, 0}, {0, 260}, {800, 100}), "TAP TO PLAY", 64);
  // Hidden at first; SplashScreen holds its path and can reveal it.
  tap.active(false);

  Node canvas = ui("Canvas", stretch());
  canvas.comp("Canvas", {{"mode", "overlay"}})
      .child(icon("Sky", stretch(), "bg_sky"))
      .child(icon("Hills", at({0.5f, 0}, {0, 0}, {1080, 820}), "hills"))
      .child(icon("Hammer", centered({0.5f, 0.5f}, {0, 330}, {420, 420}), "icon_hammer"))
      .child(label("Title", centered({0.5f, 0.5f}, {0, 20}, {1040, 200}), "THROWBACK", 160, kGold))
      .child(label("Loading", centered({0.5f, 0}, {0, 540}, {600, 90}), "LOADING...", 52))
      .child(std::move(bar))
      .child(label("Progress", centered({0.5f, 0}, {0, 330}, {400, 90}), "0%", 60))
      .child(std::move(tap));

  Node splash("SplashScreen");
  // The paths depend on the names given above and on Fill being a child of LoadingBar, so
  // restructuring the canvas means updating them here.
  splash.comp("SplashScreen", {{"slidderFillerImg", "Canvas/LoadingBar/Fill"},
                               {"tapToPlay", "Canvas/TapToPlay"},
                               {"progressText", "Canvas/Progress"}});
  J objects = J::array({manager("Preferences").to_json(), cam.to_json(), canvas.to_json(), splash.to_json()});
  return {{"objects", objects}};
}

}  // namespace

// Writes the index and one file per scene. Each name in the index matches a file
// scenes/<name>.json, so adding a scene takes both an entry and a file.
void build_scenes(Output& out, int total_levels) {
  out.json("scenes/index.json", {{"scenes", J::array({"Boot", "GamePlay"})}});
  out.json("scenes/Boot.json", boot());
  out.json("scenes/GamePlay.json", gameplay(total_levels));
}

}  // namespace tbgen
