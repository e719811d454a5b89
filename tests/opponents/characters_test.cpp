// The figure and monster templates: what the fight reads off them (layers, the head collider, the
// bar SetRef wires, the ragdoll, the held objects and the chair, the monster's hand, armour and
// bar), the controllers' clips reaching the joints and firing their events by name, thrown objects
// leaving the hand and landing on the player, and the committed files matching the generator.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "chargen/chargen.h"
#include "../helpers/encounter_fixture.h"
#include "opponents/ballistic_throws.h"
#include "opponents/explode_object.h"
#include "opponents/monster_controller.h"
#include "platform/content/content.h"

namespace tb {
namespace {

namespace fs = std::filesystem;
using testing::Encounter;
const std::string kContent = TB_SOURCE_DIR "/content";

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::shared_ptr<AnimatorController> controller_file(const std::string& name) {
  std::string error;
  auto c = AnimatorController::load_file(kContent + "/animators/" + name + ".json", error);
  EXPECT_TRUE(c) << name << ": " << error;
  return c;
}

TEST(CharacterContent, CommittedFilesMatchTheGenerator) {
  tbgen::Output out;
  tbgen::build_character_content(out);
  ASSERT_GE(out.files.count("resources/Characters/E1New.json"), 1u);
  ASSERT_GE(out.files.count("animators/baseball.json"), 1u);
  ASSERT_GE(out.files.count("animators/throw_objects.json"), 1u);
  ASSERT_GE(out.files.count("resources/Characters/MonsterB2.json"), 1u);
  std::string tmpl = (fs::temp_directory_path() / "tb_chargen_XXXXXX").string();
  const fs::path dir = mkdtemp(tmpl.data());
  std::string error;
  ASSERT_TRUE(tbgen::write_output(out, dir.string(), error)) << error;
  for (const auto& [path, bytes] : out.files)
    EXPECT_EQ(read_file(dir / path), read_file(fs::path(kContent) / path)) << path << " is stale: run tb_charactergen";
  fs::remove_all(dir);
}

class Characters : public ::testing::Test {
 protected:
  tb::testing::PrefsSandbox sandbox;
  Encounter e;
  Encounter::Group group = e.add_group("G1", {0, 0, 10});

