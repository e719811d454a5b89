// The fight at a group: strikes, kills and their group, civilians, rousing, stand-up, the route
// from group to group, and the opponents' strikes on the player.
#include <gtest/gtest.h>

#include "../helpers/encounter_fixture.h"
#include "platform/content/content.h"
#include "platform/input/input.h"

namespace tb {
namespace {

using testing::Encounter;

// Shared base for the tests below. They call the encounter's helpers and the components' methods
// directly and advance time with headless steps, so no test depends on real input or on a physical
// contact happening to occur.
class Opponents : public ::testing::Test {
 protected:
  tb::testing::PrefsSandbox sandbox;  // before the scene: Preferences reads from it
  Encounter e;

  // A group in front of the player with `n` opponents, shown and started.
  Encounter::Group group_of(int n, const std::string& name = "G1", Vec3 at = {0, 0, 10}) {
    // Opponents stand one unit apart along x, starting at `at`, in the order they are added. With
    // n = 3 and the default place they are at x = 0, 1 and 2, all at z = 10.
    Encounter::Group g = e.add_group(name, at);
    for (int i = 0; i < n; ++i) e.add_opponent(g, at + Vec3(float(i), 0, 0));
    return g;
  }
  // Looks the opponent up by its place under the container and not in the manager's lists, so the
  // index keeps meaning the same opponent after a kill has shortened aliveEnemies.
  OpponentController& opp(const Encounter::Group& g, int i) {
    return *g.container->transform().child(std::size_t(i)).object().get_component<OpponentController>();
  }
  // Sets the weapon's current group and nothing else. Unlike entering the group's trigger it
  // rouses nobody and leaves the walker and follower as they are, so a test that needs those
  // effects calls the route instead.
  void stand_at(const Encounter::Group& g) { e.weapon->currentGroup.reset(&g.object->transform()); }
};

// Both kinds of hit cost half the bar here: 50 / 100 for the body and 1 / 2 for the head. From
// 0.52 a body shot leaves 0.02, which still counts as a kill, while 0.53 leaves 0.03 and the
// opponent survives.
TEST_F(Opponents, HeadAndBodySharesAndTheKillThreshold) {
  struct Case {
    const char* name;
    bool head;
    float fill_before;
    float fill_after;
    bool killed;
  };
  // HammerPower 50 (stored default) against power 100; headHits 2 at play-through 0.
  const Case cases[] = {
      {"body shot takes HammerPower/power", false, 1.0f, 0.5f, false},
      {"head shot takes 1/headHits", true, 1.0f, 0.5f, false},
      {"a strike leaving exactly 0.02 kills", false, 0.52f, 0.02f, true},
      {"a strike leaving 0.03 does not", false, 0.53f, 0.03f, false},
  };
  // One opponent per case, so the damage of one row never carries into the next.
  Encounter::Group g = group_of(int(std::size(cases)));
  e.show_level();
  stand_at(g);
  ASSERT_EQ(e.weapon->HammerPower, 50);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    OpponentController& o = opp(g, int(i));
    ASSERT_TRUE(o.health) << "SetRef hands the bar over at start";
    o.health->set_fill_amount(c.fill_before);
    // Cash is compared as a difference, because it adds up over the rows and a kill in an earlier
    // row would otherwise show in later ones.
    const int cash = e.weapon->cash;
    e.throw_out();
    e.strike(c.head ? o.transform().find("Head")->object() : o.object(), o.transform().position());
    // A kill empties the bar, so the killing row expects 0 and not the 0.02 that the subtraction
    // alone would leave.
    EXPECT_NEAR(o.health->fill_amount(), c.killed ? 0 : c.fill_after, 1e-4f) << c.name;
    EXPECT_EQ(!o.alive, c.killed) << c.name;
    EXPECT_EQ(e.weapon->cash - cash, c.killed ? o.reward : 0) << c.name;
    EXPECT_FALSE(e.weapon->lockCollision) << c.name << ": the first opponent strike closes the throw";
    // A second opponent in the same flight is not resolved.
    OpponentController& next = opp(g, int((i + 1) % std::size(cases)));
    // The neighbour's index wraps round, so the last row uses opponent 0. The killed opponent,
    // index 2, is tried as the neighbour in row 1, before its own row, so the strike tested here
    // is never on a dead one.
    const float before = next.health->fill_amount();
    e.strike(next.object(), next.transform().position());
    EXPECT_EQ(next.health->fill_amount(), before) << c.name;
  }
  // One of the four rows kills. The dead opponent leaves aliveEnemies but stays in allEnemies,
  // hence 3 and 4.
  EXPECT_EQ(g.manager->aliveEnemies.size(), 3u);
  EXPECT_EQ(g.manager->allEnemies.size(), 4u);
}

// Follows a group to its end: the kills, the removal of the group from the list still to be
// fought, the pay, and the delayed start of the walk. The delay runs from the weapon's return, not
// from the killing strike.
TEST_F(Opponents, TheLastKillOfTheGroupReleasesThePlayerAtTheArrival) {
  Encounter::Group g1 = group_of(2, "G1");
  Encounter::Group g2 = group_of(1, "G2", {0, 0, 30});
  // Set by hand because this test never enters the group's trigger, which is what gives the walker
  // its target in the route tests.
  e.walker->target = g1.manager->endPoint;
  e.show_level();
  stand_at(g1);
  ASSERT_EQ(e.groups->OpponentGroups.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    OpponentController& o = opp(g1, i);
    // 0.01 is already under the kill threshold, so one body strike is enough to kill.
    o.health->set_fill_amount(0.01f + 0.0f);
    e.throw_out();
    e.strike(o.object(), o.transform().position());
    // False after the first kill and true after the second. It is set at the strike itself, before
    // the weapon is home.
    EXPECT_EQ(e.weapon->groupKilled, i == 1);
    // Needed in both rounds: the first return must not release the player, and the second starts
    // the wait measured below.
    e.bring_home();
  }
  EXPECT_TRUE(e.weapon->movementLocked);
  ASSERT_EQ(e.groups->OpponentGroups.size(), 1u);
  EXPECT_EQ(e.groups->OpponentGroups.front().get(), &g2.object->transform());
  EXPECT_EQ(e.weapon->cash, 2 * e.gm->E1_reward);
  EXPECT_FALSE(e.walker->move);
  // 1.3 s and then 0.1 s more put the two checks at 1.3 and 1.4 s, on either side of the 1.35 s
  // wait.
  headless::step_seconds(1.3f);
  EXPECT_FALSE(e.walker->move) << "the walk resumes 1.35 s after the arrival";
  headless::step_seconds(0.1f);
  EXPECT_TRUE(e.walker->move);
  EXPECT_TRUE(e.weapon->movementLocked) << "throwing stays locked until the next group";
}

// Here the current group and the victim's group differ. The kill has to be booked on the victim's
// group, and the flags that release the player must stay untouched, since the opponent at the
// player's own group is still alive.
TEST_F(Opponents, AKillCountsForTheOpponentsOwnGroupWhereverThePlayerStands) {
  Encounter::Group g1 = group_of(1, "G1");
  Encounter::Group g2 = group_of(1, "G2", {0, 0, 30});
  e.show_level();
  e.gm->aliveOpponents = e.gm->totalOpponents = 2;  // counted by the level's environment loader
  stand_at(g1);
  OpponentController& far = opp(g2, 0);
  far.health->set_fill_amount(0.01f);
  e.throw_out();
  e.strike(far.object(), far.transform().position());
  EXPECT_FALSE(far.alive);
  EXPECT_EQ(g1.manager->aliveEnemies.size(), 1u);
  EXPECT_TRUE(g2.manager->aliveEnemies.empty());
  ASSERT_EQ(e.groups->OpponentGroups.size(), 1u) << "the emptied far group is no longer to be fought";
  EXPECT_EQ(e.groups->OpponentGroups.front().get(), &g1.object->transform());
  EXPECT_FALSE(e.weapon->groupKilled) << "the group the player stands at is not cleared";
  EXPECT_FALSE(e.weapon->continueMovement);

  // Its trigger no longer holds the rig, and nobody dead is roused.
  e.follower->resume();
  // The follower is resumed and the walker set moving first, so that a trigger which still held
  // the rig would show up as a change in the checks below.
  e.walker->move = true;
  e.route->on_trigger_enter(*g2.trigger->get_component<BoxCollider>());
  EXPECT_FALSE(far.moveTowardsPlayer);
  EXPECT_FALSE(e.follower->is_paused());
  EXPECT_TRUE(e.walker->move);
  // Entering the cleared group still hands the walker that group's end point, so the rig walks on
  // through it.
  EXPECT_EQ(e.walker->target.get(), g2.manager->endPoint.get());
}

TEST_F(Opponents, ACivilianHitFailsTheLevelAndStopsEveryOpponent) {
  Encounter::Group g = group_of(2);
  FriendController& girl = e.add_civilian(g, {2, 0, 10});
  girl.object().set_tag("girl");
  e.show_level();
  stand_at(g);
  // Both are roused directly, without the wait between opponents. They have to be moving before
  // the hit, or the later check that they have stopped would pass without proving anything.
  for (int i = 0; i < 2; ++i) e.weapon->OpponentDetected(opp(g, i).transform());
  ASSERT_TRUE(opp(g, 0).moveTowardsPlayer);
  e.throw_out();
  e.strike(girl.object(), girl.transform().position());
  EXPECT_TRUE(e.gm->gameFail);
  EXPECT_TRUE(girl.dead);
  EXPECT_FALSE(girl.canvs->active_self());
  EXPECT_TRUE(e.weapon->pullBack);
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(opp(g, i).moveTowardsPlayer) << "stopsEnemies reached opponent " << i;
  // The fail screen is looked for at 0.9 s and again at 1.1 s, so it has to appear about one
  // second after the hit.
  headless::step_seconds(0.9f);
  EXPECT_FALSE(e.ui->LevelFailScreen->active_self());
  headless::step_seconds(0.2f);
  EXPECT_TRUE(e.ui->LevelFailScreen->active_self());

  // Nothing rouses or strikes any more once the level is lost.
  const float health = e.ui->playerFiller->fill_amount();
  opp(g, 1).DamagePlayer();
  EXPECT_EQ(e.ui->playerFiller->fill_amount(), health);
  e.weapon->OpponentDetected(opp(g, 0).transform());
  EXPECT_FALSE(opp(g, 0).moveTowardsPlayer);
}

// Opponent 0 is roused on entry. Opponent 2 is checked at 0.95 s and at 1.05 s: had the dead
// opponent 1 taken a turn of its own, opponent 2 would still be waiting at the second check.
TEST_F(Opponents, AGroupIsRousedOneSecondApartSkippingTheDead) {
  Encounter::Group g = group_of(3);
  e.show_level();
  opp(g, 1).alive = false;  // killed from afar before the player arrived
  opp(g, 1).health->set_fill_amount(0);
  // The trigger is entered by handing its collider to the route, so the rig does not have to be
  // walked there first.
  e.route->on_trigger_enter(*g.trigger->get_component<BoxCollider>());
  EXPECT_EQ(e.weapon->currentGroup.get(), &g.object->transform());
  EXPECT_TRUE(e.follower->is_paused());
  EXPECT_FALSE(e.walker->move);
  EXPECT_EQ(e.walker->target.get(), g.manager->endPoint.get()) << "the walk after the group has a target";
  EXPECT_TRUE(opp(g, 0).moveTowardsPlayer);
  EXPECT_FALSE(opp(g, 2).moveTowardsPlayer);
  headless::step_seconds(0.95f);
  EXPECT_FALSE(opp(g, 2).moveTowardsPlayer);
  headless::step_seconds(0.1f);
  EXPECT_TRUE(opp(g, 2).moveTowardsPlayer) << "the dead one in between costs no wait";
  EXPECT_FALSE(opp(g, 1).moveTowardsPlayer);
}

// The first opponent is roused on entry, before the loss. The 2.5 s that follow are longer than
// the two one-second waits the others would need, so their standing still shows that the rousing
// was cut short.
TEST_F(Opponents, RousingStopsWhenTheLevelIsLost) {
  Encounter::Group g = group_of(3);
  e.show_level();
  e.route->on_trigger_enter(*g.trigger->get_component<BoxCollider>());
  e.gm->gameFail = true;
  headless::step_seconds(2.5f);
  // It keeps moving because the test sets just the gameFail flag. Stopping roused opponents is a
  // separate step that belongs to the loss itself, as the civilian test shows.
  EXPECT_TRUE(opp(g, 0).moveTowardsPlayer);
  EXPECT_FALSE(opp(g, 1).moveTowardsPlayer);
  EXPECT_FALSE(opp(g, 2).moveTowardsPlayer);
}

TEST_F(Opponents, AStruckSurvivorStandsUpOneSecondAfterTheCatch) {
  Encounter::Group g = group_of(1);
  e.show_level();
  stand_at(g);
  OpponentController& o = opp(g, 0);
  Animator& anim = *o.object().get_component<Animator>();
  anim.controller = testing::opponent_controller_asset();
  // Taken before the strike, because the stand-up must return the opponent to this height whatever
  // height the ragdoll rests at.
  const float height = o.transform().position().y;
  e.throw_out();
  e.strike(o.object(), o.transform().position());
  EXPECT_NEAR(o.health->fill_amount(), 0.5f, 1e-4f);
  EXPECT_FALSE(o.standing);
  EXPECT_FALSE(anim.enabled()) << "knocked back as a ragdoll";
  EXPECT_FALSE(o.forcePoint->is_kinematic);
  // The ragdoll comes to rest somewhere else.
  o.forcePoint->transform().set_position(o.transform().position() + Vec3(1, 0.4f, 2));
  o.forcePoint->is_kinematic = true;
  const Vec3 rest = o.forcePoint->transform().position();
  e.bring_home();
  // Checks at 0.9 s and 1.05 s after the catch bracket the one-second wait. The animator must stay
  // off until then, or it would drive the bones while the body still lies there.
  headless::step_seconds(0.9f);
  EXPECT_FALSE(anim.enabled());
  headless::step_seconds(0.15f);
  EXPECT_TRUE(anim.enabled());
  EXPECT_NEAR(o.transform().position().x, rest.x, 1e-3f);
  EXPECT_NEAR(o.transform().position().z, rest.z, 1e-3f);
  EXPECT_NEAR(o.transform().position().y, height, 1e-3f) << "back at the height it was struck at";
  // The stand-up animation's last event walks it again.
  o.ContinueWalk();
  EXPECT_TRUE(o.moveTowardsPlayer && o.standing && o.alive);
  EXPECT_EQ(o.object().layer(), 11);
}

// Takes the route through its whole cycle: held at the first group, released by its last kill,
// stopped again at the exit, carried to the start point of the second group, and walking once
// more.
TEST_F(Opponents, TheRouteStopsAtAGroupAndJumpsFromItsExitToTheNext) {
  Encounter::Group g1 = group_of(1, "G1");
  Encounter::Group g2 = group_of(1, "G2", {0, 0, 30});
  SceneObject& exit = e.obj("exit", g1.object);
  exit.set_tag("exitPoint");
  exit.add_component<BoxCollider>().is_trigger = true;
  e.show_level();
  e.route->on_trigger_enter(*g1.trigger->get_component<BoxCollider>());
  EXPECT_EQ(e.weapon->currentGroup.get(), &g1.object->transform());
  OpponentController& o = opp(g1, 0);
  o.health->set_fill_amount(0.01f);
  e.throw_out();
  e.strike(o.object(), o.transform().position());
  e.bring_home();
  // Just past the 1.35 s wait after the weapon's return. The walker has to be moving before the
  // exit is entered, or the stop there could not be seen.
  headless::step_seconds(1.4f);
  ASSERT_TRUE(e.walker->move);

  e.route->on_trigger_enter(*exit.get_component<BoxCollider>());
  EXPECT_FALSE(e.walker->move);
  EXPECT_TRUE(e.route->rotateTowardsTarget);
  // Read before the jump begins, so the rig is measured against a fixed point.
  const Vec3 landing = g2.manager->startPoint->position();
  headless::step_seconds(1.0f);
  EXPECT_GT(math::distance(e.refs->FPS->position(), landing), 0.5f) << "the jump takes 2 s";
  // Brings the total to 2.05 s, just past the end of the jump.
  headless::step_seconds(1.05f);
  EXPECT_TRUE(e.walker->move) << "landed: walking in to the next group";
  EXPECT_EQ(e.walker->target.get(), g2.manager->endPoint.get());
  // Throwing was locked when the last opponent of the first group fell and is given back on
  // landing, before the second group's trigger is reached.
  EXPECT_FALSE(e.weapon->movementLocked);
  headless::step(2);
  EXPECT_FALSE(e.route->rotateTowardsTarget);
}

// Two opponents start at mirrored places and differ in strikeDistance alone, so the difference in
// where they end up comes from that field.
TEST_F(Opponents, AFighterWithAStrikeDistanceStopsThereAndStrikes) {
  Encounter::Group g = e.add_group("G1", {0, 0, 10});
  OpponentController& near = e.add_opponent(g, {-2, 0, 8});
  OpponentController& plain = e.add_opponent(g, {2, 0, 8});
  near.strikeDistance = 1.6f;
  e.show_level();
  near.moveTowardsPlayer = plain.moveTowardsPlayer = true;
  const Vec3 player = e.refs->FPS->position();
  // Distance over the ground. Height is left out, so a player and an opponent with their origins
  // at different heights still compare correctly.
  auto ground = [&](const OpponentController& o) {
    const Vec3 p = o.transform().position();
    return std::hypot(p.x - player.x, p.z - player.z);
  };
  // Long enough for both to finish their approach. The first must still be at 1.6 at the end, so
  // overshooting or creeping closer after the stop would fail too.
  headless::step_seconds(14);
  EXPECT_FALSE(near.moveTowardsPlayer);
  EXPECT_NEAR(ground(near), 1.6f, 0.02f);
  EXPECT_TRUE(near.object().get_component<Animator>()->get_bool("attack"));
  EXPECT_FALSE(near.object().get_component<Animator>()->get_bool("walk"));
  EXPECT_LT(ground(plain), 1.0f) << "without one it walks on until something stops it";
}

TEST_F(Opponents, TheViewTurnsByYawOnlyWithAUnitRotation) {
  e.show_level();
  // Equal offsets in x and z give a yaw of 45 degrees. The 4 units of height would tilt the view
  // if they were used, and then the x and z parts of the quaternion would not be zero.
  e.route->target = e.refs->fps_Holder->position() + Vec3(10, 4, 10);
  e.route->rotateTowardsTarget = true;
  headless::step();
  const Quat q = e.route->targetRotation;
  EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
  EXPECT_NEAR(q.x, 0, 1e-6f);
  EXPECT_NEAR(q.z, 0, 1e-6f);
  EXPECT_NEAR(math::euler_angles(q).y, 45, 1e-2f);
}

// Each strike takes a third of the bar: 1, 2/3, 1/3, then empty. The level is still open at 1/3
// and is lost with the third strike, which also clears the striker's own alive flag.
TEST_F(Opponents, StrikesOnThePlayerFailTheLevelOnTheThird) {
  Encounter::Group g = group_of(2);
  e.show_level();
  OpponentController& a = opp(g, 0);
  OpponentController& b = opp(g, 1);
  b.moveTowardsPlayer = true;
  a.DamagePlayer();
  a.DamagePlayer();
  EXPECT_NEAR(e.ui->playerFiller->fill_amount(), 1.0f / 3, 1e-4f);
  EXPECT_FALSE(e.gm->gameFail);
  EXPECT_TRUE(b.moveTowardsPlayer);
  a.DamagePlayer();
  EXPECT_TRUE(e.gm->gameFail);
  EXPECT_FALSE(a.alive);
  EXPECT_FALSE(b.moveTowardsPlayer) << "stopsEnemies stopped the others";
  EXPECT_FALSE(e.ui->playerFiller->object().parent()->active_self());
}

// The play-through picks the entry of a three-entry table and is clamped to 0..2. So 2 and 7 both
// read the last entries, 200 and 4, and -3 reads the first, 100 and 2.
TEST_F(Opponents, TuningIsReadAtTheClampedPlayThrough) {
  Encounter::Group g = e.add_group("G1", {0, 0, 10});
  OpponentController& e3 = e.add_opponent(g, {0, 0, 10}, OpponentCat::E3);
  e.gm->E3_power = {100, 150, 200};
  e.gm->E3_HeadShotDamage = {2, 3, 4};
  struct Case {
    int iteration;
    float power, headHits;
  };
  for (Case c : {Case{2, 200, 4}, Case{7, 200, 4}, Case{-3, 100, 2}}) {
    Preferences::Instance()->LevelsIteration(c.iteration);
    // Called again after each change because the opponent keeps the values it read earlier.
    e3.SetOpponentValues();
    EXPECT_EQ(e3.power, c.power) << c.iteration;
    EXPECT_EQ(e3.headHits, c.headHits) << c.iteration;
  }
  // Play-through 1 selects the zero in the middle. A head shot takes 1 / headHits, so the value
  // must come out positive, while CheckTuning still names the faulty table.
  e.gm->E3_HeadShotDamage = {2, 0, 4};
  Preferences::Instance()->LevelsIteration(1);
  e3.SetOpponentValues();
  EXPECT_GT(e3.headHits, 0) << "a zero entry never divides by zero";
  EXPECT_NE(e.gm->CheckTuning().find("E3_HeadShotDamage"), std::string::npos);
  e.gm->E3_HeadShotDamage = {2, 3};
  EXPECT_NE(e.gm->CheckTuning().find("three"), std::string::npos);
  e.gm->E3_HeadShotDamage = {2, 3, 4};
  EXPECT_EQ(e.gm->CheckTuning(), "");
}

TEST_F(Opponents, MissingHeldObjectsAreAContainedFault) {
  Encounter::Group g = e.add_group("G1", {0, 0, 10});
  OpponentController& o = e.add_opponent(g, {0, 0, 10});
  // The loop removes child 1 again and again, as later children move down after each removal,
  // until child 0 alone is left. The baseball fighter then has nothing to be dressed with.
  o.opponentType = OpponentType::Baseball;
  while (o.weaponHolder->child_count() > 1) destroy_now(o.weaponHolder->child(1).object());
  e.show_level();  // the dressing faults inside the start step; the frame goes on
  headless::step();
  EXPECT_EQ(o.weaponHolder->child_count(), 1u);
  bool logged = false;
  // Any matching line is enough, because other messages may be logged around it.
  for (const auto& line : sandbox.lines) logged |= line.level == LogLevel::error && line.text.find("OpponentController") != std::string::npos;
  EXPECT_TRUE(logged) << "the fault is reported against the opponent";
  EXPECT_TRUE(o.target) << "the walk target is still wanted after the dressing";
}

}  // namespace
}  // namespace tb

