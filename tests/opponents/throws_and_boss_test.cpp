// Things thrown at the player and the boss monster: the arc, what a landing costs, knocking a held
// object out of the air, the monster's armour, defeat and ending, and which outcome wins a race.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../helpers/recorder.h"
#include "../helpers/encounter_fixture.h"
#include "opponents/ballistic_throws.h"
#include "opponents/explode_object.h"
#include "opponents/monster_controller.h"
#include "world/check_and_break.h"

namespace tb {
namespace {

using testing::Encounter;

// Smallest controller the monster tests need: the two triggers and a Legs layer with weight 1,
// whose weight the armour test reads back. It is parsed on the first call and shared from then on.
// A parse error throws, so a broken document does not pass as a missing animation.
std::shared_ptr<AnimatorController> monster_controller_asset() {
  static std::shared_ptr<AnimatorController> c = [] {
    nlohmann::json states = nlohmann::json::array({{{"name", "idle"}}});
    nlohmann::json doc = {
        {"parameters", nlohmann::json::array({{{"name", "throw"}, {"type", "trigger"}}, {{"name", "hit"}, {"type", "trigger"}}})},
        {"layers", nlohmann::json::array({{{"name", "Base"}, {"states", states}},
                                          {{"name", "Legs"}, {"weight", 1}, {"states", states}}})}};
    std::string error;
    auto parsed = AnimatorController::parse(doc, error);
    if (!parsed) throw std::runtime_error(error);
    return parsed;
  }();
  return c;
}

// Holds the encounter through a pointer so that a test can replace it halfway. After fresh_scene,
// references into the old scene are dangling, so groups, throwers and monsters have to be built
// again.
class Throws : public ::testing::Test {
 protected:
  // Declared ahead of scene_, so it is constructed first and destroyed last.
  tb::testing::PrefsSandbox sandbox;
  std::unique_ptr<Encounter> scene_;
  Encounter* e = nullptr;
  BoxCollider* playerTrigger = nullptr;

  Throws() { fresh_scene(); }

  // A new scene in place of the last one, for cases that each need their own.
  void fresh_scene() {
    // The old scene is destroyed before the new one is built. Assigning the new pointer alone
    // would construct the second encounter while the first still existed.
    scene_.reset();
    scene_ = std::make_unique<Encounter>();
    e = scene_.get();
    playerTrigger = &e->add_player_trigger();
  }

  float health() const { return e->ui->playerFiller->fill_amount(); }
  // Turns seconds into frames at 60 a second, rounded to the nearest: 0.2 s gives 12 frames and
  // 3.5 s gives 210.
  void run(float seconds) { headless::step(int(seconds * 60 + 0.5f)); }

  // A breakable object in the layout held objects and boss items share: a trigger with its
  // shatter beside it, the intact object (layer 18) as child 0 unless every child is a piece.
  SceneObject& breakable(SceneObject& o, bool monster_lev, int pieces = 3) {
    o.set_layer(2);
    BoxCollider& trigger = o.add_component<BoxCollider>();
    trigger.is_trigger = true;
    trigger.size = Vec3(0.4f);
    ExplodeObject& shatter = o.add_component<ExplodeObject>();
    shatter.MonsterLev = monster_lev;
    shatter.force = 2;
    // Starts disabled because enabling it is what breaks the object. The tests read this flag to
    // tell whether an item was hit.
    shatter.set_enabled(false);
    if (!monster_lev) {
      // Must be created before the pieces, since the tests take child 0 as the intact object and
      // the pieces from child 1 on.
      SceneObject& intact = e->obj("Intact", &o);
      intact.set_layer(18);
      intact.add_component<BoxCollider>().is_trigger = true;
    }
    // Pieces of a held object start inactive and appear when it breaks. Those of a boss item are
    // active from the start, because together they are what the player sees flying.
    for (int i = 0; i < pieces; ++i) e->obj("Piece" + std::to_string(i), &o, monster_lev).add_component<BoxCollider>();
    return o;
  }

