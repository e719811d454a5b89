#include <gtest/gtest.h>

#include <tuple>

#include "bot/bot.h"
#include "bot/sight.h"
#include "../helpers/encounter_fixture.h"
#include "opponents/ballistic_throws.h"
#include "opponents/explosion.h"
#include "world/set_pieces.h"
#include "platform/log/log.h"
#include "platform/time/time.h"
#include "../helpers/play_scene.h"

namespace tb::testing {
namespace {

using bot::Autoplay;
using Phase = Autoplay::Phase;

// Drives the bot and the engine frame by frame until `until` holds or `frames` ran out.
template <class Pred>
bool drive(Autoplay& b, int frames, Pred until) {
  for (int i = 0; i < frames; ++i) {
    b.before_frame();
    headless::step(1);
    b.after_frame(headless::kFrameTime);
    if (until()) return true;
  }
  return false;
}

struct PrintedLines {
  std::vector<std::string> lines;
  int id = log_add_sink([this](LogLevel level, std::string_view text) {
    if (level == LogLevel::print) lines.emplace_back(text);
  });
  ~PrintedLines() { log_remove_sink(id); }
};

TEST(BotReport, LineFormats) {
  bot::LevelResult won{3, true, 42.25, 2535, 120, ""};
  bot::LevelResult lost{4, false, 300, 18000, 0, "neither won nor failed within 300 s"};
  EXPECT_EQ(bot::level_line(won), "level 3: won in 42.2 s (frames 2535), cash +120");
  EXPECT_EQ(bot::level_line(lost), "level 4: failed in 300.0 s (frames 18000), cash +0");
  bot::LevelResult boss{5, true, 31.5, 1890, 40, "", true};
  EXPECT_EQ(bot::level_line(boss), "boss 5: won in 31.5 s (frames 1890), cash +40");
  bot::Summary s{2, 1, 1, 120, 20535, 342.25};
  EXPECT_EQ(bot::summary_line(s, 0.5),
            "autoplay: played=2 won=1 failed=1 cash=120 frames=20535 sim_seconds=342.25 wall_seconds=0.500 "
            "speed=684.5");
  EXPECT_EQ(bot::summary_line(bot::Summary{}, 0),
            "autoplay: played=0 won=0 failed=0 cash=0 frames=0 sim_seconds=0.00 wall_seconds=0.000 speed=0.0");
}

class BotFlowTest : public GameTest {};

TEST_F(BotFlowTest, PressesPlayFromHomeAndTapsAwayTheTutorial) {
  PlayScene s;
  s.open();
  ASSERT_TRUE(s.ui->homeScreen->active_self());
  Autoplay b;
  ASSERT_TRUE(drive(b, 120, [&] { return !s.ui->homeScreen->active_self(); }));
  EXPECT_EQ(stored().JustLoaded(), -1);
  EXPECT_TRUE(s.gm->currentLevel->active_self());
  // The first level's hint stops time until a tap; the bot taps it away and the level runs.
  ASSERT_TRUE(s.ui->tutorial->active_self());
  ASSERT_TRUE(drive(b, 10, [&] { return time::scale() == 1.0f; }));
  TutorialReferences& hints = *s.ui->tutorial->get_component<TutorialReferences>();
  EXPECT_FALSE(hints.handsAndGesture->active_self());
  drive(b, 3, [] { return false; });
  EXPECT_FALSE(input::pointer_held());
  EXPECT_NE(b.phase(), Phase::between);  // the attempt has begun
}

TEST_F(BotFlowTest, CollectsOnTheCompletionScreenThenReportsTheLevel) {
  store([](Preferences& p) { p.Level(1); });
  PlayScene s;
  s.open();
  PrintedLines printed;
  bot::Config c;
  c.levels = 1;
  Autoplay b(c);
  ASSERT_TRUE(drive(b, 120, [&] { return b.phase() == Phase::level; }));
  const int cash_before = stored().Cash();
  s.gm->LevelComplete(0);
  ASSERT_TRUE(drive(b, 30, [&] { return b.phase() == Phase::outcome; }));
  EXPECT_TRUE(s.collectBtn->enabled());  // the reward is looked at before it is collected
  ASSERT_TRUE(drive(b, 180, [&] { return !s.collectBtn->enabled(); }));  // after the count-up
  EXPECT_TRUE(s.ui->cashAnimationObject->active_self());
  ASSERT_TRUE(drive(b, 600, [&] { return b.done(); }));
  ASSERT_EQ(b.results().size(), 1u);
  const bot::LevelResult& r = b.results()[0];
  EXPECT_TRUE(r.won);
  EXPECT_EQ(r.number, 2);  // as the HUD reads: LEVEL 2
  EXPECT_EQ(r.cash, stored().Cash() - cash_before);
  EXPECT_GT(r.cash, 0);
  ASSERT_EQ(printed.lines.size(), 1u);
  EXPECT_EQ(printed.lines[0], bot::level_line(r));
}

TEST_F(BotFlowTest, ALevelWithoutOutcomeFailsAtTheTimeLimit) {
  store([](Preferences& p) { p.Level(1); });
  PlayScene s;
  s.open();
  bot::Config c;
  c.levels = 3;
  c.level_time_limit = 2;
  Autoplay b(c);
  // No restart button to press in this scene: the bot stops rather than wait for ever.
  ASSERT_TRUE(drive(b, 600, [&] { return b.done(); }));
  ASSERT_EQ(b.results().size(), 1u);
  const bot::LevelResult& r = b.results()[0];
  EXPECT_FALSE(r.won);
  EXPECT_NEAR(r.seconds, 2, 0.05);
  EXPECT_EQ(r.reason, "neither won nor failed within 2 s");
  EXPECT_FALSE(input::pointer_held());
  EXPECT_EQ(b.summary().failed, 1);
}

TEST_F(BotFlowTest, APlayThatLeadsNowhereStopsAtTheIdleLimit) {
  // The odd boss is not authored here: Play stays on the home screen.
  store([](Preferences& p) { p.Level(9); p.BossLevel(1); });
  PlayScene s;
  s.open();
  bot::Config c;
  c.idle_time_limit = 5;
  Autoplay b(c);
  ASSERT_TRUE(drive(b, 6 * 60, [&] { return b.done(); }));
  EXPECT_TRUE(s.ui->homeScreen->active_self());
  EXPECT_TRUE(b.results().empty());
}

// At home the bot taps the damage upgrade while the cash shown covers its price, at most the two
// the shop sells a visit (a third tap would open the limit's alert), then Play.
TEST_F(BotFlowTest, BuysTheDamageUpgradeWhileTheCashShownCoversItThenPlays) {
  for (const auto& [cash, damage, left] : {std::tuple{1000, 70, 700}, {250, 60, 150}, {99, 50, 99}}) {
    store([cash = cash](Preferences& p) {
      p.JustLoaded(1);  // the boot's, so the home screen shows
      p.Level(1);
      p.Cash(cash);
      p.WeaponDamage(50);
      p.CurrentCashRequiredIndexForDamageUpgrade(1);
    });
    PlayScene s;
    Button& upgrade = s.shop_button(true);
    RectTransform& r = upgrade.object().add_component<RectTransform>();
    r.anchored_position = {0, 200};
    r.size_delta = {300, 120};
    Binding buy;
    buy.target_object.reset(&s.gm->object());
    buy.method = "UpgradeDamage";
    buy.arg = BindingArg::control;
    upgrade.on_click.push_back(buy);
    s.open();
    ASSERT_TRUE(s.ui->cashText->object().active_in_hierarchy());
    Autoplay b;
    ASSERT_TRUE(drive(b, 300, [&] { return !s.ui->homeScreen->active_self(); })) << cash;
    EXPECT_EQ(stored().WeaponDamage(), damage) << cash;
    EXPECT_EQ(stored().Cash(), left) << cash;
    EXPECT_FALSE(s.ui->maxPurchaseLimitReachedScreen->active_self()) << cash;
    engine().close_scene();
  }
}

// The fight at a group: the aim holder carries the aim target, as in the play scene.
struct AimFixture : Encounter {
  OpponentController* opponent = nullptr;
  TouchCtrl* aim = nullptr;
  Transform* holder = nullptr;
  AimFixture() {
    holder = refs->fps_Holder.get();
    aim = holder->object().get_component<TouchCtrl>();
    aim->timeCount = 0.5f;
    weapon->aimtarget->set_parent(holder, false);
    weapon->aimtarget->set_local_position({0, 0, 9});
    Group g = add_group("Group", {0, 0, 12});
    opponent = &add_opponent(g, {2, 0.9f, 8});  // within the throw's reach
    show_level();
  }
  Vec3 head() const { return opponent->object().find_child("Head")->transform().position(); }
  Vec3 body() const { return opponent->object().transform().position(); }
  // Distance of `p` from the line the hammer flies along.
  float off_throw_line(Vec3 p) const {
    const Vec3 from = weapon->transform().position();
    const Vec3 dir = math::normalized(weapon->aimtarget->position() - from);
    const Vec3 d = p - from;
    return math::magnitude(d - dir * glm::dot(d, dir));
  }
};

// What hides a head is seen within a glance, and at once for the target of the drag.
TEST(BotAimTest, SeesTheHeadUnlessSomethingHidesIt) {
  for (const bool tracked : {false, true}) {
    PrefsSandbox sandbox;
    AimFixture f;
    std::vector<bot::sight::Target> seen, reach;
    const void* target = tracked ? f.opponent : nullptr;
    auto look = [&] {
      bot::sight::live_opponents(seen, target);
      bot::sight::in_reach(seen, reach, 0.3f, 4.5f);
    };
    while (time::frame_count() % bot::sight::kGlanceFrames != 0) headless::step();  // a glance begins
    look();
    ASSERT_EQ(reach.size(), 1u);
    EXPECT_LT(math::distance(reach[0].world, f.head()), 1e-3f);
    // A post between the camera and the head only.
    SceneObject& post = f.obj("post");
    post.transform().set_position(f.head() * 0.5f);
    post.add_component<BoxCollider>().size = Vec3(0.4f, 0.2f, 0.2f);
    for (int i = 0; i < (tracked ? 1 : bot::sight::kGlanceFrames); ++i) headless::step();
    look();
    ASSERT_EQ(reach.size(), 1u);
    EXPECT_LT(math::distance(reach[0].world, f.body()), 1e-3f) << "tracked " << tracked;
    f.opponent->alive = false;
    EXPECT_TRUE(bot::sight::live_opponents().empty());
  }
}

// A player throws at a barrel amid a crowd before any one of them, and at a barrier only when
// no figure is left to strike; a barrel by a lone figure is not worth it.
TEST(BotAimTest, SeesSetPiecesInTheOrderAPlayerStrikesThem) {
  PrefsSandbox sandbox;
  AimFixture f;
  Encounter::Group g = f.add_group("Crowd", {0, 0, 20});
  f.add_opponent(g, {-2.6f, 0.9f, 9});
  SceneObject& barrel = f.obj("Barrel", f.level);
  barrel.transform().set_position({-2, 0.9f, 8});
  barrel.add_component<MeshRenderer>();
  barrel.add_component<BoxCollider>().is_trigger = true;
  f.obj("Blast", &barrel, false);
  barrel.add_component<explosion>().range = 1.5f;
  SceneObject& barrier = f.obj("Barrier", f.level);
  barrier.transform().set_position({0, 0.9f, 6});
  barrier.add_component<BoxCollider>().is_trigger = true;
  barrier.add_component<DestroyTriggerScript>();
  headless::step();
  auto names = [] {
    std::vector<std::string> out;
    for (const auto& t : bot::sight::live_opponents()) out.push_back(static_cast<const Component*>(t.who)->object().name());
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"Opponent", "Opponent", "Barrier"})) << "one figure by the barrel";
  f.opponent->transform().set_position({-1.4f, 0.9f, 8});
  headless::step();
  EXPECT_EQ(names(), (std::vector<std::string>{"Barrel", "Opponent", "Opponent", "Barrier"}));
  barrel.get_component<BoxCollider>()->set_enabled(false);  // spent
  barrier.set_active(false);                               // broken
  EXPECT_EQ(names(), (std::vector<std::string>{"Opponent", "Opponent"}));
}

