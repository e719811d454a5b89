// Set pieces: how far a blast reaches and what it books, the barrier that holds the walk, the
// level-end carrier, and shatters that give their pieces bodies once.
#include <gtest/gtest.h>

#include <algorithm>

#include "camera/camera_manager.h"
#include "../helpers/encounter_fixture.h"
#include "platform/haptics/haptics.h"
#include "opponents/explode_object.h"
#include "opponents/explosion.h"
#include "world/move_object.h"
#include "world/set_pieces.h"

namespace tb {
namespace {

using testing::Encounter;

// Each test gets a fresh fixture. The sandbox is declared before the encounter, so it is built
// first and destroyed last, and the encounter never runs without it. Tests that need one encounter
// per case build their own inside the loop.
class SetPieces : public ::testing::Test {
 protected:
  tb::testing::PrefsSandbox sandbox;
  Encounter e;

  // Turns seconds into whole frames at 60 a second. The added half makes the truncating cast round
  // to the nearest frame: 1.2 s becomes 72.5 and then 72 frames.
  void run(float seconds) { headless::step(int(seconds * 60 + 0.5f)); }
  BoxCollider& weapon_box() { return e.weapon->object().require_component<BoxCollider>(); }

  // An explosive in the layout both kinds need: a mesh, a trigger, the blast effect as child 0.
  template <class T>
  T& explosive(Vec3 at, float range) {
    // The mesh, the trigger and the blast child are in place before the component is added. The
    // child is created inactive, so a test can tell that the blast has shown by the child becoming
    // active.
    SceneObject& o = e.obj("Explosive", e.level);
    o.transform().set_position(at);
    o.add_component<MeshRenderer>();
    o.add_component<BoxCollider>().is_trigger = true;
    e.obj("Blast", &o, false);
    T& x = o.template add_component<T>();
    x.range = range;
    return x;
  }

  // The player standing at `g`, as its group trigger leaves them.
  void stand_at(Encounter::Group& g) {
    // A blast looks at both values: with the walker still moving, emptying the group does not
    // release the player. Tests that expect a release therefore call this before the explosion.
    e.weapon->currentGroup.reset(&g.object->transform());
    e.walker->move = false;
  }

