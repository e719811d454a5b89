// The figure templates: what the fight reads off them (layers, the head collider, the bar SetRef
// wires, the ragdoll, the held objects), the controllers' clips reaching the joints and firing
// the strike and the walk-on by name, and the committed files matching the generator.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "chargen/chargen.h"
#include "encounter_fixture.h"
#include "platform/content/content.h"

namespace tb {
namespace {

namespace fs = std::filesystem;
using testing::Encounter;
const std::string kContent = TB_SOURCE_DIR "/content";

// Binary mode keeps line endings as they are, so the comparison is byte for byte. A file that
// cannot be opened reads as an empty string, so a missing file shows up as a mismatch with a
// non-empty one and not as an error of its own.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A failed load is recorded with the loader's message but does not stop the test, and the null
// goes back to the caller; a test that dereferences the result asserts on it first.
std::shared_ptr<AnimatorController> controller_file(const std::string& name) {
  std::string error;
  auto c = AnimatorController::load_file(kContent + "/animators/" + name + ".json", error);
  EXPECT_TRUE(c) << name << ": " << error;
  return c;
}

TEST(CharacterContent, CommittedFilesMatchTheGenerator) {
  tbgen::Output out;
  tbgen::build_character_content(out);
  // With an empty output the loop below would compare nothing and pass, so two known files have to
  // be there first.
  ASSERT_GE(out.files.count("resources/Characters/E1New.json"), 1u);
  ASSERT_GE(out.files.count("animators/baseball.json"), 1u);
  std::string tmpl = (fs::temp_directory_path() / "tb_chargen_XXXXXX").string();
  // mkdtemp writes the unique suffix over the XXXXXX in place, which is why the template is a
  // mutable string.
  const fs::path dir = mkdtemp(tmpl.data());
  std::string error;
  ASSERT_TRUE(tbgen::write_output(out, dir.string(), error)) << error;
  for (const auto& [path, bytes] : out.files)
    EXPECT_EQ(read_file(dir / path), read_file(fs::path(kContent) / path)) << path << " is stale: run tb_charactergen";
  fs::remove_all(dir);
}

// The members are built before SetUp: Encounter opens the scene, then the group is added to its
// still inactive level, ten units ahead. Figures placed in it stay dormant until show_level, so a
// test can inspect or set fields first.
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
    // The copies in the scene go before the templates they were made from.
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
  // The fixture's animator sources all share one animator; give it the controller under test.
  void use_controller(const std::string& name) { e.refs->simpleAnimator->controller = controller_file(name); }
};

TEST_F(Characters, EveryTemplateCarriesWhatTheFightReads) {
  for (const std::string& path : tbgen::character_templates()) {
    SCOPED_TRACE(path);
    const bool bystander = path == "Characters/Civilian";
    SceneObject& f = place(path, bystander);
    const int layer = bystander ? 22 : 11;
    for (Transform* t : f.get_components_in_children<Transform>(true))
      EXPECT_EQ(t->object().layer(), layer) << t->object().path();

    ASSERT_NE(f.get_component<Animator>(), nullptr);
    BoxCollider* body = f.get_component<BoxCollider>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->is_trigger);
    // This is a local height, comparable with the head's world height below because the figure
    // stands at y 0: a centre at 0.9 with a size of 1.8 would give a top of 1.8.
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
    // The order is part of what is checked: the bar test below looks for the bat at index 1.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(o->weaponHolder->child(i).object().name(), held[i]);
    ASSERT_EQ(o->activeRagdollObjects.size(), 7u);
    EXPECT_EQ(o->activeRagdollObjects.front().get(), o->forcePoint.get());
    for (const Ref<Rigidbody>& b : o->activeRagdollObjects) {
      ASSERT_TRUE(b);
      EXPECT_TRUE(b->is_kinematic) << b->object().path();
    }
    // Only the plain kinds are swapped for the newer models; the newer ones must not swap again.
    const bool swaps = path == "Characters/E1" || path == "Characters/E2";
    // Compared both ways: the component must be there on E1 and E2 and absent from the other
    // opponents.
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
  // Set while the level is inactive, so that the type is in place when the first frame dresses the
  // figure.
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
  for (const char* name : {"simple", "baseball"}) {
    SCOPED_TRACE(name);
    auto c = controller_file(name);
    ASSERT_TRUE(c);
    // A joint is looked up below the figure's root; one that finds no child would leave its keys
    // nothing to move.
    for (const std::string& joint : c->joints) EXPECT_NE(figure.find_child(joint), nullptr) << joint;
    for (const char* p : {"walk", "attack", "hit", "standUp", "idleX", "dance", "run"})
      EXPECT_GE(c->find_parameter(p), 0) << p;
    for (const char* clip : {"idle", "walk", "attack", "hit", "standUp", "idleX", "dance", "run"})
      EXPECT_GE(c->find_clip(clip), 0) << clip;
  }
}

TEST_F(Characters, TheAttackStrikesThePlayerAndTheStandUpWalksOn) {
  for (const char* name : {"simple", "baseball"}) {
    SCOPED_TRACE(name);
    use_controller(name);
    SceneObject& f = place("Characters/E1");
    auto* o = f.get_component<OpponentController>();
    o->opponentType = std::string(name) == "simple" ? OpponentType::Simple : OpponentType::Baseball;
    // On the second pass the level is already active, so this only runs the frame that starts the
    // new figure.
    e.show_level();
    Animator& a = *f.get_component<Animator>();
    Transform& leg = f.find_child("Hips/LegL")->transform();
    const Quat rest = leg.local_rotation();
    a.set_bool("walk", true);
    headless::step_seconds(0.3f);
    EXPECT_EQ(a.current_state_name(), "walk");
    // The absolute dot product is the cosine of half the angle between two rotations, the same for
    // a quaternion and its negative; below 0.999 means the leg has turned by more than about five
    // degrees.
    EXPECT_LT(std::abs(glm::dot(leg.local_rotation(), rest)), 0.999f) << "the walk swings the legs";

    Image& filler = *e.ui->playerFiller;
    filler.set_fill_amount(1);
    a.set_bool("walk", false);
    a.set_trigger("attack");
    headless::step_seconds(1.3f);
    EXPECT_LT(filler.fill_amount(), 1.0f) << "DamagePlayer at the strike";

    // Both values are put wrong first. The figure already starts on layer 11, so without this the
    // layer check below would pass even if the event never fired.
    f.set_layer(0);
    o->moveTowardsPlayer = false;
    a.set_trigger("standUp");
    headless::step_seconds(1.6f);
    EXPECT_TRUE(o->moveTowardsPlayer) << "ContinueWalk at the end of the stand-up";
    EXPECT_EQ(f.layer(), 11);
    // Removed at once, so the next controller's figure is the only one in the group.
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
  // With one material the loop could not tell a fade of the whole figure from a fade of the first
  // slot.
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

}  // namespace
}  // namespace tb