  // A lamp thrower nine units ahead, its lamp in the hand and its throw not yet enabled.
  struct Thrower {
    OpponentController* o;
    ThrowAtTarget* lamp;
  };
  // Adds the opponent and turns it towards -z, where the player is. The lamp is built on the
  // weapon holder's child 2 and its throw is left disabled, so nothing flies until the opponent is
  // roused.
  Thrower thrower(Encounter::Group& g, Vec3 at = {0, 0, 9}) {
    OpponentController& o = e->add_opponent(g, at);
    o.opponentType = OpponentType::Lamp;
    o.transform().set_rotation(math::look_rotation({0, 0, -1}));
    o.weaponHolder->set_local_position({0.3f, 1.3f, 0.2f});
    SceneObject& held = breakable(o.weaponHolder->child(2).object(), false);
    ThrowAtTarget& t = held.add_component<ThrowAtTarget>();
    t.set_enabled(false);
    return {&o, &t};
  }

  void stand_at(const Encounter::Group& g) { e->weapon->currentGroup.reset(&g.object->transform()); }
};

// The expected figures follow from level-range ballistics. For 10 units at 23 degrees and gravity
// 1.5, speed is sqrt(10 * 1.5 / sin 46) = 4.57, duration is 10 / (4.57 * cos 23) = 2.38 and peak
// is (4.57 * sin 23)^2 / 3 = 1.06.
TEST_F(Throws, TheArcLandsOnTheTargetPointWithTheLaunchSpeedOfItsDistance) {
  struct Case {
    float distance, angle, gravity;
    float v, duration, peak;  // launch speed, seconds of flight, height over the line at half time
  };
  const Case cases[] = {
      {10, 23, 1.5f, 4.57f, 2.38f, 1.06f},
      {10, 10, 0.5f, 3.82f, 2.66f, 0.44f},
      {6, 23, 1.5f, 3.54f, 1.84f, 0.64f},
      {14, 10, 0.5f, 4.52f, 3.15f, 0.62f},
  };
  e->show_level();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.distance) + " at " + std::to_string(c.angle));
    const BallisticArc arc = BallisticArc::For(c.distance, c.angle, c.gravity);
    EXPECT_NEAR(std::hypot(arc.Vx, arc.Vy), c.v, 0.01f);
    EXPECT_NEAR(arc.flightDuration, c.duration, 0.01f);
    EXPECT_NEAR(arc.HeightAt(arc.flightDuration / 2, c.gravity), c.peak, 0.01f);

    // The same arc flown a frame at a time ends on the target point, whatever the player does.
    e->refs->FPS->set_position({0, 0, 0});
    const Vec3 target = e->refs->playerTargetPoint->position();
    SceneObject& item = e->obj("Item");
    // Placed at the target's own height, so the line between them is level and the peak can be
    // measured from target.y.
    item.transform().set_position(target + Vec3(0, 0, c.distance));
    // ThrowAtTargeT and ThrowAtTarget are two different components whose names differ in the case
    // of the last letter. This one is also found on the monster's items, the other is on the
    // lamps.
    ThrowAtTargeT& flight = item.add_component<ThrowAtTargeT>();
    flight.firingAngle = c.angle;
    flight.gravity = c.gravity;
    // Without a delay the frames below cover the flight itself.
    flight.initialDelay = 0;
    float highest = -1e9f;
    // Half a second longer than the flight, so the item must also stay at the target once it has
    // arrived. For the first case that is 172 frames.
    for (int f = 0; f < int((c.duration + 0.5f) * 60); ++f) {
      headless::step(1);
      highest = std::max(highest, item.transform().position().y - target.y);
    }
    EXPECT_LT(math::distance(item.transform().position(), target), 0.1f);
    EXPECT_NEAR(highest, c.peak, 0.05f);
    EXPECT_EQ(item.transform().parent(), e->refs->FPS.get()) << "flown in the rig's frame";
    destroy_now(item);
  }
}

