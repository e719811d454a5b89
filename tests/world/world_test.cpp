// Finish line with the helicopter ending, and the spinner that turns the rotor.
#include <gtest/gtest.h>

#include "../helpers/recorder.h"
#include "input/move_the_player.h"
#include "platform/anim/anim.h"
#include "platform/render/screen.h"
#include "../helpers/play_scene.h"
#include "world/detect_player.h"
#include "world/rotate_cutter_wheel.h"

namespace tb::testing {
namespace {

// The angle between two rotations, from 0 to 180 degrees. A quaternion and its negative are the
// same rotation, hence the absolute value. Rounding can push the dot product just above 1, where
// `acos` gives NaN, hence the limit. A dot product of 0.7071 gives 2 * 45 = 90 degrees.
float angle_between(Quat a, Quat b) {
  const float d = std::min(1.0f, std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))));
  return glm::degrees(2 * std::acos(d));
}

// Counts the physics steps that really ran, so the spinner test can work out its expected angle
// from a measured number instead of an assumed one.
class StepCounter : public Component {
 public:
  int steps = 0;
  void on_physics_step() override { ++steps; }
};

// The play scene with a rig walking +Z through a finish line at z = 5, a helicopter off to the
// right with its rotor, a helicopter camera, civilians and their start points.
struct FinishScene : PlayScene {
  MoveThePlayer* walker = nullptr;
  BoxCollider* playerTrigger = nullptr;
  DetectPlayer* finish = nullptr;
  RotateCutterWheel* spinner = nullptr;
  AudioSource* engineSound = nullptr;
  SceneObject* body = nullptr;
  SceneObject* rotor = nullptr;
  SceneObject* heleCam = nullptr;
  std::vector<SceneObject*> civilians;

  explicit FinishScene(int civilianCount) {
    gm->autoLoad = false;
    SceneObject& fps = refs->FPS->object();
    walker = fps.get_component<MoveThePlayer>();  // the play scene's own walker
    // Uses the scene's walker if there is one. A second walker on the same object would leave the
    // tests switching one while the other went on moving the rig.
    if (!walker) walker = &fps.add_component<MoveThePlayer>();
    walker->move = true;  // walking in, as after the last group
    walker->target.reset(&obj("WalkTarget").transform());
    // The target lies well past the line at z = 5, so the rig crosses the line while still
    // walking.
    walker->target->set_position({0, 0, 20});
    // A view turned away from the rig's heading gives the ending something to correct. Without it,
    // a sudden jump of the view could go unnoticed.
    refs->fps_Holder->set_local_euler_angles({10, 30, 0});  // aimed off to the side
    SceneObject& trigger = obj("PlayerTrigger", &fps);
    trigger.set_tag("playerTrigger");
    // The kinematic body lets the trigger follow the rig without being moved by gravity or
    // collisions, while still producing trigger contacts with the line.
    Rigidbody& rb = trigger.add_component<Rigidbody>();
    rb.is_kinematic = true;
    rb.use_gravity = false;
    playerTrigger = &trigger.add_component<BoxCollider>();
    playerTrigger->is_trigger = true;

    body = &obj("Helicopter");
    body->transform().set_position({8, 0, 12});
    engineSound = &body->add_component<AudioSource>();
    engineSound->clip = audio::silent_clip("helicopter");
    // With this set and the source disabled, enabling it is enough to start the sound. The tests
    // check both the enabled flag and the playing state.
    engineSound->play_on_enable = true;
    engineSound->set_enabled(false);
    rotor = &obj("Rotor", body);
    // The rotor is a child of the helicopter, 3 units up, so it sits at (8, 3, 12) in the world.
    // The finish line is given just the rotor, and the helicopter is the rotor's parent.
    rotor->transform().set_local_position({0, 3, 0});
    spinner = &rotor->add_component<RotateCutterWheel>();
    spinner->set_enabled(false);
    heleCam = &obj("HeleCam", nullptr, false);

    SceneObject& line = obj("FinishLine");
    line.transform().set_position({0, 0, 5});
    BoxCollider& volume = line.add_component<BoxCollider>();
    volume.is_trigger = true;
    // The volume reaches from z = 4.5 to 5.5 and 3 units to either side of the rig's path.
    volume.size = {6, 4, 1};
    finish = &line.add_component<DetectPlayer>();
    finish->helecopterFan.reset(rotor);
    finish->heleCam.reset(heleCam);
    SceneObject& points = obj("CivPoints", &line);
    finish->civPoints.reset(&points);
    std::string error;
    // A failed load is reported with EXPECT because the ASSERT macros return from the function and
    // cannot be used in a constructor.
    auto controller = AnimatorController::load_file(std::string(TB_SOURCE_DIR) + "/content/animators/civilian.json", error);
    EXPECT_TRUE(controller) << error;
    for (int i = 0; i < civilianCount; ++i) {
      // Points and civilians are paired by index, so both are added in the same order. Point 0 is
      // at x = -2 and point 1 at x = 2, both at z = 6 in the world.
      SceneObject& p = obj("Point" + std::to_string(i), &points);
      p.transform().set_local_position({-2.0f + 4.0f * float(i), 0, 1});
      p.transform().set_local_euler_angles({0, 90, 0});
      SceneObject& civ = obj("Civilian" + std::to_string(i));
      civ.transform().set_position({0, 0, -30});  // anywhere; the ending places them
      civ.add_component<Animator>().controller = controller;
      civilians.push_back(&civ);
      finish->finishLineCivilians.push_back(ObjectRef(&civ));
    }
  }