  void SetUp() override {
    content::set_root(kContent);
    resources::clear();
  }
  void TearDown() override {
    engine().reset();
    resources::clear();
  }
  // A copy of the template in the group's container (or beside it for a bystander).
  SceneObject& place(const std::string& path, bool bystander = false) {
    SceneObject* t = resources::load(path);
    if (!t) throw std::runtime_error("no template " + path);
    Transform& parent = bystander ? group.object->transform() : group.container->transform();
    return instantiate(*t, Vec3(0, 0, 10), math::kIdentity, &parent);
  }
  // A copy ten ahead of the player's rig, turned to face it, as the levels stand their opponents.
  SceneObject& place_facing_player(const std::string& path) {
    SceneObject* t = resources::load(path);
    if (!t) throw std::runtime_error("no template " + path);
    return instantiate(*t, Vec3(0, 0, 10), math::euler(Vec3(0, 180, 0)), &group.container->transform());
  }
  // What thrown objects aim at and meet: the target point inside the rig's trigger.
  void player_trigger() { e.add_player_trigger(); }
  // A floor for pieces to land on, as the play scene's.
  void floor() {
    SceneObject& f = e.obj("Floor");
    f.transform().set_position({0, -0.5f, 10});
    f.add_component<BoxCollider>().size = {40, 1, 40};
  }
  // The fixture's animator sources all share one animator; give it the controller under test.
  void use_controller(const std::string& name) { e.refs->simpleAnimator->controller = controller_file(name); }
};

TEST_F(Characters, EveryTemplateCarriesWhatTheFightReads) {
  for (const std::string& path : tbgen::character_templates()) {
    SCOPED_TRACE(path);
    const bool bystander = path == "Characters/Civilian";
    SceneObject& f = place(path, bystander);
    const int layer = bystander ? 22 : 11;
    // What breaks and flies has layers of its own (checked with the held objects).
    for (Transform* t : f.get_components_in_children<Transform>(true))
      if (!t->object().get_component_in_parent<ThrowAtTarget>(true)) {
        EXPECT_EQ(t->object().layer(), layer) << t->object().path();
      }

    ASSERT_NE(f.get_component<Animator>(), nullptr);
    BoxCollider* body = f.get_component<BoxCollider>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->is_trigger);
    const float body_top = body->center.y + body->size.y / 2;
    int heads = 0;
    for (BoxCollider* c : f.get_components_in_children<BoxCollider>(true))
      if (c->object().tag() == "head") {
        ++heads;
        EXPECT_FALSE(c->is_trigger);
        // Clear of the body box, so a shot at the head is not taken by the body first.
        EXPECT_GE(c->object().transform().position().y + c->center.y - c->size.y / 2, body_top);
      }
    EXPECT_EQ(heads, 1);
    EXPECT_NE(f.get_component_in_children<SkinnedRenderer>(true), nullptr);

    if (bystander) {
      auto* friendly = f.get_component<FriendController>();
      ASSERT_NE(friendly, nullptr);
      EXPECT_TRUE(friendly->forcePoint);
      EXPECT_TRUE(friendly->canvs);
      continue;
    }
    auto* o = f.get_component<OpponentController>();
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->forcePoint);
    EXPECT_TRUE(o->myTrigger);
    ASSERT_TRUE(o->weaponHolder);
    ASSERT_EQ(o->weaponHolder->child_count(), 3u);
    const char* held[] = {"vase", "bat", "lamp"};
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(o->weaponHolder->child(i).object().name(), held[i]);
    // The chair stands on the floor beside the figure, hidden until a Chair opponent is dressed.
    ASSERT_TRUE(o->chair);
    EXPECT_EQ(o->chair->parent(), &f.transform());
    EXPECT_FALSE(o->chair->object().active_self());
    EXPECT_FLOAT_EQ(o->chair->local_position().y, 0);
    ASSERT_EQ(o->activeRagdollObjects.size(), 7u);
    EXPECT_EQ(o->activeRagdollObjects.front().get(), o->forcePoint.get());
    for (const Ref<Rigidbody>& b : o->activeRagdollObjects) {
      ASSERT_TRUE(b);
      EXPECT_TRUE(b->is_kinematic) << b->object().path();
    }
    // Only the plain kinds are swapped for the newer models; the newer ones must not swap again.
    const bool swaps = path == "Characters/E1" || path == "Characters/E2";
    EXPECT_EQ(f.get_component<CharactersUpdation>() != nullptr, swaps);
    if (o->opponentCat == OpponentCat::EF) {
      auto* shards = f.get_component<EF_References>();
      ASSERT_NE(shards, nullptr);
      EXPECT_TRUE(shards->singleMesh && shards->multiMesh);
    }
  }
}

TEST_F(Characters, TheBarIsWiredAtTheFirstFrameAndTheTypeDressesTheFigure) {
  use_controller("baseball");
  SceneObject& f = place("Characters/E3");
  auto* o = f.get_component<OpponentController>();
  o->opponentType = OpponentType::Baseball;
  EXPECT_FALSE(o->health);
  e.show_level();
  ASSERT_TRUE(o->health);
  EXPECT_EQ(o->health->object().name(), "Fill");
  Canvas* bar = o->health->object().get_component_in_parent<Canvas>(true);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->mode, CanvasMode::world);
  EXPECT_GT(bar->transform().position().y, 2.2f);
  EXPECT_TRUE(o->weaponHolder->child(1).object().active_self());
  EXPECT_FALSE(o->weaponHolder->child(0).object().active_self());
}