// The bar goes from 1 to 2/3 in both cases. They differ in what the thrower does next: it walks in
// if it is standing and stays where it is if it has been knocked down.
TEST_F(Throws, ALandingLampCostsAThirdAndSendsAStandingThrowerIn) {
  struct Case {
    const char* name;
    bool standing;
  };
  for (const Case c : {Case{"standing", true}, Case{"knocked down", false}}) {
    SCOPED_TRACE(c.name);
    fresh_scene();
    Encounter::Group g = e->add_group("G", {0, 0, 0});
    Thrower t = thrower(g);
    e->show_level();
    stand_at(g);
    e->weapon->OpponentDetected(t.o->transform());
    // Changed after the rousing, so the throw is already under way and the lamp still lands.
    if (!c.standing) t.o->standing = false;
    run(4);
    EXPECT_NEAR(health(), 2.0f / 3, 1e-4f);
    EXPECT_EQ(t.o->moveTowardsPlayer, c.standing);
    EXPECT_FALSE(e->gm->gameFail);
    EXPECT_TRUE(e->ui->bloodScreen->active_self() == false) << "the blood overlay blinks off";
  }
}

// Both throwers are roused in the same frame. The limit is kept across the level and not per
// opponent, so the second one's throw component stays disabled.
TEST_F(Throws, OnlyTheFirstLampOfTheLevelIsThrown) {
  Encounter::Group g = e->add_group("G", {0, 0, 0});
  Thrower first = thrower(g, {-1, 0, 9});
  Thrower second = thrower(g, {1, 0, 9});
  e->show_level();
  stand_at(g);
  e->weapon->OpponentDetected(first.o->transform());
  e->weapon->OpponentDetected(second.o->transform());
  EXPECT_TRUE(first.lamp->enabled());
  EXPECT_FALSE(second.lamp->enabled()) << "later lamps are roused without any action";
}

// Checks the knock in stages: the lamp breaks at once, the weapon turns back shortly after, the
// thrower sets off later, and the player's bar is still full when the lamp would long have landed.
TEST_F(Throws, ALampKnockedOutOfTheAirShattersCostsNothingAndTheThrowerComesOn) {
  Encounter::Group g = e->add_group("G", {0, 0, 0});
  Thrower t = thrower(g);
  e->show_level();
  stand_at(g);
  e->weapon->OpponentDetected(t.o->transform());
  run(1);  // released and flying
  SceneObject& lamp = t.lamp->object();
  ASSERT_EQ(lamp.transform().parent(), e->refs->FPS.get());

  e->throw_out();
  e->weapon->transform().set_position({0, 1.5f, 5});  // well out on its flight
  // The collider handed over belongs to the intact child, not to the lamp's own trigger, so the
  // weapon has to find the throw from the child.
  e->weapon->on_trigger_enter(*lamp.child(0).get_component<BoxCollider>());
  EXPECT_FALSE(t.lamp->canThrow);
  EXPECT_FALSE(t.lamp->enabled());
  EXPECT_FALSE(lamp.child(0).active_self()) << "the intact lamp is hidden";
  for (std::size_t i = 1; i < lamp.transform().child_count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(lamp.child(i).active_self());
    EXPECT_TRUE(lamp.child(i).get_component<Rigidbody>()) << "each piece flies on a body of its own";
  }
  run(0.2f);
  EXPECT_TRUE(e->weapon->pullBack) << "the weapon turns back 0.1 s after the contact";
  // Still waiting 0.2 s after the contact; by 2.2 s it is on its way.
  EXPECT_FALSE(t.o->moveTowardsPlayer);
  run(2);
  EXPECT_TRUE(t.o->moveTowardsPlayer) << "disarmed, the thrower walks at the player";
  run(3);
  EXPECT_EQ(health(), 1);
  // Struck just as it reached the player: the contact still comes, to the disabled throw.
  t.lamp->on_trigger_enter(*playerTrigger);
  EXPECT_EQ(health(), 1);
}