  // Read afresh on each call, because the rotor rises with the helicopter.
  Vec3 rotor_pos() const { return rotor->transform().position(); }
};

class WorldTest : public GameTest {};

// One run is followed from arrival to the helicopter's disappearance, with checks at set times.
// Each check depends on the steps before it, so changing a wait shifts all the later ones.
TEST_F(WorldTest, FinishLinePlaysTheHelicopterEndingOnce) {
  FinishScene f(2);
  f.open();
  // Started by hand so that its stopping on arrival can be seen.
  f.sounds->walkSound->play();
  const Quat viewBefore = f.refs->fps_Holder->rotation();
  const Vec3 bodyStart = f.body->transform().position();
  LogCapture log;

  int frames = 0;
  while (!f.gm->levelCompleted && frames < 120) headless::step(1), ++frames;
  // The loop ends in the very frame of arrival, which the next checks rely on. The cap of 120
  // frames keeps a rig that never arrives from hanging the test.
  ASSERT_TRUE(f.gm->levelCompleted) << "the rig never reached the finish line";
  // The arrival frame: walk, sound and aim overlay stop, the rig faces the rotor, the view holds.
  EXPECT_FALSE(f.walker->move);
  EXPECT_FALSE(f.ui->aimSetup->active_self());
  EXPECT_FALSE(f.sounds->walkSound->is_playing());
  const Transform& rig = *f.refs->FPS;
  EXPECT_LT(angle_between(rig.rotation(), math::look_rotation(f.rotor_pos() - rig.position())), 0.01f);
  // No jump: in the arrival frame the swing has barely begun.
  const float swing = angle_between(viewBefore, rig.rotation());
  // The swing is how far the view has to turn to match the rig. It must be large enough for the 15
  // percent limit below to mean something: for a swing of 40 degrees the view may have moved less
  // than 6.
  EXPECT_GT(swing, 20);
  // The holder is a child of the rig, so turning the rig at once would carry the view with it. The
  // holder's world rotation has to be kept for the swing to start from the old view.
  EXPECT_LT(angle_between(f.refs->fps_Holder->rotation(), viewBefore), 0.15f * swing);
  EXPECT_EQ(&f.refs->fps_Holder->parent()->object(), &rig.object());
  EXPECT_TRUE(f.spinner->enabled());
  EXPECT_FLOAT_EQ(f.spinner->rotationOffset, -10);
  // This is what keeps the ending from playing twice, as the walk back through the line further
  // down confirms.
  EXPECT_FALSE(f.playerTrigger->enabled());
  EXPECT_TRUE(f.engineSound->enabled());
  EXPECT_TRUE(f.engineSound->is_playing());
  for (std::size_t i = 0; i < f.civilians.size(); ++i) {
    const Transform& start = f.finish->civPoints->child(i).transform();
    // The margin of 0.2 allows for the first frame of running, which may already have moved them
    // off their points.
    EXPECT_LT(math::magnitude(f.civilians[i]->transform().position() - start.position()), 0.2f) << i;
    EXPECT_LT(angle_between(f.civilians[i]->transform().rotation(), start.rotation()), 0.01f) << i;
  }
  const Vec3 rigStop = rig.position();

  headless::step_seconds(0.6f);
  // The view has swung onto the helicopter; civilians run towards the spot below the rotor.
  EXPECT_LT(angle_between(f.refs->fps_Holder->local_rotation(), Quat{1, 0, 0, 0}), 0.01f);
  EXPECT_LT(math::magnitude(rig.position() - rigStop), 1e-4f);
  for (SceneObject* civ : f.civilians) {
    EXPECT_EQ(civ->get_component<Animator>()->current_state_name(), "Run");
    EXPECT_TRUE(civ->active_self());
  }
  EXPECT_FALSE(f.heleCam->active_self());
  // The spot is taken at ground level, so the distance compared below is along the ground and the
  // rotor's height does not count.
  const Vec3 under{f.rotor_pos().x, 0, f.rotor_pos().z};
  const float left = math::magnitude(f.civilians[0]->transform().position() - under);
  EXPECT_LT(left, math::magnitude(f.finish->civPoints->child(0).transform().position() - under));
  EXPECT_NEAR(f.civilians[0]->transform().position().y, 0, 1e-4f);

  headless::step_seconds(1.05f);  // 1.65 s after arrival
  EXPECT_TRUE(f.heleCam->active_self());
  for (SceneObject* civ : f.civilians) EXPECT_FALSE(civ->active_self());
  EXPECT_GT(f.body->transform().position().y, bodyStart.y);
  // The game manager's type is asked whether it has the method. If it has not, a log entry naming
  // it must show that the ending got as far as the call; otherwise the screen itself is checked.
  if (!f.gm->type().find_method("LevelComplete")) {
    EXPECT_TRUE(log.contains("no LevelComplete")) << "the ending must reach the level-complete call";
  } else {
    EXPECT_FALSE(f.ui->LevelCompleteScreen->active_self());  // its own 3 s delay
    headless::step_seconds(3.1f);
    EXPECT_TRUE(f.ui->LevelCompleteScreen->active_self());
  }

  // Walking back out and in again does not replay the ending: the player's trigger is off.
  f.refs->FPS->set_position({0, 0, 0});
  f.walker->move = true;
  headless::step_seconds(1.0f);
  EXPECT_FLOAT_EQ(f.spinner->rotationOffset, -10);

  headless::step_seconds(10);
  // By now the climb is over: the helicopter has risen exactly 20 units from its start and has
  // been switched off.
  EXPECT_FALSE(f.body->active_self());
  EXPECT_NEAR(f.body->transform().position().y, bodyStart.y + 20, 1e-3f);
  EXPECT_EQ(log.errors, 0);
}

