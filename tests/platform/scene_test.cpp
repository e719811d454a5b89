/*
 * Pins down how scenes behave: the order of component hooks, activation, destruction, lookups and
 * transform updates. Recorder components write "label:hook" entries to one shared journal, and the
 * tests compare that list with the exact expected order. A test usually opens a scene, builds
 * objects, clears the journal to drop the set-up entries, then changes something or steps frames.
 * Two tests use internal helpers directly, and the last ones check which hooks a type is listed
 * for and how subsystems join a running frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "../helpers/recorder.h"
#include "platform/headless/driver.h"
#include "platform/scene/scene.h"
#include "platform/scene/scratch_internal.h"
#include "platform/scene/small_sort_internal.h"
#include "platform/scene/type_builder.h"

namespace tb {
namespace {

using testing::journal;
using testing::LogCapture;
using testing::Recorder;

// Being a Recorder, it writes to the same journal and is also found by lookups for Recorder.
class Early : public Recorder {};
// A lower number runs earlier, so -100 goes ahead of components with the default priority.
TB_COMPONENT(Early) { t.priority(-100); }

// The engine is reset before the journal is cleared, so entries written by the reset are wiped
// too.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine().reset();
    journal().clear();
  }
  void TearDown() override { engine().reset(); }
  // Asks the engine each time, so it follows a scene swap. A scene must be open before it is
  // called.
  Scene& scene() { return *engine().scene(); }
  // The label is set after the component is added. On a live object the create and enable hooks
  // have already run by then, under the default label "r"; on an inactive object or an unopened
  // scene they come later and carry the given label.
  Recorder& add(SceneObject& o, std::string label) {
    auto& r = o.add_component<Recorder>();
    r.label = std::move(label);
    return r;
  }
};

TEST_F(SceneTest, LoadOrderFollowsPriorityThenSceneOrder) {
  auto s = std::make_unique<Scene>("Test");
  SceneObject& a = s->create_object("A");
  SceneObject& b = s->create_object("B");
  a.add_component<Recorder>().label = "a";
  b.add_component<Early>().label = "early";
  // No hook runs while the scene is being built, so the labels are in place by now. Create and
  // enable run as a pair for each component, and the priority of "early" beats the earlier place
  // of object A.
  engine().open_scene(std::move(s));
  EXPECT_EQ(journal(), (std::vector<std::string>{"early:create", "early:enable", "a:create", "a:enable"}));
}

TEST_F(SceneTest, FrameOrderOfHooks) {
  engine().open_empty_scene();
  SceneObject& o = scene().create_object("O");
  add(o, "r");
  journal().clear();
  headless::step(1, 0.02f);
  // The first frame brings the pending start call and no physics step; the second has physics
  // ahead of update and no start.
  EXPECT_EQ(journal(), (std::vector<std::string>{"r:start", "r:update", "r:late"}));
  journal().clear();
  headless::step(1, 0.02f);
  EXPECT_EQ(journal(), (std::vector<std::string>{"r:physics", "r:update", "r:late"}));
}

// Components that come live during play (added, enabled again, with a higher priority, or many
// at once) update in priority order, then creation order, like those loaded with the scene.
TEST_F(SceneTest, UpdateOrderHoldsForComponentsThatComeLiveInPlay) {
  engine().open_empty_scene();
  SceneObject& o = scene().create_object("O");
  Recorder& a = add(o, "a");
  add(o, "b");
  headless::step(1, 0.02f);
  // Runs one frame and keeps just the update entries, cutting the seven characters of ":update" so
  // that plain labels remain.
  const auto updates = [] {
    journal().clear();
    headless::step(1, 0.02f);
    std::vector<std::string> out;
    for (const std::string& e : journal())
      if (e.ends_with(":update")) out.push_back(e.substr(0, e.size() - 7));
    return out;
  };
  // Off and on again must put "a" back in its creation place ahead of "b", not at the end of the
  // list.
  a.set_enabled(false);
  a.set_enabled(true);
  // Added last, yet expected first because of its priority.
  o.add_component<Early>().label = "e";
  EXPECT_EQ(updates(), (std::vector<std::string>{"e", "a", "b"}));
  std::vector<std::string> many{"e", "a", "b"};
  // Forty components come live before the next frame, and "a" is toggled among them; the order
  // must still be e, a, b, m0 to m39.
  for (int i = 0; i < 40; ++i) many.push_back(add(o, "m" + std::to_string(i)).label);
  a.set_enabled(false);
  a.set_enabled(true);
  EXPECT_EQ(updates(), many);
}

TEST_F(SceneTest, InactiveObjectsAreCreatedWhenFirstActivated) {
  engine().open_empty_scene();
  SceneObject& parent = scene().create_object("P");
  // With the parent off, the child keeps its own active flag but is inactive in the hierarchy, so
  // its hooks wait.
  parent.set_active(false);
  SceneObject& child = scene().create_object("C", &parent);
  add(child, "c");
  EXPECT_TRUE(journal().empty());
  EXPECT_FALSE(child.active_in_hierarchy());
  parent.set_active(true);
  EXPECT_EQ(journal(), (std::vector<std::string>{"c:create", "c:enable"}));
  journal().clear();
  // Creation happens once: a second round of off and on gives disable and enable, with no new
  // create.
  parent.set_active(false);
  parent.set_active(true);
  EXPECT_EQ(journal(), (std::vector<std::string>{"c:disable", "c:enable"}));
}

TEST_F(SceneTest, DisabledComponentGetsNoUpdatesButItsObjectStays) {
  engine().open_empty_scene();
  SceneObject& o = scene().create_object("O");
  Recorder& r = add(o, "r");
  r.set_enabled(false);
  journal().clear();
  headless::step(2);
  EXPECT_TRUE(journal().empty());
  r.set_enabled(true);
  // The component was disabled before any frame ran, so its start call is still owed and comes
  // now, just before its first update.
  headless::step(1);
  EXPECT_EQ(journal(), (std::vector<std::string>{"r:enable", "r:start", "r:update", "r:late"}));
}

TEST_F(SceneTest, ThreeKindsOfDestroy) {
  engine().open_empty_scene();
  SceneObject& a = scene().create_object("A");
  SceneObject& b = scene().create_object("B");
  SceneObject& c = scene().create_object("C");
  ObjectRef ra(&a), rb(&b), rc(&c);
  // A plain destroy waits for the end of the frame, destroy_now acts before it returns, and a
  // delay counts simulated time.
  destroy(a);
  EXPECT_TRUE(ra);  // until the end of the frame
  destroy_now(b);
  EXPECT_FALSE(rb);
  destroy(c, 0.5f);
  // One frame of 0.1 seconds ends "a" and leaves "c" with 0.4 to go; the four frames below use
  // that up.
  headless::step(1, 0.1f);
  EXPECT_FALSE(ra);
  EXPECT_TRUE(rc);
  headless::step(4, 0.1f);
  EXPECT_FALSE(rc);
}

TEST_F(SceneTest, DestroyRunsDisableThenDestroyOnTheWholeTree) {
  engine().open_empty_scene();
  SceneObject& p = scene().create_object("P");
  SceneObject& c = scene().create_object("C", &p);
  add(p, "p");
  // The reference is taken now because c itself can't be used after the destroy; it then reads as
  // empty.
  Ref<Recorder> child(&add(c, "c"));
  journal().clear();
  destroy_now(p);
  EXPECT_FALSE(child);
  // The whole tree is disabled, parent first, before any destroy hook runs, so a destroy hook
  // can't meet a part of its tree that is still enabled.
  EXPECT_EQ(journal(), (std::vector<std::string>{"p:disable", "c:disable", "p:destroy", "c:destroy"}));
}

// Counts once on each side of the dereference: a total of 1 shows that the call stopped between
// them. The target is left unset in the test.
class Dereferencer : public Component {
 public:
  ObjectRef target;
  int updates = 0;
  void on_update() override {
    ++updates;
    target->set_name("x");  // faults once the target is gone
    ++updates;
  }
};

TEST_F(SceneTest, EmptyReferenceFaultIsContainedAndTheFrameGoesOn) {
  engine().open_empty_scene();
  SceneObject& o = scene().create_object("O");
  auto& d = o.add_component<Dereferencer>();
  // Added after the faulting component on the same object, so its update shows that the frame
  // carried on past the fault.
  add(o, "after");
  LogCapture log;
  headless::step(1);
  EXPECT_EQ(log.errors, 1);
  EXPECT_TRUE(log.contains("Dereferencer on 'O' during update"));
  EXPECT_EQ(d.updates, 1);  // the rest of that call was abandoned
  EXPECT_NE(std::find(journal().begin(), journal().end(), "after:update"), journal().end());
}

TEST_F(SceneTest, ChildByIndexOutOfRangeIsAContainedFault) {
  engine().open_empty_scene();
  SceneObject& o = scene().create_object("O");
  // Called straight from the test and not from a hook, the fault reaches the caller as an
  // exception.
  EXPECT_THROW(o.child(3), ReferenceFault);
  EXPECT_THROW(o.transform().child(0), ReferenceFault);
}

TEST_F(SceneTest, FindingByTypeTagAndTree) {
  engine().open_empty_scene();
  SceneObject& a = scene().create_object("A");
  SceneObject& hidden = scene().create_object("Hidden", &a);
  SceneObject& leaf = scene().create_object("Leaf", &hidden);
  Recorder& r = add(leaf, "leaf");
  leaf.set_tag("head");
  // The leaf's own flag stays on; it is the inactive ancestor that hides it from searches by type
  // and tag.
  hidden.set_active(false);
  EXPECT_EQ(scene().find_first_of<Recorder>(), nullptr);
  EXPECT_EQ(scene().find_with_tag("head"), nullptr);
  EXPECT_EQ(a.get_component_in_children<Recorder>(), nullptr);
  EXPECT_EQ(a.get_component_in_children<Recorder>(true), &r);
  // The search upwards starts at the object itself, so the leaf finds its own component.
  EXPECT_EQ(leaf.get_component_in_parent<Recorder>(true), &r);
  // Finding by path ignores activity: the leaf is reached although its parent is off.
  EXPECT_EQ(scene().find("A/Hidden/Leaf"), &leaf);
  hidden.set_active(true);
  EXPECT_EQ(scene().find_first_of<Recorder>(), &r);
  EXPECT_EQ(scene().find_with_tag("head"), &leaf);
  r.set_enabled(false);
  EXPECT_EQ(scene().find_first_of<Recorder>(), &r);  // disabled components are still found
}

// The path written into a caller's buffer is the same as the string, and cut short, never
// overrun, when the buffer is smaller.
TEST_F(SceneTest, PathIntoABufferMatchesThePathOrIsCutShort) {
  engine().open_empty_scene();
  SceneObject& leaf = scene().create_object("Leaf", &scene().create_object("Mid", &scene().create_object("Root")));
  // "Root/Mid/Leaf" has 13 characters, and a room of exactly 13 holds all of it, so no space is
  // taken for a terminator. A room of 9 cuts just after the second slash.
  struct Case {
    std::size_t room;
    std::string_view want;
  } cases[] = {{64, "Root/Mid/Leaf"}, {13, "Root/Mid/Leaf"}, {9, "Root/Mid/"}, {4, "Root"}, {0, ""}};
  for (const Case& c : cases) {
    // One extra '#' stands just past the room handed over; if it changes, the call wrote beyond
    // its span.
    std::string buffer(c.room + 1, '#');
    EXPECT_EQ(leaf.path(std::span<char>(buffer.data(), c.room)), c.want) << c.room;
    EXPECT_EQ(buffer.back(), '#') << c.room;
  }
  EXPECT_EQ(leaf.path(), "Root/Mid/Leaf");
}

// The first match is depth first, and an inactive object hides its whole subtree, however deep.
TEST_F(SceneTest, FirstInChildrenSkipsInactiveSubtreesAtAnyDepth) {
  engine().open_empty_scene();
  SceneObject& root = scene().create_object("Root");
  SceneObject& arm = scene().create_object("Arm", &root);
  SceneObject& off = scene().create_object("Off", &arm);
  Recorder& deep = add(scene().create_object("Deep", &off), "deep");
  Recorder& later = add(scene().create_object("Later", &root), "later");
  // Deep stays active itself but lies under Off, so the search has to go on to Later, the root's
  // second child. With Off on again, Deep wins because Arm's branch is walked first.
  off.set_active(false);
  EXPECT_EQ(root.get_component_in_children<Recorder>(), &later);
  EXPECT_EQ(root.get_component_in_children<Recorder>(true), &deep);
  EXPECT_EQ(arm.get_component_in_children<Recorder>(), nullptr);
  off.set_active(true);
  EXPECT_EQ(root.get_component_in_children<Recorder>(), &deep);
}

// A list filled again and again holds exactly what a walk of the tree finds, through every change
// to the tree and to the activity of objects at any depth. A second type, asked after every other
// change only, is found right too.
TEST_F(SceneTest, FindAllIntoAKeptListFollowsTheScene) {
  engine().open_empty_scene();
  SceneObject& a = scene().create_object("A");
  Recorder& ra = add(a, "a");
  SceneObject& b = scene().create_object("B");
  add(b, "b");
  b.add_component<Early>();
  SceneObject& arm = scene().create_object("Arm", &a);
  SceneObject& c = scene().create_object("C", &arm);
  Recorder& rc = add(c, "c");
  c.add_component<Early>();
  // The reference answer: a fresh walk of each root's tree in order, which the kept list has to
  // match element by element.
  const auto walked = [&](bool include_inactive) {
    std::vector<Recorder*> all;
    for (const auto& root : scene().roots())
      for (Recorder* r : root->get_components_in_children<Recorder>(include_inactive)) all.push_back(r);
    return all;
  };
  const auto walked_early = [&](bool include_inactive) {
    std::vector<Early*> all;
    for (const auto& root : scene().roots())
      for (Early* r : root->get_components_in_children<Early>(include_inactive)) all.push_back(r);
    return all;
  };
  struct Step {
    const char* what;
    std::function<void()> act;
  };
  // The steps build on each other, so their order matters: C is moved to B before A is destroyed,
  // and the steps that use rc and ra come before those objects go.
  const Step steps[] = {
      {"as built", [] {}},
      {"asked again", [] {}},
      {"a root off", [&] { b.set_active(false); }},
      {"a parent between off", [&] { arm.set_active(false); }},
      {"that parent on", [&] { arm.set_active(true); }},
      {"moved under the inactive root", [&] { c.transform().set_parent(&b.transform()); }},
      {"the root on", [&] { b.set_active(true); }},
      {"first among its siblings", [&] { c.transform().set_sibling_index(0); }},
      {"one more on an inactive object", [&] {
         // The new object goes under a parent that is already off, so it must appear in the list
         // with inactive ones and be absent from the other.
         arm.set_active(false);
         add(scene().create_object("D", &arm), "d");
       }},
      {"a component removed", [&] { c.remove_component(rc); }},
      {"a disabled one is still found", [&] { ra.set_enabled(false); }},
      {"a root destroyed", [&] { destroy_now(a); }},
  };
  // One list serves each step and both settings, so anything left from the call before would show
  // up as a mismatch.
  std::vector<Recorder*> kept;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    for (bool include_inactive : {false, true}) {
      scene().find_all_of(kept, include_inactive);
      EXPECT_EQ(kept, walked(include_inactive)) << "include inactive " << include_inactive;
      EXPECT_EQ(scene().find_all_of<Recorder>(include_inactive), walked(include_inactive));
      // Early is asked after steps 0, 2, 4 and so on, so two changes can pass between its lookups
      // and neither may be missed.
      if ((&step - steps) % 2 == 0) EXPECT_EQ(scene().find_all_of<Early>(include_inactive), walked_early(include_inactive));
    }
  }
}

// Lookups by type find a type and what derives from it, never a sibling, whichever is asked first.
class Other : public Component {};
TEST_F(SceneTest, LookupsByTypeFindDerivedTypesAndNoSiblings) {
  engine().open_empty_scene();
  SceneObject& o = scene().create_object("O");
  Early& early = o.add_component<Early>();
  Recorder& plain = o.add_component<Recorder>();
  Other& other = o.add_component<Other>();
  // The second round repeats the questions after every type has been asked once, so an answer
  // remembered for one type must not leak into another.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(o.get_component<Early>(), &early);
    // Early derives from Recorder and was added first, so it is the first match for the base type
    // too.
    EXPECT_EQ(o.get_component<Recorder>(), &early);
    EXPECT_EQ(o.get_component<Other>(), &other);
    EXPECT_EQ(o.get_components<Recorder>(), (std::vector<Recorder*>{&early, &plain}));
    EXPECT_EQ(o.get_components<Early>(), (std::vector<Early*>{&early}));
    EXPECT_EQ(o.get_components<Component>().size(), 4u);  // and the transform
  }
}

// Nested walks each get a list of their own; a list comes back empty with its storage kept.
TEST(ScratchListsTest, NestedLeasesAreDistinctAndReuseStorage) {
  ScratchLists<int> lists;
  const int* outer_storage = nullptr;
  {
    // A lease takes a list from the pool and gives it back at the end of its scope.
    ScratchLists<int>::Lease outer(lists);
    outer->assign(100, 1);
    outer_storage = outer->data();
    {
      // The outer lease is still held, so this one must get a different list; filling it must
      // leave the outer's hundred values untouched.
      ScratchLists<int>::Lease inner(lists);
      EXPECT_TRUE(inner->empty());
      inner->assign(50, 2);
      EXPECT_NE(inner->data(), outer->data());
    }
    EXPECT_EQ(*outer, std::vector<int>(100, 1));
  }
  // Both lists are back by now. The outer one was returned last and is handed out first: empty,
  // but with its room for 100 and the same address.
  ScratchLists<int>::Lease again(lists);
  EXPECT_TRUE(again->empty());
  EXPECT_GE(again->capacity(), 100u);
  EXPECT_EQ(again->data(), outer_storage);
}

// Equal keys keep their order, on both sides of the length where it hands over to the library.
TEST(StableSortSmallTest, KeepsTheOrderOfEqualKeys) {
  for (int n : {0, 1, 2, 7, 32, 33, 200}) {
    std::vector<std::pair<int, int>> items;  // key, original place
    // 7919 leaves 4 when divided by 5, so the keys run 0, 4, 3, 2, 1 and then repeat. The second
    // member records the starting place, which makes swapped equals visible.
    for (int i = 0; i < n; ++i) items.push_back({(i * 7919) % 5, i});
    std::vector<std::pair<int, int>> want = items;
    std::stable_sort(want.begin(), want.end(), [](auto& x, auto& y) { return x.first < y.first; });
    // The comparison looks at the key alone, so the order within a key can come only from the sort
    // being stable.
    stable_sort_small(items.begin(), items.end(), [](auto& x, auto& y) { return x.first < y.first; });
    EXPECT_EQ(items, want) << n << " items";
  }
}

TEST_F(SceneTest, ReparentKeepsOrResetsTheWorldPoseAndAppends) {
  engine().open_empty_scene();
  SceneObject& p = scene().create_object("P");
  p.transform().set_position({10, 0, 0});
  p.transform().set_euler_angles({0, 90, 0});
  SceneObject& first = scene().create_object("First", &p);
  SceneObject& o = scene().create_object("O");
  o.transform().set_position({1, 2, 3});
  // With true the world pose is kept, so the local pose is recomputed under the turned parent. The
  // object joins after First, at index 1.
  o.transform().set_parent(&p.transform(), true);
  EXPECT_EQ(o.sibling_index(), 1);
  EXPECT_EQ(&p.child(0), &first);
  const Vec3 kept = o.transform().position();
  EXPECT_NEAR(kept.x, 1, 1e-4);
  EXPECT_NEAR(kept.y, 2, 1e-4);
  EXPECT_NEAR(kept.z, 3, 1e-4);
  SceneObject& q = scene().create_object("Q");
  q.transform().set_local_position({0, 0, 1});
  // With false the local pose is kept: (0, 0, 1) turned 90 degrees about y becomes (1, 0, 0), and
  // the parent's x of 10 makes it 11.
  q.transform().set_parent(&p.transform(), false);
  const Vec3 moved = q.transform().position();  // local (0,0,1) turned right by 90 degrees
  EXPECT_NEAR(moved.x, 11, 1e-4);
  EXPECT_NEAR(moved.z, 0, 1e-4);
  // Q is already a child of P, so this would close a loop in the tree; it is refused with a fault.
  EXPECT_THROW(p.transform().set_parent(&q.transform()), ReferenceFault);
}

// The physics mirror visits only transforms whose stamp moved and whose watch was queued: a write
// of the value already held must leave both alone, any other write (a zero turning negative
// included, as the kept pose must equal what was set) must move them, also for the children.
TEST_F(SceneTest, WritingTheHeldLocalValueIsNoMove) {
  engine().open_empty_scene();
  Transform& t = scene().create_object("T").transform();
  Transform& child = scene().create_object("C", &t.object()).transform();
  t.set_local_position({1, 0, 2});
  t.set_local_rotation(math::euler({0, 30, 0}));
  t.set_local_scale({2, 2, 2});
  struct Case {
    const char* what;
    std::function<void()> write;
    bool moves;
  };
  // Each case starts from the values the one before left. "Same Euler angles" is no move because
  // 31 degrees was written two rows up.
  const Case cases[] = {
      {"same position", [&] { t.set_local_position({1, 0, 2}); }, false},
      {"same rotation", [&] { t.set_local_rotation(math::euler({0, 30, 0})); }, false},
      {"same scale", [&] { t.set_local_scale({2, 2, 2}); }, false},
      {"other rotation", [&] { t.set_local_euler_angles({0, 31, 0}); }, true},
      {"same Euler angles", [&] { t.set_local_euler_angles({0, 31, 0}); }, false},
      {"other position", [&] { t.set_local_position({1, 0, 3}); }, true},
      {"other scale", [&] { t.set_local_scale({2, 1, 2}); }, true},
      {"zero turned negative", [&] { t.set_local_position({1, -0.0f, 3}); }, true},
  };
  t.set_watch(7);
  for (const Case& c : cases) {
    (void)t.world_pose();  // read: the next move queues the watch again
    (void)child.world_pose();
    // Marks the earlier queue entry as handled. Together with the pose reads above it arms the
    // watch, so that a real move queues it once more.
    t.watch_taken();
    Transform::moved_watches().clear();
    // Taken after the reads and just before the write, so any difference comes from the write
    // alone.
    const std::uint32_t stamp = t.stamp(), child_stamp = child.stamp();
    c.write();
    EXPECT_EQ(t.stamp() != stamp, c.moves) << c.what;
    EXPECT_EQ(child.stamp() != child_stamp, c.moves) << c.what;
    // The child moves too, but has no watch set, so a move queues one entry and not two.
    EXPECT_EQ(Transform::moved_watches().size(), c.moves ? 1u : 0u) << c.what;
  }
  // -0.0 compares equal to 0, so a plain comparison would have taken the last write for no change;
  // the sign bit shows it was stored.
  EXPECT_TRUE(std::signbit(t.local_position().y));
  // The list is shared by all transforms and outlives this test, so it is left empty.
  Transform::moved_watches().clear();
}

// A world position is written through the parent's kept inverse: whatever moves the parent or
// an ancestor of it must make the next write land where it is asked to.
TEST_F(SceneTest, WorldPositionWritesFollowEveryMoveAbove) {
  engine().open_empty_scene();
  Transform& top = scene().create_object("Top").transform();
  Transform& parent = scene().create_object("Parent", &top.object()).transform();
  Transform& t = scene().create_object("T", &parent.object()).transform();
  // The moves pile up: by the end the parent is turned and unevenly scaled beneath a raised,
  // tilted ancestor. An inverse that is out of date at any step would put the object somewhere
  // other than (1, 2, 3).
  const struct {
    const char* what;
    std::function<void()> move;
  } cases[] = {
      {"nothing", [] {}},
      {"parent moved", [&] { parent.set_local_position({3, 0, -1}); }},
      {"parent turned", [&] { parent.set_local_euler_angles({0, 90, 0}); }},
      {"parent scaled", [&] { parent.set_local_scale({2, 1, 0.5f}); }},
      {"ancestor moved", [&] { top.set_local_position({0, 5, 0}); }},
      {"ancestor turned", [&] { top.set_local_euler_angles({30, 0, 10}); }},
      {"parent's world position", [&] { parent.set_position({-2, 1, 4}); }},
  };
  for (const auto& c : cases) {
    c.move();
    const Vec3 wanted(1, 2, 3);
    t.set_position(wanted);
    const Vec3 got = t.position();
    EXPECT_NEAR(got.x, wanted.x, 1e-4f) << c.what;
    EXPECT_NEAR(got.y, wanted.y, 1e-4f) << c.what;
    EXPECT_NEAR(got.z, wanted.z, 1e-4f) << c.what;
    t.set_local_position({0, 0, 0});  // so that the next write has something to move
  }
}

TEST_F(SceneTest, ReparentUnderInactiveParentDisables) {
  engine().open_empty_scene();
  SceneObject& off = scene().create_object("Off");
  off.set_active(false);
  SceneObject& o = scene().create_object("O");
  add(o, "o");
  journal().clear();
  // The object's own flag does not change; it goes inactive through its new parent. That disables
  // its component but neither destroys nor recreates it.
  o.transform().set_parent(&off.transform());
  EXPECT_EQ(journal(), (std::vector<std::string>{"o:disable"}));
}

TEST_F(SceneTest, ComponentAddedAtRunTimeIsCreatedAtOnce) {
  engine().open_empty_scene();
  SceneObject& o = scene().create_object("O");
  // Both hooks run inside add_component, before it returns, which is why they are journalled under
  // the default label.
  o.add_component<Recorder>();
  EXPECT_EQ(journal(), (std::vector<std::string>{"r:create", "r:enable"}));
}

// Destroys its own object while the opening scene is still working through the components to
// create.
class SelfDestroyer : public Component {
 public:
  void on_create() override { destroy_now(object()); }
};

TEST_F(SceneTest, DestroyNowFromACreationHookIsSafe) {
  auto s = std::make_unique<Scene>("S");
  SceneObject& a = s->create_object("A");
  a.add_component<SelfDestroyer>();
  add(a, "a");  // destroyed before its turn: no creation call
  add(s->create_object("B"), "b");
  // A's recorder was due next but is gone by its turn, so it writes nothing; the opening has to
  // skip it and go on to B.
  engine().open_scene(std::move(s));
  EXPECT_EQ(journal(), (std::vector<std::string>{"b:create", "b:enable"}));
  EXPECT_EQ(scene().find("A"), nullptr);
}

TEST_F(SceneTest, OpeningASceneMidFrameSwapsAtTheEndOfTheFrame) {
  engine().open_empty_scene("First");
  struct Switcher : Component {
    // The component runs inside the scene it replaces, so an immediate swap would destroy it in
    // the middle of its own call.
    void on_update() override { engine().open_empty_scene("Second"); }
  };
  scene().create_object("O").add_component<Switcher>();
  headless::step(1);
  EXPECT_EQ(scene().name(), "Second");
}

}  // namespace
}  // namespace tb

namespace tb {
namespace {

// Overrides on_update alone, so the update bit is the one hook it should be listed for.
class Counts : public Component {
 public:
  int updates = 0;
  void on_update() override { ++updates; }
};
TB_COMPONENT(Counts) {}
// Overrides nothing itself; the update hook has to be found through its base.
class DerivedCounts : public Counts {};
TB_COMPONENT(DerivedCounts) {}
class Quiet : public Component {};
TB_COMPONENT(Quiet) {}

// Declared or not (test fixtures, the transform), a type is listed for the hooks it or a base
// overrides, and only those: the frame loop walks no empty hooks.
class UndeclaredCounts : public Counts {};
class UndeclaredQuiet : public Component {};
// Runs without the scene fixture, so it resets the engine itself at both ends.
TEST(SceneHooksTest, TypesGetTheHooksTheyOrTheirBasesOverride) {
  EXPECT_EQ(types::find("Quiet")->hooks, 0u);
  EXPECT_EQ(types::find("DerivedCounts")->hooks, unsigned(kHookUpdate));
  engine().reset();
  engine().open_empty_scene();
  SceneObject& o = engine().scene()->create_object("O");
  auto& base = o.add_component<Counts>();
  auto& derived = o.add_component<DerivedCounts>();
  o.add_component<Quiet>();
  auto& undeclared = o.add_component<UndeclaredCounts>();
  // The undeclared type is reached through an instance here, not looked up by name as the declared
  // ones are above.
  EXPECT_EQ(undeclared.type().hooks, unsigned(kHookUpdate));
  EXPECT_EQ(o.add_component<UndeclaredQuiet>().type().hooks, 0u);
  EXPECT_EQ(o.transform().type().hooks, 0u);
  // One update per frame: three frames give 3 for the base, derived and undeclared types alike.
  headless::step(3);
  EXPECT_EQ(base.updates, 3);
  EXPECT_EQ(derived.updates, 3);
  EXPECT_EQ(undeclared.updates, 3);
  derived.set_enabled(false);
  headless::step(1);
  // Disabled before the fourth frame, so its count stays at 3.
  EXPECT_EQ(derived.updates, 3);
  engine().reset();
}

// Subsystems register lazily, often from inside another one's phase (a contact handler that
// first touches haptics, say); the loop over them must survive the list growing under it.
TEST(EngineSubsystems, OneRegisteredDuringAPhaseJoinsWithoutHarm) {
  engine().reset();
  struct Late : Subsystem {
    int steps = 0;
    void physics_step(float) override { ++steps; }
  };
  // Adds all its members in each physics step, so the same sixteen pointers are offered again in
  // later steps. The list grows while the engine is looping over it.
  struct Early : Subsystem {
    // Built at full size and not resized later, so the addresses handed to the engine stay valid.
    std::vector<Late> late = std::vector<Late>(16);
    void physics_step(float) override {
      for (Late& l : late) engine().add_subsystem(&l);
    }
  };
  Early early;
  engine().add_subsystem(&early);
  headless::step(3);
  for (Late& l : early.late) {
    // Asks for at least one step, not an exact number, since joining in the middle of a phase
    // leaves open whether that phase already counts.
    EXPECT_GT(l.steps, 0);
    // The engine was given addresses of local objects, so each is removed before the test's scope
    // ends.
    engine().remove_subsystem(&l);
  }
  engine().remove_subsystem(&early);
  engine().reset();
}

}  // namespace
}  // namespace tb