// A thrower is about to throw by what it holds itself, while that shows and can still be thrown:
// a throw lying beside another figure arms nobody.
TEST(BotAimTest, RanksAThrowerByWhatItHolds) {
  PrefsSandbox sandbox;
  AimFixture f;
  Encounter::Group g = f.add_group("Beside", {0, 0, 20});
  OpponentController& other = f.add_opponent(g, {-2, 0.9f, 8});
  f.opponent->opponentType = other.opponentType = OpponentType::Lamp;
  SceneObject& lamp = f.opponent->weaponHolder->child(2).object();
  ThrowAtTarget& held = lamp.add_component<ThrowAtTarget>();
  held.set_enabled(false);
  SceneObject& vase = f.obj("Vase", f.level);
  vase.transform().set_position({-2.4f, 0.2f, 8});
  vase.add_component<ThrowAtTarget>().set_enabled(false);
  headless::step();
  auto rank = [](const void* who) {
    for (const auto& t : bot::sight::live_opponents())
      if (t.who == who) return t.rank;
    return -1;
  };
  EXPECT_EQ(rank(f.opponent), 1);
  EXPECT_EQ(rank(&other), 2);
  lamp.set_active(false);
  EXPECT_EQ(rank(f.opponent), 2) << "put away";
  lamp.set_active(true);
  held.canThrow = false;
  EXPECT_EQ(rank(f.opponent), 2) << "knocked away";
}