namespace tb {
namespace {

// Runs against the fixture content root. The resource cache is emptied after the root changes and
// again before it is restored, so that nothing loaded under one root is served under the other.
class ModelSwap : public Opponents {
 protected:
  void SetUp() override {
    previous_ = content::root();
    content::set_root(std::string(TB_SOURCE_DIR) + "/tests/fixtures/opponents");
    resources::clear();
  }
  void TearDown() override {
    resources::clear();
    content::set_root(previous_);
  }
  std::string previous_;
};

// Levels count from 0, so with three levels 2 is the last authored one and keeps its models, while
// 3 is past the end and swaps them.
TEST_F(ModelSwap, PastTheLastLevelPlainOpponentsAreSwappedAndListedOnceTheLevelShows) {
  struct Case {
    int level;
    bool swapped;
  };
  for (Case c : {Case{2, false}, Case{3, true}}) {
    SCOPED_TRACE(c.level);
    Encounter fresh;
    fresh.gm->totalLevels = 3;
    Preferences::Instance()->Level(c.level);
    Encounter::Group g = fresh.add_group("G1", {0, 0, 10});
    const Vec3 places[] = {{0, 0, 10}, {1, 0, 10}, {2, 0, 10}};
    // E3 sits between the two kinds that are swapped, so the order of the list afterwards shows
    // which opponents were replaced.
    const OpponentCat cats[] = {OpponentCat::E1, OpponentCat::E3, OpponentCat::E2};
    for (int i = 0; i < 3; ++i) {
      OpponentController& o = fresh.add_opponent(g, places[i], cats[i]);
      auto& swap = o.object().add_component<CharactersUpdation>();
      if (cats[i] == OpponentCat::E3) swap.enemy.reset(&o.object());  // other kinds keep their authored model
    }
    // Created, then hidden at once as the home state does.
    fresh.level->set_active(true);
    // The level is shown, hidden for a second and shown again, so the opponents are listed twice.
    // The counts must still be 3 and not 6, and no entry may point to a model that the swap has
    // destroyed.
    fresh.level->set_active(false);
    headless::step_seconds(1);
    fresh.level->set_active(true);
    headless::step();
    ASSERT_EQ(g.manager->aliveEnemies.size(), 3u);
    ASSERT_EQ(g.manager->allEnemies.size(), 3u);
    int models = 0;
    for (const Ref<Transform>& t : g.manager->aliveEnemies) {
      ASSERT_TRUE(t) << "every listed opponent is alive after the second listing";
      EXPECT_EQ(t->parent(), &g.container->transform());
      models += t->object().name().ends_with("New");
    }
    // E1 and E2 are replaced and E3 is not, hence 2. The survivor is then at index 0 and the new
    // models at 1 and 2.
    EXPECT_EQ(models, c.swapped ? 2 : 0);
    if (c.swapped) {
      // The new models go last, at the places of the ones they replaced.
      EXPECT_EQ(g.manager->aliveEnemies[1]->object().name(), "E1New");
      EXPECT_NEAR(math::distance(g.manager->aliveEnemies[1]->position(), places[0]), 0, 1e-4f);
      EXPECT_EQ(g.manager->aliveEnemies[2]->object().name(), "E2New");
    }
  }
}

}  // namespace
}  // namespace tb