TEST_F(Throws, AStruckThrowerDropsWhatItHoldsBeforeItIsThrown) {
  Encounter::Group g = e->add_group("G", {0, 0, 0});
  Thrower t = thrower(g);
  e->show_level();
  stand_at(g);
  e->weapon->OpponentDetected(t.o->transform());
  // Two frames are enough for the throw to start while the lamp is still held. The strike then has
  // to cancel a throw that is already enabled.
  headless::step(2);  // the throw waits out its delay in the hand
  e->throw_out();
  e->strike(t.o->object(), t.o->transform().position());
  EXPECT_FALSE(t.lamp->enabled());
  EXPECT_TRUE(t.lamp->object().get_component<ExplodeObject>()->enabled());
  run(4);
  EXPECT_EQ(health(), 1);
}

// With the bar at 1/3 a single lamp is enough to lose. The loss must have the same effects as one
// caused by a strike, and a second cause arriving afterwards must not start the ending again.
TEST_F(Throws, ALosingLandingStopsEveryOpponentAndFailsTheLevelOnce) {
  Encounter::Group g = e->add_group("G", {0, 0, 0});
  Thrower t = thrower(g);
  OpponentController& fighter = e->add_opponent(g, {2, 0, 3});
  e->show_level();
  stand_at(g);
  e->ui->playerFiller->set_fill_amount(1.0f / 3);
  fighter.moveTowardsPlayer = true;
  e->weapon->OpponentDetected(t.o->transform());
  run(3.5f);
  ASSERT_TRUE(e->gm->gameFail);
  EXPECT_FALSE(fighter.moveTowardsPlayer) << "the others stop as after a losing strike";
  EXPECT_FALSE(t.o->alive);
  EXPECT_FALSE(e->weapon->enabled());
  // An opponent whose attack animation was already swinging strikes after the loss.
  fighter.DamagePlayer();
  run(4);
  EXPECT_TRUE(e->ui->LevelFailScreen->active_self());
  EXPECT_EQ(audio::recorded_plays("gameOver2").size(), 1u) << "one loss ending";
}

// At 1/3 this strike would normally lose the level. The win was recorded first and must stand, so
// the strike neither sets gameFail nor touches the bar.
TEST_F(Throws, AWonLevelTakesNoMoreStrikes) {
  Encounter::Group g = e->add_group("G", {0, 0, 0});
  OpponentController& fighter = e->add_opponent(g, {0, 0, 1});
  e->show_level();
  e->ui->playerFiller->set_fill_amount(1.0f / 3);
  e->gm->levelCompleted = true;  // the finish line was reached; its completion call is pending
  fighter.DamagePlayer();
  EXPECT_FALSE(e->gm->gameFail);
  EXPECT_NEAR(health(), 1.0f / 3, 1e-6f);
}

// ---- The boss ----

class Boss : public Throws {
 protected:
  // The parts a test strikes or inspects. Everything is owned by the scene, so a Monster is no
  // longer usable after fresh_scene.
  struct Monster {
    MonsterController* m;
    ArmourReferences* armour;
    SceneObject* body;
    SceneObject* head;
  };