// A barrier in reach whose middle a beam hides from the hand is struck at the first height up it
// that the spinning hammer's box gets to past the beam.
TEST(BotAimTest, StrikesASetPieceAboveWhatBlocksItsMiddle) {
  PrefsSandbox sandbox;
  AimFixture f;
  f.opponent->alive = false;
  const Vec3 mid(0, 0, 6);
  SceneObject& barrier = f.obj("Barrier", f.level);
  barrier.transform().set_position(mid);
  BoxCollider& box = barrier.add_component<BoxCollider>();
  box.size = Vec3(1, 8, 1);  // strike heights 0, 1.6, 3 and -1.6 from its middle
  box.is_trigger = true;
  barrier.add_component<DestroyTriggerScript>();
  // Tall enough that every line the hammer's box takes to 1.6 meets it, low enough to pass at 3.
  SceneObject& beam = f.obj("Beam", f.level);
  beam.transform().set_position(mid + math::normalized(f.weapon->transform().position() - mid) * 1.5f);
  beam.add_component<BoxCollider>().size = Vec3(3, 2, 0.3f);
  headless::step();
  std::vector<bot::sight::Target> seen = bot::sight::live_opponents(), reach;
  bot::sight::in_reach(seen, reach, 0.3f, 4.5f);
  ASSERT_EQ(reach.size(), 1u);
  EXPECT_LT(math::distance(reach[0].world, mid + Vec3(0, 3, 0)), 1e-3f) << reach[0].world.y;
}