TEST_F(Characters, ControllersKeyTheFiguresJointsAndFireTheirEvents) {
  SceneObject& figure = place("Characters/E1New");
  for (const char* name : {"simple", "baseball", "throw_objects"}) {
    SCOPED_TRACE(name);
    auto c = controller_file(name);
    ASSERT_TRUE(c);
    for (const std::string& joint : c->joints) EXPECT_NE(figure.find_child(joint), nullptr) << joint;
    for (const char* p : {"walk", "attack", "hit", "standUp", "idleX", "dance", "run"})
      EXPECT_GE(c->find_parameter(p), 0) << p;
    for (const char* clip : {"idle", "walk", "attack", "hit", "standUp", "idleX", "dance", "run"})
      EXPECT_GE(c->find_clip(clip), 0) << clip;
  }
  auto throws = controller_file("throw_objects");
  ASSERT_TRUE(throws);
  for (const char* p : {"lift", "throw"}) EXPECT_GE(throws->find_parameter(p), 0) << p;
}

TEST_F(Characters, TheAttackStrikesThePlayerAndTheStandUpWalksOn) {
  const struct {
    const char* controller;
    OpponentType type;
  } cases[] = {{"simple", OpponentType::Simple}, {"baseball", OpponentType::Baseball}, {"throw_objects", OpponentType::Vass}};
  for (const auto& c : cases) {
    const char* name = c.controller;
    SCOPED_TRACE(name);
    use_controller(name);
    SceneObject& f = place("Characters/E1");
    auto* o = f.get_component<OpponentController>();
    o->opponentType = c.type;
    e.show_level();
    Animator& a = *f.get_component<Animator>();
    Transform& leg = f.find_child("Hips/LegL")->transform();
    const Quat rest = leg.local_rotation();
    a.set_bool("walk", true);
    headless::step_seconds(0.3f);
    EXPECT_EQ(a.current_state_name(), "walk");
    EXPECT_LT(std::abs(glm::dot(leg.local_rotation(), rest)), 0.999f) << "the walk swings the legs";

    Image& filler = *e.ui->playerFiller;
    filler.set_fill_amount(1);
    a.set_bool("walk", false);
    a.set_trigger("attack");
    headless::step_seconds(1.3f);
    EXPECT_LT(filler.fill_amount(), 1.0f) << "DamagePlayer at the strike";

    f.set_layer(0);
    o->moveTowardsPlayer = false;
    a.set_trigger("standUp");
    headless::step_seconds(1.6f);
    EXPECT_TRUE(o->moveTowardsPlayer) << "ContinueWalk at the end of the stand-up";
    EXPECT_EQ(f.layer(), 11);
    destroy_now(f);
  }
}

TEST_F(Characters, TheDeathFadeTakesEveryColourOfTheFigure) {
  use_controller("simple");
  SceneObject& f = place("Characters/E2");
  e.show_level();
  f.get_component<OpponentController>()->DeadEffect(0);
  headless::step(2);
  auto* o = f.get_component<OpponentController>();
  SkinnedRenderer& skin = *f.get_component_in_children<SkinnedRenderer>(true);
  ASSERT_GT(skin.materials.size(), 1u);
  for (const auto& m : skin.materials) EXPECT_EQ(m, o->fadeMaterial);
}

TEST_F(Characters, TheBystanderDancesWhenTold) {
  use_controller("simple");
  SceneObject& f = place("Characters/Civilian", true);
  e.show_level();
  Animator& a = *f.get_component<Animator>();
  a.set_trigger("dance");
  headless::step_seconds(0.5f);
  EXPECT_EQ(a.current_state_name(), "dance");
}

// What a thrower holds, by where the dressing finds it, and the tag the weapon tells it by.
struct HeldCase {
  OpponentType type;
  const char* path;  // under the figure
  const char* tag;   // of the intact object
};
constexpr HeldCase kHeld[] = {{OpponentType::Vass, "Hips/Spine/ArmR/weaponHolder/vase", "vass"},
                              {OpponentType::Lamp, "Hips/Spine/ArmR/weaponHolder/lamp", "Untagged"},
                              {OpponentType::Chair, "chair", "chair"}};