TEST_F(WorldTest, FinishLineIgnoresEverythingButThePlayersTrigger) {
  FinishScene f(1);
  f.open();
  // The rig is stopped so that the player cannot finish the level while the intruders stand in the
  // line.
  f.walker->move = false;
  struct Intruder {
    const char* name;
    const char* tag;
    int layer;
  };
  // All four stay inside the volume together, with different tags and layers, and none has the
  // player trigger's tag. A spin offset still at -5 shows that the ending did not start.
  for (const Intruder& in : {Intruder{"Opponent", "", 11}, Intruder{"Head", "head", 11},
                             Intruder{"Weapon", "", 9}, Intruder{"Vase", "vass", 18}}) {
    SceneObject& o = f.obj(in.name);
    o.set_tag(in.tag);
    o.set_layer(in.layer);
    o.transform().set_position({0, 0, 5});
    Rigidbody& rb = o.add_component<Rigidbody>();
    rb.is_kinematic = true;
    o.add_component<BoxCollider>();
  }
  headless::step_seconds(2);
  EXPECT_FALSE(f.gm->levelCompleted);
  EXPECT_FALSE(f.spinner->enabled());
  EXPECT_FLOAT_EQ(f.spinner->rotationOffset, -5);
  EXPECT_TRUE(f.ui->aimSetup->active_self());
  EXPECT_FALSE(f.heleCam->active_self());
  EXPECT_TRUE(f.playerTrigger->enabled());
}

TEST_F(WorldTest, ALostLevelHasNoFinish) {
  FinishScene f(1);
  f.open();
  f.gm->gameFail = true;  // lost on the last stretch, the rig still walking in
  // Three seconds is more than the 120 frames allowed for the walk in the winning test, so the rig
  // has had time to reach the line and the lack of an ending is due to the fail flag.
  headless::step_seconds(3);
  EXPECT_FALSE(f.gm->levelCompleted);
  EXPECT_FALSE(f.spinner->enabled());
  EXPECT_FALSE(f.heleCam->active_self());
}