TEST(BotAimTest, AimsAtTheHeadReleasesThenWaitsForTheCatch) {
  PrefsSandbox sandbox;
  AimFixture f;
  ASSERT_GT(f.off_throw_line(f.head()), 1.0f);
  Autoplay b;
  ASSERT_TRUE(drive(b, 120, [&] { return b.phase() == Phase::level; }));
  ASSERT_TRUE(drive(b, 200, [&] { return b.phase() == Phase::throwing; }));
  // Released this frame with the throw line through the head; the weapon turned to throw.
  EXPECT_TRUE(input::pointer_released());
  EXPECT_LT(f.off_throw_line(f.head()), 0.1f);
  EXPECT_GT(f.holder->local_euler_angles().y, 5.0f);
  const Vec3 to_head = math::normalized(f.head() - f.weapon->transform().position());
  EXPECT_LT(math::distance(to_head, f.weapon->transform().forward()), 0.02f);

  // The hammer flies: no finger goes down until it is back in the hand.
  const Vec3 hand = f.weapon->transform().position();
  f.weapon->transform().set_position(hand + Vec3(0, 0, 4));
  for (int i = 0; i < 120; ++i) {
    drive(b, 1, [] { return false; });
    ASSERT_FALSE(input::pointer_held()) << "frame " << i;
  }
  EXPECT_EQ(b.phase(), Phase::catching);
  f.weapon->transform().set_position(hand);
  ASSERT_TRUE(drive(b, 60, [&] { return input::pointer_pressed(); }));
  EXPECT_EQ(b.phase(), Phase::aiming);
}