TEST_F(Characters, HeldObjectsAreLaidOutForTheThrowAndTheWeapon) {
  for (const std::string& path : tbgen::character_templates()) {
    if (path == "Characters/Civilian") continue;
    SceneObject& f = place(path);
    for (const HeldCase& h : kHeld) {
      SCOPED_TRACE(path + " " + h.path);
      SceneObject* o = f.find_child(h.path);
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(CheckThrownObject(*o, false), "");
      EXPECT_FALSE(o->active_self());
      // Its own trigger meets the player's and is no breakable: the weapon breaks the intact child.
      EXPECT_EQ(o->layer(), 2);
      auto* flight = o->get_component<ThrowAtTarget>();
      ASSERT_NE(flight, nullptr);
      EXPECT_FALSE(flight->enabled());
      EXPECT_GT(flight->initialDelay, 0.4f);
      EXPECT_LT(flight->initialDelay, 0.8f);
      auto* shatter = o->get_component<ExplodeObject>();
      ASSERT_NE(shatter, nullptr);
      EXPECT_FALSE(shatter->enabled());
      EXPECT_FALSE(shatter->MonsterLev);
      EXPECT_GE(shatter->force, 1.0f) << "pieces weigh 1: a strong push throws them out of sight";
      EXPECT_LE(shatter->force, 5.0f);

      SceneObject& intact = o->child(0);
      EXPECT_EQ(intact.tag(), h.tag);
      BoxCollider* box = intact.get_component<BoxCollider>();
      ASSERT_NE(box, nullptr);
      EXPECT_TRUE(box->is_trigger);
      EXPECT_FALSE(intact.get_components_in_children<MeshRenderer>(true).empty());
      const std::size_t pieces = o->transform().child_count() - 1;
      EXPECT_GE(pieces, 4u);
      EXPECT_LE(pieces, 6u);
      for (std::size_t i = 1; i <= pieces; ++i) {
        SceneObject& p = o->child(i);
        EXPECT_FALSE(p.active_self()) << p.name();
        EXPECT_EQ(p.layer(), 3) << p.name();
        EXPECT_NE(p.get_component<MeshRenderer>(), nullptr) << p.name();
        BoxCollider* b = p.get_component<BoxCollider>();
        ASSERT_NE(b, nullptr) << p.name();
        EXPECT_FALSE(b->is_trigger) << p.name() << " must land on the floor";
      }
    }
    destroy_now(f);
  }
}

// Each kind of thrower roused at its group: what it holds leaves the hand in front of it from
// about shoulder height and lands on the player for one share of his health. The chair is first
// taken from the floor, the hand meeting its grip as the lift parents it. E3 is the widest figure,
// so its hand comes down farthest out.
TEST_F(Characters, ThrowersLandWhatTheyHoldOnThePlayer) {
  use_controller("throw_objects");
  player_trigger();
  for (const HeldCase& h : kHeld) {
    SCOPED_TRACE(h.path);
    e.ui->playerFiller->set_fill_amount(1);
    SceneObject& f = place_facing_player("Characters/E3");
    auto* o = f.get_component<OpponentController>();
    o->opponentType = h.type;
    e.show_level();
    SceneObject* held = f.find_child(h.path);
    ASSERT_TRUE(held && held->active_in_hierarchy());
    Transform& hand = *o->weaponHolder;
    SceneObject* grip = h.type == OpponentType::Chair ? f.find_child("chair/Intact/Grip") : nullptr;
    if (grip) {
      EXPECT_LT(held->transform().position().y, 0.01f) << "the chair stands on the floor";
    }

    e.weapon->OpponentDetected(f.transform());
    const Ref<Transform> thrown(&held->transform());
    bool gripped = false;
    std::optional<Vec3> release;
    for (int frame = 0; frame < 60 * 4 && !release; ++frame) {
      headless::step(1);
      if (grip && !gripped && thrown->parent() == &hand) {
        gripped = true;
        EXPECT_LT(math::distance(hand.position(), grip->transform().position()), 0.12f);
      }
      if (!thrown->is_child_of(f.transform())) release = thrown->position();
    }
    if (grip) {
      EXPECT_TRUE(gripped);
    }
    ASSERT_TRUE(release) << "never thrown";
    const Vec3 at = f.transform().inverse_transform_point(*release);
    EXPECT_GT(at.z, 0.1f) << "released behind the thrower";
    EXPECT_GT(at.y, 1.2f);
    EXPECT_LT(at.y, 2.8f);

    headless::step_seconds(4);
    EXPECT_NEAR(e.ui->playerFiller->fill_amount(), 1 - 1.0f / float(e.gm->otherLevelPlayerChances), 1e-3f);
    destroy_now(f);
    if (thrown) destroy_now(thrown->object());
  }
}