  // Builds the monster by hand with the parts its components refer to. References, tags and tuning
  // have to be in place before show_level starts the components, so tests change the tuning tables
  // first as well.
  Monster monster(MonsterCategory category) {
    SceneObject& o = e->obj("Monster", e->level);
    o.set_layer(19);
    o.transform().set_position({2, 0, 9});
    o.transform().set_rotation(math::look_rotation({0, 0, -1}));
    o.add_component<Animator>().controller = monster_controller_asset();
    MonsterController& m = o.add_component<MonsterController>();
    m.monsterCategory = category;
    ArmourReferences& armour = o.add_component<ArmourReferences>();
    SceneObject& hips = e->obj("Hips", &o);
    hips.set_layer(19);
    hips.transform().set_local_position({0, 1.5f, 0});
    Rigidbody& bone = hips.add_component<Rigidbody>();
    // Kinematic while the monster is alive. The armour test checks that defeat switches this off
    // and lets the body fall.
    bone.is_kinematic = true;
    bone.use_gravity = false;
    SceneObject& body = e->obj("Body", &hips);
    body.set_layer(19);
    body.add_component<BoxCollider>().size = {1.5f, 2, 1};
    SceneObject& head = e->obj("Head", &hips);
    head.set_layer(19);
    // This tag separates a head hit from a body hit; both parts are on layer 19.
    head.set_tag("head");
    head.transform().set_local_position({0, 1.6f, 0});
    head.add_component<BoxCollider>().size = Vec3(0.8f);
    m.forcePoint.reset(&bone);
    m.rightHand.reset(&e->obj("rightHand", &hips).transform());
    m.rightHand->set_local_position({-1, 0.8f, 0.4f});
    SceneObject& canvas = e->obj("Bar", &o);
    canvas.add_component<Canvas>().mode = CanvasMode::world;
    m.filler.reset(&e->obj("Fill", &canvas).add_component<Image>());
    armour.bodySkin.reset(&e->obj("bodySkin", &body));
    armour.helmetSkin.reset(&e->obj("helmetSkin", &head));
    // The armour pieces start hidden and the skins visible. Breaking at half health exchanges
    // them, with the helmet shown on the second monster alone.
    armour.body.reset(&e->obj("bodyArmour", &body, false));
    armour.helmet.reset(&e->obj("helmet", &head, false));

    // Kept under an inactive parent, so the rock does not take part in the scene itself. With one
    // entry in the list, every item thrown is a rock whichever entry is picked.
    SceneObject& templates = e->obj("Templates", nullptr, false);
    SceneObject& rock = breakable(e->obj("Rock", &templates), true);
    rock.add_component<CheckAndBreak>();
    e->refs->itemsToThrow = {ObjectRef(&rock)};
    return {&m, &armour, &body, &head};
  }

  // Gives every hit a throw of its own and sets once6 again, so a loop can land several hits in a
  // row without bringing the weapon home in between.
  void strike(SceneObject& part) {
    e->throw_out();
    e->weapon->once6 = true;
    e->strike(part, part.transform().position());
  }
};

TEST_F(Boss, SetUpPutsTheDisplayAndTheWeaponInBossModeAndThrowsAtOnce) {
  Monster b = monster(MonsterCategory::Monster_B2);
  // Read before the level is shown, because the monster's set-up multiplies both speeds by 1.3.
  const float throwSpeed = e->weapon->weaponThrowSpeed, pullSpeed = e->weapon->weaponPullBackSpeed;
  // Set moving first, so the check below proves that the set-up stopped it.
  e->walker->move = true;
  e->show_level();
  headless::step(1);
  MonsterController& m = *b.m;
  EXPECT_EQ(m.power, e->gm->B2_power[0]);
  EXPECT_EQ(m.reward, e->gm->B2_reward);
  EXPECT_FALSE(e->ui->OpponentsPanel().active_self());
  EXPECT_FALSE(e->ui->CashPanel().active_self());
  EXPECT_TRUE(e->ui->HealthBarFrame().active_self());
  EXPECT_TRUE(e->weapon->bossLevel);
  EXPECT_FALSE(e->walker->move);
  EXPECT_FLOAT_EQ(e->weapon->weaponThrowSpeed, throwSpeed * 1.3f);
  EXPECT_FLOAT_EQ(e->weapon->weaponPullBackSpeed, pullSpeed * 1.3f);
  ASSERT_TRUE(m.currentItem) << "the first item comes at once";
  EXPECT_EQ(m.currentItem->tag(), "monsterWeapon");
  EXPECT_EQ(m.currentItem->transform().parent(), m.rightHand.get());
  EXPECT_TRUE(m.currentItem->get_component<ThrowAtTargeT>());

  // The next item comes after 5, 6 or 7 whole seconds, never in between; each lives 5 s.
  ObjectRef first = m.currentItem;
  // When the first item is destroyed both references become null and compare equal, so the loop
  // runs on until a new item is made. The cap of 540 frames ends it if none comes.
  int frames = 0;
  while (m.currentItem.get() == first.get() && frames < 9 * 60) headless::step(1), ++frames;
  EXPECT_FALSE(first) << "gone 5 s after it was made";
  // The extra frame is the one stepped before the count began. The tolerance of 0.05 s allows
  // three frames either way.
  const float seconds = float(frames + 1) / 60;
  EXPECT_NEAR(seconds, std::round(seconds), 0.05f);
  EXPECT_GE(std::round(seconds), 5);
  EXPECT_LE(std::round(seconds), 7);
}