// Reach: a figure walking up counts once it will be in reach when the hammer gets there, and no
// throw goes along a line a bystander stands on.
TEST(BotAimTest, ReachesAFigureWalkingUpButNotOneWithABystanderInLine) {
  PrefsSandbox sandbox;
  AimFixture f;
  const Vec3 hand = f.weapon->transform().position();
  const float reach = math::distance(hand, f.weapon->aimtarget->position());
  const Vec3 dir = math::normalized(f.head() - hand);
  auto in_reach = [&](float closing) {
    std::vector<bot::sight::Target> seen = bot::sight::live_opponents(), out;
    for (auto& t : seen) t.closing = closing;
    bot::sight::in_reach(seen, out, 0.3f, 4.5f);
    return out.size();
  };
  EXPECT_EQ(in_reach(0), 1u);
  // Two units beyond reach: only one walking up at 1.5 a second gets there in the ~2.5 s flight.
  f.opponent->transform().set_position(f.opponent->transform().position() + dir * (reach + 2 - math::distance(hand, f.head())));
  headless::step();
  EXPECT_EQ(in_reach(0), 0u);
  EXPECT_EQ(in_reach(1.5f), 1u);
  Encounter::Group g = f.add_group("Bystanders", {0, 0, 30});
  FriendController& civilian = f.add_civilian(g, hand + dir * (reach - 1));
  headless::step();
  EXPECT_EQ(in_reach(1.5f), 0u);
  civilian.transform().set_position(civilian.transform().position() + Vec3(3, 0, 0));
  headless::step();
  EXPECT_EQ(in_reach(1.5f), 1u);
}

// A head strike (its note shows) seen to leave half the bar sends the throw at a full figure of
// that look to the body; the body seen to empty a full bar, the next full one is struck there too.
// The note, not the aim, tells which part a strike met.
TEST(BotAimTest, AimsAtTheBodyOnceTheHeadIsSeenNotToKill) {
  PrefsSandbox sandbox;
  AimFixture f;
  ASSERT_TRUE(f.opponent->health);
  Image& bar = *f.opponent->health;
  Autoplay b;
  const Vec3 hand = f.weapon->transform().position();
  // One throw: released at `aimed`, the bar then left at `left` by a strike on the head or not,
  // and the hammer home again.
  int n = 0;
  auto throw_at = [&](Vec3 aimed, float left, bool head) {
    SCOPED_TRACE("throw " + std::to_string(++n));
    ASSERT_TRUE(drive(b, 300, [&] { return b.phase() == Phase::throwing; }));
    EXPECT_LT(f.off_throw_line(aimed), 0.1f);
    f.weapon->transform().set_position(hand + Vec3(0, 0, 4));
    ASSERT_TRUE(drive(b, 30, [&] { return b.phase() == Phase::catching; }));
    if (head) f.ui->DisplayAlert(f.head(), *f.ui->headShotAlert);
    bar.set_fill_amount(left);
    drive(b, 2, [] { return false; });
    f.weapon->transform().set_position(hand);
    ASSERT_TRUE(drive(b, 30, [&] { return b.phase() != Phase::catching; }));
    bar.set_fill_amount(1);  // a fresh figure of the same look
  };
  ASSERT_TRUE(drive(b, 120, [&] { return b.phase() == Phase::level; }));
  throw_at(f.head(), 0.5f, true);
  throw_at(f.body(), 0.5f, true);  // met the head: the body is still untried
  throw_at(f.body(), 0, false);
  throw_at(f.body(), 0, false);
}

}  // namespace
}  // namespace tb::testing