// The weapon meets the intact object: the held thing comes apart into pieces that land on the
// floor and stay there.
TEST_F(Characters, TheWeaponBreaksHeldObjectsIntoPiecesThatLand) {
  use_controller("throw_objects");
  floor();
  for (const HeldCase& h : kHeld) {
    SCOPED_TRACE(h.path);
    SceneObject& f = place_facing_player("Characters/E1");
    f.get_component<OpponentController>()->opponentType = h.type;
    e.show_level();
    const ObjectRef held(f.find_child(h.path));
    SceneObject& intact = held->child(0);
    e.throw_out();
    e.weapon->on_trigger_enter(*intact.get_component<BoxCollider>());
    headless::step_seconds(2.5f);
    EXPECT_FALSE(intact.active_self());
    for (std::size_t i = 1; i < held->transform().child_count(); ++i) {
      SceneObject& p = held->child(i);
      EXPECT_TRUE(p.active_in_hierarchy()) << p.name();
      const float y = p.transform().position().y;
      EXPECT_GT(y, -0.05f) << p.name() << " fell through the floor";
      EXPECT_LT(y, 0.4f) << p.name() << " did not come down";
    }
    destroy_now(f);
    if (held) destroy_now(*held);
  }
}

// A box collider's bounds in the world.
struct Bounds {
  Vec3 lo{1e9f}, hi{-1e9f};
  bool overlaps(const Bounds& o) const {
    return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y && lo.z < o.hi.z && o.lo.z < hi.z;
  }
};
Bounds bounds(const BoxCollider& c) {
  Bounds b;
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner = c.center + c.size * 0.5f * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    const Vec3 w = c.transform().transform_point(corner);
    b.lo = glm::min(b.lo, w);
    b.hi = glm::max(b.hi, w);
  }
  return b;
}

const struct MonsterCase {
  const char* path;
  MonsterCategory category;
  bool helmet;
} kMonsters[] = {{"Characters/MonsterB1", MonsterCategory::Monster_B1, false},
                 {"Characters/MonsterB2", MonsterCategory::Monster_B2, true}};