TEST_F(Boss, EachItemThatLandsCostsAQuarterAndTheFourthEndsTheFight) {
  Monster b = monster(MonsterCategory::Monster_B1);
  e->show_level();
  headless::step(1);
  // An interval lasts at least 5 s, so in these 4 s one item can land and no more: 1 - 0.25 =
  // 0.75.
  run(4);
  EXPECT_NEAR(health(), 0.75f, 1e-4f);
  EXPECT_FALSE(e->gm->gameFail);

  // Stands in for the second and third landings, so the next item to arrive is the deciding one.
  // The 7 s leave room for the rest of the interval and for the flight.
  e->ui->playerFiller->set_fill_amount(0.25f);
  run(7);
  ASSERT_TRUE(e->gm->gameFail);
  EXPECT_FALSE(b.m->generate) << "the fight is over for the monster too";
  EXPECT_FALSE(b.m->enabled());
  EXPECT_FALSE(e->ui->HealthBarFrame().active_self());
  run(4);
  EXPECT_TRUE(e->ui->LevelFailScreen->active_self());
  EXPECT_FALSE(e->gm->levelCompleted);
}

TEST_F(Boss, TheWeaponKnocksAnItemOutOfTheAir) {
  Monster b = monster(MonsterCategory::Monster_B1);
  e->show_level();
  headless::step(1);
  ObjectRef item = b.m->currentItem;
  run(1.5f);  // in flight
  ASSERT_TRUE(item);
  BoxCollider& hammer = e->weapon->object().require_component<BoxCollider>();
  // The same contact is tried twice. With the weapon in the hand it must do nothing; after
  // throw_out it breaks the item and turns the weapon back.
  item->get_component<CheckAndBreak>()->on_trigger_enter(hammer);
  EXPECT_FALSE(item->get_component<ExplodeObject>()->enabled()) << "the hammer at rest in the hand is no shield";
  e->throw_out();
  item->get_component<CheckAndBreak>()->on_trigger_enter(hammer);
  EXPECT_TRUE(e->weapon->pullBack);
  EXPECT_FALSE(item->get_component<ThrowAtTargeT>()->enabled());
  EXPECT_TRUE(item->get_component<ExplodeObject>()->enabled());
  // This ends about 4.5 s after the first item was made, before the next can come at 5 s, so a
  // full bar speaks for this item alone.
  run(3);
  EXPECT_EQ(health(), 1);
}

// With a power of 500 a body shot takes 50 / 500 = 0.1. Four shots leave 0.6, the fifth reaches
// 0.5 and breaks the armour, nine leave 0.1 and the tenth defeats the monster.
TEST_F(Boss, ArmourBreaksAtHalfHealthWithTheHelmetOfTheSecondMonsterOnly) {
  for (MonsterCategory category : {MonsterCategory::Monster_B1, MonsterCategory::Monster_B2}) {
    SCOPED_TRACE(category == MonsterCategory::Monster_B1 ? "B1" : "B2");
    fresh_scene();
    e->gm->B1_power = e->gm->B2_power = {500, 600, 700};
    e->gm->B1_reward = 30;
    e->gm->B2_reward = 40;
    Monster b = monster(category);
    e->show_level();
    headless::step(1);
    ASSERT_EQ(e->weapon->HammerPower, 50);
    const int cash = e->weapon->cash;
    for (int shot = 1; shot <= 4; ++shot) strike(*b.body);
    EXPECT_NEAR(b.m->filler->fill_amount(), 0.6f, 1e-4f);
    EXPECT_TRUE(b.armour->bodySkin->active_self());
    strike(*b.body);  // the fifth body shot: down to half
    // The reward is paid when the armour breaks, not at the defeat. The last check of the loop
    // compares with the same amount, so a second payment would fail it.
    EXPECT_EQ(e->weapon->cash - cash, b.m->reward);
    EXPECT_FALSE(b.armour->bodySkin->active_self());
    EXPECT_TRUE(b.armour->body->active_self());
    EXPECT_EQ(b.armour->helmet->active_self(), category == MonsterCategory::Monster_B2);
    // The hit reaction: the sway and the throwing stop until the animation hands back.
    EXPECT_EQ(b.m->anim->layer_weight(b.m->anim->get_layer_index("Legs")), 0);
    // Called by hand for the hit animation, which would otherwise give the Legs layer its weight
    // back.
    b.m->ResetMonster();
    EXPECT_EQ(b.m->anim->layer_weight(b.m->anim->get_layer_index("Legs")), 1);

    for (int shot = 6; shot <= 9; ++shot) strike(*b.body);
    EXPECT_FALSE(e->gm->levelCompleted);
    strike(*b.body);  // the tenth: defeated
    run(0.1f);
    EXPECT_TRUE(e->gm->levelCompleted);
    EXPECT_FALSE(b.m->generate);
    EXPECT_FALSE(b.m->forcePoint->is_kinematic);
    EXPECT_EQ(e->weapon->cash - cash, b.m->reward) << "a monster pays once";
  }
}