// With no civilians, both the list and the set of start points are empty. The camera change and
// the lift-off must not depend on a civilian arriving.
TEST_F(WorldTest, EndingWithoutCiviliansStillLiftsOff) {
  FinishScene f(0);
  f.open();
  LogCapture log;
  headless::step_seconds(2.5f);
  EXPECT_TRUE(f.gm->levelCompleted);
  EXPECT_TRUE(f.heleCam->active_self());
  EXPECT_GT(f.body->transform().position().y, 0.1f);
  EXPECT_EQ(log.errors, 0);
}

// The authored finish-line template, as a level places it: its references land inside the copy.
TEST_F(WorldTest, FinishLineTemplatePlaysItsEndingInsideTheCopy) {
  FinishScene f(0);
  content::set_root(std::string(TB_SOURCE_DIR) + "/content");
  SceneObject* tpl = resources::load("World/FinishLine");
  ASSERT_NE(tpl, nullptr);
  f.open();
  // The fixture's line at z = 5 would be crossed before the copy at z = 8 and would finish the
  // level first, so it is switched off before any frame runs.
  f.finish->object().set_active(false);  // the fixture's own line steps aside
  SceneObject& line = instantiate(*tpl, {0, 0, 8}, Quat{1, 0, 0, 0});
  DetectPlayer& dp = *line.get_component<DetectPlayer>();
  ASSERT_TRUE(dp.helecopterFan);
  // A reference still pointing at the template would animate an object outside the scene. Being
  // under the new line proves that the rotor belongs to the copy.
  EXPECT_TRUE(dp.helecopterFan->transform().is_child_of(line.transform()));
  // Civilians and start points are paired by index, so the counts have to match.
  EXPECT_EQ(dp.finishLineCivilians.size(), dp.civPoints->child_count());
  RotateCutterWheel& rotor = *dp.helecopterFan->get_component<RotateCutterWheel>();
  AudioSource& engineSound = *dp.helecopterFan->transform().parent()->object().get_component<AudioSource>();
  EXPECT_FALSE(rotor.enabled());
  EXPECT_FALSE(engineSound.enabled());
  EXPECT_FALSE(dp.heleCam->active_self());
  LogCapture log;

  for (int i = 0; i < 120 && !f.gm->levelCompleted; ++i) headless::step(1);
  ASSERT_TRUE(f.gm->levelCompleted);
  headless::step(1);  // the civilians' animators take the trigger
  EXPECT_TRUE(rotor.enabled());
  EXPECT_FLOAT_EQ(rotor.rotationOffset, -10);
  EXPECT_TRUE(engineSound.is_playing());
  for (const ObjectRef& civ : dp.finishLineCivilians)
    EXPECT_EQ(civ->get_component<Animator>()->current_state_name(), "Run");
  headless::step_seconds(1.7f);
  EXPECT_TRUE(dp.heleCam->active_self());
  EXPECT_EQ(log.errors, 0);
}

// The spin is a fixed angle per physics step, whatever the frame rate.
TEST_F(WorldTest, SpinnerTurnsAFixedAnglePerPhysicsStep) {
  // The three rates give frames longer than, slightly shorter than and much shorter than a physics
  // step. Half a second holds about 25 steps, with one to spare because frames and steps do not
  // line up.
  for (float frame : {1.0f / 30, 1.0f / 60, 1.0f / 144}) {
    // Everything is rebuilt for each rate, so no leftover time or object carries over to the next.
    engine().reset();
    engine().open_empty_scene("Spin");
    SceneObject& wheel = engine().scene()->create_object("Wheel");
    wheel.transform().set_local_euler_angles({90, 0, 0});  // own y axis lies along world -z
    RotateCutterWheel& spin = wheel.add_component<RotateCutterWheel>();
    StepCounter& counter = engine().scene()->create_object("Counter").add_component<StepCounter>();
    const Quat start = wheel.transform().local_rotation();
    headless::step_seconds(0.5f, frame);
    EXPECT_NEAR(counter.steps, 25, 1) << frame;
    // The spin is multiplied on the right, which turns the wheel about its own tilted axis instead
    // of the world's. With 25 steps of -5 degrees it comes to -125 degrees.
    const Quat expected = start * math::euler({0, -5.0f * float(counter.steps), 0});
    EXPECT_LT(angle_between(wheel.transform().local_rotation(), expected), 0.05f) << frame;

    spin.set_enabled(false);
    const Quat held = wheel.transform().local_rotation();
    headless::step_seconds(0.2f, frame);
    EXPECT_LT(angle_between(wheel.transform().local_rotation(), held), 1e-3f) << "disabled spinners stand still";
  }
  EXPECT_FLOAT_EQ(RotateCutterWheel().rotationOffset, -5);
}