TEST_F(Characters, TheMonstersCarryWhatTheBossFightReads) {
  ASSERT_EQ(tbgen::monster_templates().size(), std::size(kMonsters));
  float figure_top = 0;  // a man's height: the top of a figure's head box
  SceneObject& man = place("Characters/E1");
  for (BoxCollider* c : man.get_components_in_children<BoxCollider>(true))
    if (c->object().tag() == "head") figure_top = bounds(*c).hi.y;
  destroy_now(man);

  for (const MonsterCase& c : kMonsters) {
    SCOPED_TRACE(c.path);
    SceneObject& m = place(c.path);  // the level is hidden: nothing of the fight starts
    auto* mc = m.get_component<MonsterController>();
    ASSERT_NE(mc, nullptr);
    EXPECT_EQ(mc->monsterCategory, c.category);
    ASSERT_TRUE(mc->rightHand && mc->forcePoint && mc->filler);
    EXPECT_TRUE(mc->rightHand->is_child_of(m.find_child("Hips/Spine/ArmR")->transform()));
    EXPECT_TRUE(mc->forcePoint->is_kinematic);
    auto* armour = m.get_component<ArmourReferences>();
    ASSERT_NE(armour, nullptr);
    ASSERT_TRUE(armour->bodySkin && armour->body);
    EXPECT_EQ(bool(armour->helmetSkin), c.helmet);
    EXPECT_EQ(bool(armour->helmet), c.helmet);
    std::vector<SceneObject*> loose = {armour->body.get()};
    if (c.helmet) loose.push_back(armour->helmet.get());
    auto is_loose = [&](const SceneObject& o) {
      return std::any_of(loose.begin(), loose.end(), [&](SceneObject* l) { return o.transform().is_child_of(l->transform()); });
    };

    // One body for all of it, so the defeat throws the monster down in one piece.
    for (Rigidbody* b : m.get_components_in_children<Rigidbody>(true))
      if (!is_loose(b->object())) {
        EXPECT_EQ(b, mc->forcePoint.get()) << b->object().path();
      }
    // Solid boxes on the monster's layer, the head's tagged and clear above the rest; its triggers
    // only ring the armour.
    std::vector<Bounds> solid;
    float head_bottom = 0, head_top = 0, rest_top = 0;
    int heads = 0;
    for (BoxCollider* b : m.get_components_in_children<BoxCollider>(true)) {
      if (is_loose(b->object())) continue;
      EXPECT_EQ(b->object().layer(), 19) << b->object().path();
      if (b->is_trigger) {
        EXPECT_EQ(b->object().tag(), "armour") << b->object().path();
        continue;
      }
      const Bounds w = bounds(*b);
      solid.push_back(w);
      if (b->object().tag() == "head") {
        ++heads;
        head_bottom = w.lo.y;
        head_top = w.hi.y;
      } else {
        rest_top = std::max(rest_top, w.hi.y);
      }
    }
    EXPECT_EQ(heads, 1);
    EXPECT_GE(head_bottom, rest_top);
    EXPECT_NEAR(head_top / figure_top, 2.0f, 0.25f);

    Canvas* bar = mc->filler->object().get_component_in_parent<Canvas>(true);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->mode, CanvasMode::world);
    EXPECT_TRUE(bar->transform().is_child_of(m.transform()));
    EXPECT_GT(bar->transform().position().y, head_top);

    for (SceneObject* worn : {armour->bodySkin.get(), armour->helmetSkin.get()}) {
      if (!worn) continue;
      EXPECT_TRUE(worn->active_self());
      EXPECT_NE(worn->get_component<SkinnedRenderer>(), nullptr);
      EXPECT_EQ(worn->tag(), "armour");
    }
    // Loose armour waits hidden where it is worn, caught by boxes clear of the monster's own:
    // overlapping them, it would be shot away instead of dropping off.
    for (SceneObject* l : loose) {
      EXPECT_FALSE(l->active_self());
      Rigidbody* body = l->get_component<Rigidbody>();
      ASSERT_NE(body, nullptr);
      EXPECT_FALSE(body->is_kinematic);
      EXPECT_TRUE(body->use_gravity);
      int boxes = 0;
      for (BoxCollider* b : l->get_components_in_children<BoxCollider>(true)) {
        ++boxes;
        EXPECT_EQ(b->object().layer(), 3);
        EXPECT_FALSE(b->is_trigger);
        for (const Bounds& s : solid) EXPECT_FALSE(bounds(*b).overlaps(s)) << b->object().path();
      }
      EXPECT_GT(boxes, 0);
    }
    destroy_now(m);
  }
}

// The monsters fight in scenes of their own: the armour breaks once a scene.
class Monsters : public ::testing::Test {
 protected:
  tb::testing::PrefsSandbox sandbox;
  std::unique_ptr<Encounter> e;

  void SetUp() override { content::set_root(kContent); }
  void TearDown() override {
    e.reset();
    resources::clear();
  }
  // A fresh scene with the player's trigger and the monster standing at a boss level's place.
  SceneObject& fight(const std::string& path) {
    e.reset();
    e = std::make_unique<Encounter>();
    e->add_player_trigger();
    SceneObject& f = e->obj("Floor");
    f.transform().set_position({0, -0.5f, 5});
    f.add_component<BoxCollider>().size = {40, 1, 40};
    e->refs->itemsToThrow = {ObjectRef(resources::load("Items/BossRock"))};
    SceneObject* t = resources::load(path);
    if (!t) throw std::runtime_error("no template " + path);
    return instantiate(*t, Vec3(2, 0, 9), math::euler(Vec3(0, 180, 0)), &e->level->transform());
  }
};