// The body share is 50 / 500 = 0.1 and the second monster's entry is 3, so the bar falls to 0.7.
// Reading the first monster's entry would leave 0.8, and the 1/headHits rule of ordinary opponents
// about 0.67.
TEST_F(Boss, AHeadShotTakesTheBodyShareTimesTheMonstersHeadShotEntry) {
  e->gm->B1_power = e->gm->B2_power = {500, 600, 700};
  e->gm->B1_HeadShotDamage = {2, 3, 4};
  e->gm->B2_HeadShotDamage = {3, 4, 5};
  Monster b = monster(MonsterCategory::Monster_B2);
  e->show_level();
  headless::step(1);
  strike(*b.head);
  EXPECT_NEAR(b.m->filler->fill_amount(), 1 - 0.1f * 3, 1e-4f);
}

TEST_F(Boss, ALostLevelTakesNoMoreHitsOnTheMonster) {
  Monster b = monster(MonsterCategory::Monster_B1);
  e->show_level();
  headless::step(1);
  // Nearly empty, so that a hit which still counted would show as a change in the bar or as a
  // completed level.
  b.m->filler->set_fill_amount(0.05f);
  // The loss ending has run: the weapon controller is disabled, but contacts still reach it.
  e->gm->gameFail = true;
  e->weapon->set_enabled(false);
  strike(*b.body);
  run(4);
  EXPECT_FALSE(e->gm->levelCompleted);
  EXPECT_NEAR(b.m->filler->fill_amount(), 0.05f, 1e-6f);
}

// Level 9 is the last of ten. Winning there raises the play-through from 0 to 1 and from 1 to 2
// while the level stays at 9; from 2 both go back to 0. A stored 5 is out of range and is treated
// like 2.
TEST_F(Boss, TheEndingAfterTheLastAuthoredLevelCountsThePlayThroughs) {
  struct Case {
    int level, iteration;
    int level_after, iteration_after;
  };
  const Case cases[] = {
      {9, 0, 9, 1}, {9, 1, 9, 2}, {9, 2, 0, 0},  // the boss after the last of ten levels
      {4, 0, 4, 0},                              // any other boss leaves the counter alone
      {9, 5, 0, 0},                              // a damaged counter starts over
  };
  Monster b = monster(MonsterCategory::Monster_B1);
  e->gm->totalLevels = 10;
  e->show_level();
  headless::step(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.iteration));
    Preferences& p = *Preferences::Instance();
    p.Level(c.level);
    p.LevelsIteration(c.iteration);
    // Called directly and repeatedly on one monster. That works because each row writes its own
    // level and play-through first, so no row depends on what the one before it left behind.
    b.m->BankKro();
    EXPECT_EQ(p.Level(), c.level_after);
    EXPECT_EQ(p.LevelsIteration(), c.iteration_after);
  }
  // The ending also stops the throwing and removes the item in hand or in flight, so nothing can
  // hit the player after the win.
  EXPECT_FALSE(b.m->generate);
  EXPECT_FALSE(b.m->currentItem);
}

}  // namespace
}  // namespace tb