  // Compares the addresses of the transforms, not names, so two groups with the same name would
  // still count as different entries.
  bool listed(const Encounter::Group& g) const {
    const auto& all = e.groups->OpponentGroups;
    return std::any_of(all.begin(), all.end(), [&](const Ref<Transform>& t) { return t.get() == &g.object->transform(); });
  }
};

TEST_F(SetPieces, ABlastTakesWhatItsSphereTouchesAndCountsEachFigureOnce) {
  struct Case {
    const char* what;
    float distance;  // from the trap to the figure's centre; its box is 0.5 wide
    bool dead_before;
    bool knocked_down;
  };
  const Case cases[] = {
      {"well inside", 1.5f, false, true},
      {"centre outside, box inside", 3.2f, false, true},
      {"out of reach", 4.0f, false, false},
      {"already killed", 1.5f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new encounter for each case keeps one blast's kills and counters out of the next. The
    // fixture's own encounter is not used here.
    Encounter fresh;
    Encounter::Group g = fresh.add_group("Group", {0, 0, 0});
    OpponentController& o = fresh.add_opponent(g, {c.distance, 0.9f, 10});
    // Its near face is 5.75 from the trap, well outside the range of 3. Since it survives in every
    // case, the group is never emptied and the trap's `found` is expected to be true throughout.
    OpponentController& other = fresh.add_opponent(g, {-6, 0.9f, 10});  // keeps the group alive
    fresh.show_level();
    fresh.gm->aliveOpponents = fresh.gm->totalOpponents = 2;
    // An earlier kill is imitated by hand: off the group's alive list, flag cleared, count down to
    // 1. The three must agree, or the count expected after the blast would be wrong.
    if (c.dead_before) {
      g.manager->RemoveAlive(o.transform());
      o.alive = false;
      fresh.gm->aliveOpponents = 1;
    }
    const int before = fresh.gm->aliveOpponents;
    SceneObject& trap = fresh.obj("Trap", fresh.level);
    trap.transform().set_position({0, 0.9f, 10});
    trap.add_component<MeshRenderer>();
    trap.add_component<BoxCollider>().is_trigger = true;
    fresh.obj("Blast", &trap, false);
    explosion& x = trap.add_component<explosion>();
    x.range = 3;
    x.enemies.reset(&g.container->transform());
    headless::step();
    // The trap ignores a weapon that is not in flight. The trigger call below is made directly, so
    // the weapon does not have to overlap the trap.
    fresh.weapon->move = true;
    x.on_trigger_enter(fresh.weapon->object().require_component<BoxCollider>());
    EXPECT_TRUE(trap.transform().child(0).object().active_self()) << "the blast shows";
    EXPECT_FALSE(trap.get_component<MeshRenderer>()->enabled());
    // A figure killed earlier is expected on layer 0 as well, so the layer cannot tell a new kill
    // from an old one. The alive count can: it goes from 2 to 1 for a knocked-down figure and
    // stays at 1 for one already dead.
    EXPECT_EQ(o.object().layer() == 0, c.knocked_down || c.dead_before);
    EXPECT_EQ(fresh.gm->aliveOpponents, before - (c.knocked_down ? 1 : 0));
    EXPECT_TRUE(other.alive);
    EXPECT_TRUE(x.found) << "a guarded opponent still stands";
  }
}

// The opponent stands half a unit from a trap with a range of 3 and would fall if it went off. His
// survival therefore comes from the weapon being at rest, and the collider that stays enabled
// shows the trap is not spent.
TEST_F(SetPieces, ATrapOnlyGoesOffForAWeaponInFlight) {
  Encounter::Group g = e.add_group("Group", {0, 0, 0});
  OpponentController& o = e.add_opponent(g, {0, 0.9f, 10});
  e.show_level();
  explosion& x = explosive<explosion>({0.5f, 0.9f, 10}, 3);
  x.enemies.reset(&g.container->transform());
  headless::step();
  e.weapon->move = false;  // resting in the hand
  x.on_trigger_enter(weapon_box());
  EXPECT_TRUE(o.alive);
  EXPECT_TRUE(x.object().get_component<BoxCollider>()->enabled());
  EXPECT_FALSE(x.transform().child(0).object().active_self());
}

// The figures of A are 1 unit from the first charge and about 1.12 from the second, so both blasts
// cover them; B is 40 units off. Counting per collider would take 4 from the 3 alive, while
// counting per figure leaves 1.
TEST_F(SetPieces, ABlastClearsEachGroupOnceAndOnlyAGroupItEmptied) {
  Encounter::Group a = e.add_group("A", {0, 0, 0});
  Encounter::Group b = e.add_group("B", {0, 0, 40});
  // Two figures of A in reach, each with two colliders (body and head); B stands far off.
  OpponentController& a1 = e.add_opponent(a, {-1, 0.9f, 10});
  OpponentController& a2 = e.add_opponent(a, {1, 0.9f, 10});
  e.add_opponent(b, {0, 0.9f, 50});
  e.show_level();
  e.gm->aliveOpponents = e.gm->totalOpponents = 3;
  // The player must stand at A before the blast, because the release checked below is not given to
  // a walking player.
  stand_at(a);
  explosionNew& first = explosive<explosionNew>({0, 0.9f, 10}, 3);
  explosionNew& second = explosive<explosionNew>({0, 0.9f, 10.5f}, 3);
  headless::step();
  first.Explode();
  EXPECT_FALSE(a1.alive);
  EXPECT_FALSE(a2.alive);
  EXPECT_EQ(e.gm->aliveOpponents, 1) << "each figure counted once, whatever its colliders";
  EXPECT_FALSE(listed(a));
  EXPECT_TRUE(listed(b)) << "the next group stays on the route";
  EXPECT_TRUE(e.weapon->continueMovement && e.weapon->groupKilled && e.weapon->movementLocked);

  // A second blast over the same cleared group books nothing more.
  e.weapon->continueMovement = false;
  // The second charge has not been used, so it does go off. The bookkeeping must come out
  // unchanged because A has nobody left alive, not because the charge refuses.
  second.Explode();
  EXPECT_EQ(e.gm->aliveOpponents, 1);
  EXPECT_TRUE(listed(b));
  EXPECT_EQ(e.groups->OpponentGroups.size(), 1u);

  // The figures fade a second later, as a kill does.
  run(1.2f);
  EXPECT_TRUE(a1.fadeMaterial);
}

// The two ways in differ. The trigger checks that the player stands and leaves the charge armed
// otherwise, while a direct call to `Explode` skips that check. The group is still emptied, but
// the release flag stays false because nothing was holding the player.
TEST_F(SetPieces, ABlastWhileThePlayerWalksDoesNotHoldTheRig) {
  Encounter::Group a = e.add_group("A", {0, 0, 0});
  e.add_opponent(a, {0, 0.9f, 10});
  e.show_level();
  e.gm->aliveOpponents = 1;
  e.weapon->currentGroup.reset(&a.object->transform());
  e.walker->move = true;
  explosionNew& x = explosive<explosionNew>({0, 0.9f, 10}, 3);
  headless::step();
  x.on_trigger_enter(weapon_box());
  EXPECT_TRUE(x.object().get_component<BoxCollider>()->enabled()) << "armed only while the player stands";
  x.Explode();  // an ice block's blast goes off regardless
  EXPECT_TRUE(a.manager->aliveEnemies.empty());
  EXPECT_FALSE(e.weapon->continueMovement) << "a walking player is not stopped to be released";
}

TEST_F(SetPieces, AnIceBlockBreaksAndSetsOffTheBlastBehindIt) {
  Encounter::Group g = e.add_group("Group", {0, 0, 0});
  OpponentController& o = e.add_opponent(g, {0, 0.9f, 11});
  e.show_level();
  e.gm->aliveOpponents = 1;
  stand_at(g);
  // The charge is half a unit from the opponent, within its range of 2. The block itself has no
  // range and reaches the opponent through the charge it points to.
  explosionNew& charge = explosive<explosionNew>({0, 0.9f, 10.5f}, 2);
  SceneObject& block = e.obj("Ice", e.level);
  block.transform().set_position({0, 0.9f, 9});
  block.set_tag("iceBlock");
  block.add_component<BoxCollider>().is_trigger = true;
  block.add_component<TriggerExplosion>().explosionPoint.reset(&charge.transform());
  // Child order matters: the intact piece is child 0 and the shards follow from child 1, which is
  // the one checked at the end. The shatter starts disabled because enabling it is what breaks the
  // block.
  e.obj("Intact", &block);
  for (int i = 0; i < 3; ++i) e.obj("Shard", &block, false);
  ExplodeObject& shatter = block.add_component<ExplodeObject>();
  shatter.set_enabled(false);
  headless::step();
  e.throw_out();
  e.weapon->on_trigger_enter(*block.get_component<BoxCollider>());
  EXPECT_TRUE(shatter.enabled()) << "the ice breaks at once";
  EXPECT_TRUE(e.weapon->pullBack);
  EXPECT_TRUE(o.alive) << "the blast follows a moment later";
  // These 18 frames are longer than the pause between the ice breaking and the blast. The opponent
  // was still alive straight after the hit, so the two checks together show that there is a pause.
  run(0.3f);
  EXPECT_FALSE(o.alive);
  run(1.4f);
  EXPECT_FALSE(block.transform().child(1).object().active_self()) << "the shards are cleared away";

  // A charge already spent does not go off again when a second block calls on it.
  const std::size_t rumbles = haptics::recorded().size();
  // The rumble count serves as the probe here, since the only opponent is already dead and could
  // not show a second blast. An unchanged count means the call did nothing.
  charge.Explode();
  EXPECT_EQ(haptics::recorded().size(), rumbles);
}

TEST_F(SetPieces, ABarrierHoldsTheWalkUntilTheWeaponBreaksIt) {
  Encounter::Group g = e.add_group("Group", {0, 0, 20});
  e.add_opponent(g, {0, 0.9f, 30});
  e.show_level();
  // The stop in front of the barrier, with the blocker it takes away.
  SceneObject& stop = e.obj("Stop", e.level);
  stop.set_layer(12);
  stop.set_tag("block");
  stop.add_component<BoxCollider>().is_trigger = true;
  SceneObject& blocker = e.obj("Blocker", e.level);
  stop.add_component<RemoveBlocker>().blocker.reset(&blocker);
  SceneObject& barrier = e.obj("Barrier", e.level);
  barrier.transform().set_position({0, 0, 8});
  barrier.add_component<BoxCollider>().is_trigger = true;
  SceneObject& crates = e.obj("Crates", e.level);
  std::vector<ExplodeObject1*> shatters;
  for (int i = 0; i < 2; ++i) {
    SceneObject& crate = e.obj("Crate", &crates);
    // Here the pieces hang under the intact object itself, unlike the vase and the ice block,
    // where they are its siblings. Breaking must switch off only the intact renderer, because
    // deactivating the whole object would hide the pieces too.
    SceneObject& intact = e.obj("Intact", &crate);
    intact.add_component<MeshRenderer>();
    intact.add_component<BoxCollider>();
    for (int p = 0; p < 3; ++p) e.obj("Piece", &intact, false);
    shatters.push_back(&crate.add_component<ExplodeObject1>());
    shatters.back()->set_enabled(false);
  }
  barrier.add_component<DestroyTriggerScript>().cratesParent.reset(&crates);
  headless::step();
  // Both flags are set to the opposite of what is expected after the stop, so the checks below
  // show that entering the stop changed them.
  e.walker->move = true;
  e.weapon->movementLocked = true;
  e.route->on_trigger_enter(*stop.get_component<BoxCollider>());
  headless::step();
  EXPECT_FALSE(e.walker->move);
  EXPECT_FALSE(e.weapon->movementLocked) << "the player may throw at the barrier";
  EXPECT_FALSE(blocker.active_self());

  // Anything but the weapon leaves it standing.
  SceneObject& stone = e.obj("Stone", e.level);
  stone.set_layer(8);
  barrier.get_component<DestroyTriggerScript>()->on_trigger_enter(stone.add_component<BoxCollider>());
  EXPECT_TRUE(barrier.active_self());
  EXPECT_FALSE(e.walker->move);

  // The same call as with the stone, now with the weapon's collider, so the collider passed in is
  // the one thing that decides whether the barrier breaks.
  barrier.get_component<DestroyTriggerScript>()->on_trigger_enter(weapon_box());
  EXPECT_FALSE(barrier.active_self()) << "it breaks once";
  EXPECT_TRUE(e.walker->move) << "the player walks on";
  for (ExplodeObject1* s : shatters) {
    EXPECT_TRUE(s->enabled());
    Transform& intact = s->transform().child(0);
    EXPECT_FALSE(intact.object().get_component<MeshRenderer>()->enabled());
    for (std::size_t p = 0; p < intact.child_count(); ++p) {
      EXPECT_TRUE(intact.child(p).object().active_self());
      EXPECT_NE(intact.child(p).object().get_component<Rigidbody>(), nullptr);
    }
  }
}

// Builds on the base fixture, whose encounter is ready by the time this constructor runs. The
// drive starts disabled and is enabled by the strike, so tests read its enabled flag to see
// whether the ending has begun.
class Carrier : public SetPieces {
 protected:
  MoveObject* drive = nullptr;
  SceneObject* body = nullptr;
  SceneObject* markers = nullptr;
  std::vector<BoxCollider*> obstacles;

  Carrier() {
    SceneObject& carrier = e.obj("Carrier", e.level);
    carrier.transform().set_position({0, 0, 10});
    carrier.add_component<Rigidbody>().is_kinematic = true;
    carrier.add_component<BoxCollider>().is_trigger = true;
    SceneObject& boss = e.obj("Boss", &carrier);
    // The collider that is struck sits on a child, while the boss component and the ragdoll root
    // are on its parent. The hit has to be passed up from the body to the boss.
    body = &e.obj("Body", &boss);  // the figure is what the weapon strikes
    body->set_layer(16);
    body->add_component<BoxCollider>();
    boss.add_component<Animator>();
    Rigidbody& root = boss.add_component<Rigidbody>();
    root.is_kinematic = true;
    boss.add_component<BossHere>().forcePoint.reset(&root);
    markers = &e.obj("FinishLine", e.level);
    for (int i = 0; i < 3; ++i) e.obj("Flag", markers, false);
    drive = &carrier.add_component<MoveObject>();
    drive->finishLine.reset(markers);
    drive->set_enabled(false);
    // Five obstacles finish the drive, and the sixth is there to prove that later contacts are
    // ignored. Each collider is on a child of the object with the shatter, so the shatter has to
    // be found through the parent.
    for (int i = 0; i < 6; ++i) {
      SceneObject& o = e.obj("Obstacle", e.level);
      o.add_component<ExplodeObject>().set_enabled(false);
      SceneObject& solid = e.obj("Solid", &o);
      solid.set_layer(15);
      obstacles.push_back(&solid.add_component<BoxCollider>());
    }
    e.show_level();
  }

  int shown_markers() const {
    int n = 0;
    // Adds each flag's own active state as 0 or 1.
    for (std::size_t i = 0; i < markers->transform().child_count(); ++i) n += markers->transform().child(i).object().active_self();
    return n;
  }
};

// The first obstacle is entered once before the strike and again after it. The early contact must
// leave no trace, or the score would reach 5 one obstacle too soon.
TEST_F(Carrier, DrivesOffWhenStruckAndCompletesTheLevelOnceAfterItsFifthObstacle) {
  const long long level = Preferences::Instance()->Level();
  drive->on_trigger_enter(*obstacles[0]);
  EXPECT_EQ(drive->score, 0) << "nothing counts before the carrier is struck";

  e.throw_out();
  e.strike(*body, body->transform().position());
  EXPECT_TRUE(drive->enabled());
  EXPECT_TRUE(e.gm->levelCompleted);
  run(0.5f);
  EXPECT_FALSE(e.weapon->object().active_self()) << "the weapon is put away; the view rides along";
  EXPECT_GT(drive->transform().position().x, 0.5f) << "it drives along world x";

  // Four contacts meet three flags, so the fourth scores without a flag left to show. The level is
  // not yet booked, because that takes the fifth.
  for (int i = 0; i < 4; ++i) drive->on_trigger_enter(*obstacles[std::size_t(i)]);
  EXPECT_EQ(shown_markers(), 3) << "one marker per obstacle, as far as they go";
  EXPECT_TRUE(obstacles[0]->transform().parent()->object().get_component<ExplodeObject>()->enabled());
  drive->on_trigger_enter(*obstacles[4]);
  EXPECT_FALSE(drive->enabled());
  EXPECT_FALSE(drive->move);
  EXPECT_EQ(Preferences::Instance()->Level(), level + 1);
  drive->on_trigger_enter(*obstacles[5]);
  EXPECT_EQ(drive->score, 5);
  EXPECT_EQ(Preferences::Instance()->Level(), level + 1) << "the level is booked once";
}

TEST_F(Carrier, TheViewThatRodeOffComesBackToThePlayerBeforeTheLevelIsHidden) {
  Transform& rig = *Camera::main()->transform().parent();
  SceneObject& start = e.obj("CameraStart", &e.refs->fps_Holder->object());
  start.transform().set_local_position({0.95f, 3.0f, -4.3f});
  CameraManager& cams = rig.object().add_component<CameraManager>();
  cams.cameraObject.reset(&rig.object());
  cams.cameraInitialPosition.reset(&start);
  e.gm->currentLevel.reset(e.level);

  // Called before any ride, this must change nothing: the rig is not under the holder yet and must
  // not be pulled there.
  e.gm->BringTheViewHome();
  EXPECT_FALSE(rig.is_child_of(*e.refs->fps_Holder)) << "a view outside the level stays where it is";

  e.throw_out();
  e.strike(*body, body->transform().position());
  run(0.5f);
  ASSERT_TRUE(rig.is_child_of(e.level->transform())) << "the view rides with the boss";
  // The order matters. The rig hangs under the level at this point, so hiding the level first
  // would hide the camera with it and leave the home screen without a main camera.
  e.gm->BringTheViewHome();
  e.level->set_active(false);
  EXPECT_EQ(rig.parent(), e.refs->fps_Holder.get());
  EXPECT_LT(math::distance(rig.local_position(), start.transform().local_position()), 1e-4f);
  ASSERT_NE(Camera::main(), nullptr) << "the home screen over the hidden level has a view";
  EXPECT_EQ(Camera::main()->transform().parent(), &rig);
}

// Takes the same throw and strike as the winning case. The one difference is the fail flag set
// beforehand, which must keep both the drive and the completion from starting.
TEST_F(Carrier, AWeaponStillFlyingAfterALossDoesNotStartTheEnding) {
  e.gm->gameFail = true;
  e.throw_out();
  e.strike(*body, body->transform().position());
  EXPECT_FALSE(drive->enabled());
  EXPECT_FALSE(e.gm->levelCompleted);
}

TEST_F(SetPieces, AShatterGivesItsPiecesBodiesAndPushesOnlyOnce) {
  e.show_level();
  SceneObject& vase = e.obj("Vase", e.level);
  e.obj("Intact", &vase);
  for (int i = 0; i < 4; ++i) e.obj("Piece", &vase, false);
  ExplodeObject& shatter = vase.add_component<ExplodeObject>();
  shatter.force = 2;
  shatter.set_enabled(false);
  headless::step();
  shatter.set_enabled(true);
  EXPECT_FALSE(vase.transform().child(0).object().active_self()) << "the intact vase is hidden";
  ASSERT_EQ(shatter.objectParts.size(), 4u);
  std::vector<Vec3> pushed;
  for (const ObjectRef& p : shatter.objectParts) {
    Rigidbody* body = p->get_component<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(p->active_self());
    // Zero frames are asked for, so the velocity read next is the push itself, before gravity or
    // contacts have had time to alter it.
    headless::step(0);
    pushed.push_back(body->velocity());
    EXPECT_GT(math::magnitude(body->velocity()), 0.5f) << "each piece is pushed";
  }
  // The component is already enabled, so this must not push again. Velocities are compared exactly
  // with the stored ones, which works because no frames run in between.
  shatter.set_enabled(true);  // already in pieces
  for (std::size_t i = 0; i < pushed.size(); ++i)
    EXPECT_EQ(shatter.objectParts[i]->get_component<Rigidbody>()->velocity(), pushed[i]);
}

// Ten boxes in rows of four fill rows 0 and 1 and two cells of row 2: the box at row 2, column 1
// has index 2 * 4 + 1 = 9. The remaining cells stay empty references, so code that walks the grid
// has to check each one.
TEST(CratesGrid, FillsRowByRowAndLeavesTheRestEmpty) {
  Encounter e;
  SceneObject& stack = e.obj("Stack", nullptr, false);
  for (int i = 0; i < 10; ++i) e.obj("Box" + std::to_string(i), &stack);
  Crates& grid = stack.add_component<Crates>();
  // The stack was created inactive and is switched on after its boxes and the grid are in place,
  // so the grid finds all ten when it fills.
  stack.set_active(true);
  ASSERT_EQ(grid.allBoxes.size(), 4u);
  EXPECT_EQ(grid.allBoxes[0][0]->name(), "Box0");
  EXPECT_EQ(grid.allBoxes[2][1]->name(), "Box9");
  EXPECT_FALSE(grid.allBoxes[2][2]);
  EXPECT_FALSE(grid.allBoxes[3][3]);
  grid.ApplyMinorForceOnAllBoxes();  // boxes without bodies are skipped, not a fault
}

}  // namespace
}  // namespace tb