// From its first frame the monster holds an item in its right hand and throws it: the item
// leaves the hand in front of the monster and lands on the player. A survived hit breaks the
// armour, which drops off, and plays the recoil, whose end hands the fight back: the legs step
// again and a new item is in hand at once.
TEST_F(Monsters, ThrowFromTheHandRecoilFromAHitAndTakeUpTheFight) {
  for (const MonsterCase& c : kMonsters) {
    SCOPED_TRACE(c.path);
    SceneObject& m = fight(c.path);
    e->show_level();
    headless::step(2);
    MonsterController& mc = *m.get_component<MonsterController>();
    Animator& a = *m.get_component<Animator>();
    ASSERT_TRUE(mc.currentItem);
    const Ref<Transform> item(&mc.currentItem->transform());
    EXPECT_EQ(item->parent(), mc.rightHand.get());
    EXPECT_EQ(a.current_state_name(), "throw");
    std::optional<Vec3> release;
    for (int frame = 0; frame < 60 && !release; ++frame) {
      headless::step(1);
      if (item->parent() != mc.rightHand.get()) release = item->position();
    }
    ASSERT_TRUE(release) << "never thrown";
    const Vec3 at = m.transform().inverse_transform_point(*release);
    EXPECT_GT(at.z, 0.3f) << "released behind the monster";
    EXPECT_GT(at.y, 2.0f);
    headless::step_seconds(3.3f);
    EXPECT_NEAR(e->ui->playerFiller->fill_amount(), 1 - 1.0f / float(e->gm->bossLevelPlayerChances), 1e-3f);

    const int legs = a.get_layer_index("Legs");
    ASSERT_GE(legs, 0);
    Transform& leg = m.find_child("Hips/LegR")->transform();
    const Quat before = leg.local_rotation();
    float stepped = 1;
    for (int frame = 0; frame < 60; ++frame) {
      headless::step(1);
      stepped = std::min(stepped, std::abs(glm::dot(leg.local_rotation(), before)));
    }
    EXPECT_LT(stepped, 0.999f) << "the legs step while it sways";

    ArmourReferences& armour = *m.get_component<ArmourReferences>();
    e->throw_out();
    e->weapon->once6 = true;
    SceneObject& spine = *m.find_child("Hips/Spine");
    e->strike(spine, spine.transform().position());
    ASSERT_GT(mc.filler->fill_amount(), 0.02f) << "this hit must leave the monster standing";
    ASSERT_LE(mc.filler->fill_amount(), 0.5f) << "this hit must break the armour";
    headless::step(2);
    EXPECT_EQ(a.current_state_name(), "hit");
    EXPECT_EQ(a.layer_weight(legs), 0);
    EXPECT_FALSE(armour.bodySkin->active_self());
    std::vector<std::pair<ObjectRef, Vec3>> dropped = {{armour.body, Vec3(0)}};
    if (c.helmet) dropped.push_back({armour.helmet, Vec3(0)});
    for (auto& [piece, from] : dropped) {
      EXPECT_TRUE(piece->active_self());
      from = piece->transform().position();
    }
    headless::step_seconds(0.8f);
    for (const auto& [piece, from] : dropped) {
      const Vec3 to = piece->transform().position();
      EXPECT_LT(to.y, from.y - 0.5f) << piece->name() << " stays up";
      EXPECT_LT(math::distance(Vec3(to.x, 0, to.z), Vec3(from.x, 0, from.z)), 1.5f) << piece->name() << " is shot away";
    }
    EXPECT_EQ(a.layer_weight(legs), 0) << "the recoil plays out before the fight resumes";

    headless::step_seconds(0.6f);
    EXPECT_EQ(a.layer_weight(legs), 1) << "ResetMonster at the end of the recoil";
    ASSERT_TRUE(mc.currentItem);
    EXPECT_NE(&mc.currentItem->transform(), item.get());
    EXPECT_EQ(mc.currentItem->transform().parent(), mc.rightHand.get());
  }
}

}  // namespace
}  // namespace tb