// Every level's helicopter ending, as the helicopter camera sees it: the whole helicopter in the
// picture as it lifts off, and no piece of the level close to the lens.
TEST(HelicopterView, EveryLevelShowsTheWholeHelicopterWithNothingNearTheLens) {
  engine().reset();
  content::set_root(std::string(TB_SOURCE_DIR) + "/content");
  int checked = 0;
  // The search stops at the first number without a level, so level numbers must have no gaps: if 7
  // were absent, levels from 8 on would not be checked.
  for (int n = 1; resources::exists("FinalizedLevels/Level" + std::to_string(n)); ++n) {
    SCOPED_TRACE("Level" + std::to_string(n));
    const SceneObject* level = resources::load("FinalizedLevels/Level" + std::to_string(n));
    ASSERT_NE(level, nullptr);
    // Inactive objects are included because parts of the ending, such as the helicopter camera,
    // are switched off until it plays.
    for (DetectPlayer* finish : level->get_components_in_children<DetectPlayer>(true)) {
      Camera* lens = finish->heleCam->get_component_in_children<Camera>(true);
      ASSERT_NE(lens, nullptr);
      Transform& body = *finish->helecopterFan->transform().parent();
      const Vec3 eye = lens->transform().position();
      auto corners = [](const MeshRenderer& r, std::vector<Vec3>& out) {
        const Mesh& m = r.resolved_mesh();
        const Mat4 world = r.transform().local_to_world();
        // The three low bits of the index choose the maximum or minimum on x, y and z. Index 5,
        // binary 101, gives maximum x, minimum y and maximum z.
        for (int i = 0; i < 8; ++i) {
          const Vec3 c{i & 1 ? m.bounds_max.x : m.bounds_min.x, i & 2 ? m.bounds_max.y : m.bounds_min.y,
                       i & 4 ? m.bounds_max.z : m.bounds_min.z};
          out.push_back(Vec3(world * Vec4(c, 1)));
        }
      };
      std::vector<Vec3> points;
      for (MeshRenderer* r : level->get_components_in_children<MeshRenderer>(true)) {
        if (r->transform().is_child_of(body)) continue;
        points.clear();
        corners(*r, points);
        Vec3 lo = points[0], hi = points[0];
        for (const Vec3& p : points) lo = glm::min(lo, p), hi = glm::max(hi, p);
        // Clamping the eye to the box gives the box's nearest point. An eye inside the box gives
        // distance 0 and fails. The box around a rotated mesh can be larger than the mesh, so the
        // test errs on the strict side.
        const Vec3 nearest = glm::clamp(eye, lo, hi);
        EXPECT_GT(math::distance(eye, nearest), 3.0f) << r->object().path();
      }
      // At the lift-off and some metres up, by when the level-complete screen takes over.
      for (float rise : {0.0f, 6.0f}) {
        points.clear();
        for (MeshRenderer* r : body.object().get_components_in_children<MeshRenderer>(true)) corners(*r, points);
        for (const Vec3& p : points) {
          // The rise is added to the points and the level stays untouched. Depth is checked as
          // well, because a point behind the camera could still project to a position within the
          // screen.
          const Vec3 s = lens->world_to_screen(p + Vec3(0, rise, 0));
          EXPECT_GT(s.z, 0) << rise;
          EXPECT_TRUE(s.x >= 0 && s.x <= screen::width() && s.y >= 0 && s.y <= screen::height())
              << "rise " << rise << ": " << s.x << ", " << s.y;
        }
      }
      ++checked;
    }
  }
  // Without this the test would pass when no level or no finish line was found.
  EXPECT_GT(checked, 0);
  resources::clear();
  engine().reset();
}

}  // namespace
}  // namespace tb::testing
