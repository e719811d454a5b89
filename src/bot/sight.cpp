#include "bot/sight.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <utility>

#include "opponents/ballistic_throws.h"
#include "opponents/explode_object.h"
#include "opponents/explosion.h"
#include "opponents/monster_controller.h"
#include "opponents/opponent_groups.h"
#include "core/layers.h"
#include "flow/shop.h"
#include "opponents/opponent_controller.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/render/screen.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"
#include "ui/ui_manager.h"
#include "weapon/throw_weapon_controller.h"
#include "world/move_object.h"
#include "world/set_pieces.h"

namespace tb::bot::sight {
namespace {

// The head's height above the body's middle while the figure stands, in half body heights; a
// figure lying (head below its middle) or flung up (far above) is outside.
constexpr std::pair<float, float> kStandingHead{0.5f, 1.6f};

constexpr float kCloseRange = 3;      // world units from the hand
constexpr float kReachMargin = 0.5f;  // world units short of the aim point, for the figure's walk meanwhile

constexpr std::size_t kRoom = 64;  // what a look holds without growing its lists

using View = Camera::ScreenMapping;  // the main camera's, taken once a look

std::vector<BoxCollider*> carrier_boxes;  // kept between looks, so a look asks for no new list

template <class T>
std::vector<T> with_room() {
  std::vector<T> v;
  v.reserve(kRoom);
  return v;
}

// What the rays told on this glance: whether a head shows past what stands before it, which
// height of a set piece the hammer reaches. An eye takes a glance to tell such things again, so
// one ray a glance serves each question, except for the one the finger is on (`tracked`).
struct Answer {
  const void* who;
  int value;
};
struct Glance {
  long long number = -1;  // frame_count() / kGlanceFrames
  const void* tracked = nullptr;
  std::vector<Answer> heads = with_room<Answer>(), strikes = with_room<Answer>();
} glance;

void begin_glance(const void* tracked) {
  const long long now = time::frame_count() / kGlanceFrames;
  glance.tracked = tracked;
  if (now == glance.number) return;
  glance.number = now;
  glance.heads.clear();
  glance.strikes.clear();
}

// `ask()` for `who`, or what it answered earlier in this glance.
template <class Ask>
int remembered(std::vector<Answer>& answers, const void* who, Ask ask) {
  if (who != glance.tracked)
    for (const Answer& a : answers)
      if (a.who == who) return a.value;
  const int value = ask();
  answers.push_back({who, value});
  return value;
}

UiManager* ui_manager() { return engine().scene() ? UiManager::Instance().get() : nullptr; }

SceneObject* shown(ObjectRef UiManager::*field) {
  UiManager* ui = ui_manager();
  SceneObject* o = ui ? (ui->*field).get() : nullptr;
  return o && o->active_in_hierarchy() ? o : nullptr;
}

bool clickable(const Button* b) {
  return b && b->enabled() && b->interactable && b->object().active_in_hierarchy();
}

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A visible button under `screen`; one whose name holds `prefer` wins.
Button* button_on(SceneObject* screen, std::string_view prefer = {}) {
  if (!screen) return nullptr;
  Button* any = nullptr;
  for (Button* b : screen->get_components_in_children<Button>()) {
    if (!clickable(b)) continue;
    if (!prefer.empty() && lower(b->object().name()).find(prefer) != std::string::npos) return b;
    if (!any) any = b;
  }
  return prefer.empty() ? any : nullptr;
}

bool within(const SceneObject& o, const SceneObject& root) {
  for (const SceneObject* p = &o; p; p = p->parent())
    if (p == &root) return true;
  return false;
}

const SceneObject* tagged_below(const SceneObject& o, std::string_view tag) {
  for (const auto& c : o.children()) {
    if (!c->active_self()) continue;
    if (c->tag() == tag) return c.get();
    if (const SceneObject* deeper = tagged_below(*c, tag)) return deeper;
  }
  return nullptr;
}

bool on_screen(Vec3 s) {
  return s.z > 0 && s.x >= 0 && s.y >= 0 && s.x <= float(screen::width()) && s.y <= float(screen::height());
}

// Nothing but the opponent itself stands between the camera and the point.
bool in_view(const View& view, Vec3 point, const SceneObject& opponent) {
  const Vec3 eye = view.eye;
  const Vec3 to = point - eye;
  const float d = math::magnitude(to);
  if (d < 1e-4f) return true;
  RaycastHit hit;
  if (!physics::raycast(eye, to / d, d, kAllLayers, hit, true)) return true;
  return hit.distance >= d - 0.05f || (hit.object() && within(*hit.object(), opponent));
}

Vec3 middle(const SceneObject& body, const BoxCollider* box) {
  return box ? body.transform().transform_point(box->center) : body.transform().position();
}
Vec3 middle(const SceneObject& body) { return middle(body, body.get_component<BoxCollider>()); }

// A figure standing as the eye took it in: its head, if it has one, and its body's middle.
struct Stance {
  const SceneObject* head;
  Vec3 trunk;
};

// Alive and on its feet: a figure knocked down or flying cannot be struck until it stands again,
// and a player waits for it. Standing, the head rides about half the body's height above its middle.
std::optional<Stance> on_feet(const OpponentController& o) {
  if (!o.alive || !o.enabled()) return std::nullopt;
  const SceneObject& body = o.object();
  const BoxCollider* box = body.get_component<BoxCollider>();
  const Stance stance{tagged_below(body, "head"), middle(body, box)};
  if (!stance.head || !box) return stance;
  const float half = 0.5f * box->size.y * body.transform().lossy_scale().y;
  const float above = stance.head->transform().position().y - stance.trunk.y;
  if (above < kStandingHead.first * half || above > kStandingHead.second * half) return std::nullopt;
  return stance;
}

// The scene's components of a type, into a list kept between calls: the bot looks every frame.
template <class T>
const std::vector<T*>& all_of(const Scene& scene) {
  static std::vector<T*> list = with_room<T*>();
  scene.find_all_of(list);
  return list;
}

bool fighting(const MonsterController& m) {
  return m.enabled() && m.generate && m.filler && m.filler->fill_amount() > 0.02f;
}

// A thrown object counts from its release until it lands, shatters or its flight is called off.
template <class Flight>
bool in_flight(const Flight& flight) {
  return flight.Flying() && flight.object().active_in_hierarchy() && !Shattered(flight.object());
}

// `t` aimed at `at`, with its place on the screen; false, and `t` as it was, when that is off it.
bool place(const View& view, Target& t, Vec3 at) {
  const Vec3 s = view(at);
  if (!on_screen(s)) return false;
  t.world = at;
  t.screen = Vec2(s.x, s.y);
  t.depth = s.z;
  return true;
}

// A figure is aimed at the middle of its head when that is on the screen (not the neck it turns
// on), whether something hides it left pending; else at its trunk. False when neither shows.
bool aim_point(const View& view, Target& t, const SceneObject& body, const SceneObject* head) {
  if (head && place(view, t, middle(*head))) {
    t.pending = Target::Pending::head;
    t.body = &body;
    return true;
  }
  return place(view, t, t.trunk);
}

// A thrower with its lamp, vase or chair still in hand, ready to throw. What it holds is the first
// of the scene's throws (active, in tree order) below it: a few parent steps each, where a search
// of its subtree walks every bone.
bool armed(const OpponentController& o, const std::vector<ThrowAtTarget*>& throws) {
  if (o.opponentType == OpponentType::Simple || o.opponentType == OpponentType::Baseball) return false;
  const SceneObject& body = o.object();
  const auto held = std::find_if(throws.begin(), throws.end(), [&](const ThrowAtTarget* t) { return within(t->object(), body); });
  return held != throws.end() && (*held)->canThrow && !in_flight(**held);
}

constexpr float kGangSpread = 6;  // world units round a blast's reach where its gang stands

// The middles of the figures on their feet, seen or not, as this look found them.
std::vector<Vec3> standing_figures = with_room<Vec3>();

// Standing figures a blast of `range` round `at` would take.
int caught(Vec3 at, float range) {
  int n = 0;
  for (const Vec3& m : standing_figures)
    if (math::distance(m, at) <= range) ++n;
  return n;
}

// Worth a throw: it takes two at once, or the last of the gang round it.
bool worth_a_blast(Vec3 at, float range) {
  const int n = caught(at, range);
  return n >= 2 || (n == 1 && caught(at, range + kGangSpread) == 1);
}

bool armed_box(const SceneObject& o) {
  const BoxCollider* box = o.get_component<BoxCollider>();
  return box && box->enabled() && o.active_in_hierarchy();
}

// Nothing solid within `reach` below or above the line from `from` to `to`: the spinning hammer
// would not be turned back on the way. Triggers do not stop it.
bool clear_line(Vec3 from, Vec3 to, float reach) {
  const Vec3 d = to - from;
  const float len = math::magnitude(d);
  if (len < 1e-3f) return true;
  RaycastHit hit;
  for (float dy : {0.0f, -reach, reach, -reach * 0.5f, reach * 0.5f})
    if (physics::raycast(from + Vec3(0, dy, 0), d / len, len - 0.1f, kAllLayers, hit, true)) return false;
  return true;
}

// How far the spinning hammer's box reaches round its middle: half its diagonal.
float hammer_reach(const ThrowWeaponController& w) {
  const BoxCollider* box = w.object().get_component<BoxCollider>();
  return box ? 0.5f * math::magnitude(box->size * w.transform().lossy_scale()) : 0.5f;
}

// Heights up a set piece's box where the hammer may strike, in half heights from its middle.
constexpr float kStrikeHeights[] = {0.0f, 0.4f, 0.75f, -0.4f};

// Half the height of a set piece's box, in the world; 0 without a box.
float half_height(const SceneObject& piece) {
  const BoxCollider* box = piece.get_component<BoxCollider>();
  return box ? 0.5f * box->size.y * piece.transform().lossy_scale().y : 0.0f;
}

// Where to strike a set piece: its box's middle, else the first point up or down it that the
// hammer reaches without meeting a beam, a post or a crate on the way.
Vec3 strike_point(const void* who, const SceneObject& piece) {
  const Vec3 mid = middle(piece);
  const BoxCollider* box = piece.get_component<BoxCollider>();
  ThrowWeaponController* w = ThrowWeaponController::Instance().get();
  if (!box || !w) return mid;
  const float half = half_height(piece);
  const int at = remembered(glance.strikes, who, [&] {
    const Vec3 from = w->transform().position();
    const float reach = hammer_reach(*w);
    for (std::size_t i = 0; i < std::size(kStrikeHeights); ++i)
      if (clear_line(from, mid + Vec3(0, kStrikeHeights[i] * half, 0), reach)) return int(i);
    return -1;
  });
  return at < 0 ? mid : mid + Vec3(0, kStrikeHeights[at] * half, 0);
}

// Whether any point strike_point may pick is on the screen.
// Whether `test` holds for any point strike_point may pick.
template <class Test>
bool any_strike_point(const SceneObject& piece, Test test) {
  const Vec3 mid = middle(piece);
  const float half = half_height(piece);
  for (float f : kStrikeHeights)
    if (test(mid + Vec3(0, f * half, 0))) return true;
  return false;
}

// Tells what `t` left pending; false when the point told is off the screen.
bool settle(const View& view, Target& t) {
  const Target::Pending what = std::exchange(t.pending, Target::Pending::none);
  const SceneObject& body = *std::exchange(t.body, nullptr);
  if (what == Target::Pending::head) {
    const Vec3 h = t.world;
    return remembered(glance.heads, t.who, [&] { return int(in_view(view, h, body)); }) || place(view, t, t.trunk);
  }
  const Vec3 at = strike_point(t.who, body);
  t.trunk = t.seen_at = at;
  return place(view, t, at);
}

// Whether `test` holds for a point `t` may be aimed at once what is pending is told.
template <class Test>
bool any_point_told(const Target& t, Test test) {
  switch (t.pending) {
    case Target::Pending::head: return test(t.world) || test(t.trunk);
    case Target::Pending::strike: return any_strike_point(*t.body, test);
    case Target::Pending::none: break;
  }
  return test(t.world);
}

bool strikes_before(const Target& a, const Target& b) {
  if (a.rank != b.rank) return a.rank < b.rank;
  return a.order != b.order ? a.order < b.order : a.depth < b.depth;
}

// A player throws at what the eye tells is worth it: an explosive amid a crowd, an ice block with
// a figure behind it, the barrier in the way, the carrier at the end.
void set_pieces(const Scene& scene, const View& view, std::vector<Target>& out) {
  auto add = [&](const void* who, Vec3 at, int order) {
    const Vec3 s = view(at);
    if (on_screen(s)) out.push_back({at, Vec2(s.x, s.y), s.z, who, at, 2, at, order});
  };
  // Seen where any of its strike points shows; which one the hammer gets at is told when in reach.
  auto strike = [&](const void* who, const SceneObject& piece, int order) {
    const Vec3 mid = middle(piece), s = view(mid);
    if (!on_screen(s) && !any_strike_point(piece, [&](Vec3 p) { return on_screen(view(p)); })) return;
    Target t{mid, Vec2(s.x, s.y), s.z, who, mid, 2, mid, order};
    t.pending = Target::Pending::strike;
    t.body = &piece;
    out.push_back(t);
  };
  for (explosion* x : all_of<explosion>(scene))
    if (armed_box(x->object()) && worth_a_blast(x->transform().position(), x->range)) strike(x, x->object(), -1);
  for (explosionNew* x : all_of<explosionNew>(scene))
    if (armed_box(x->object()) && worth_a_blast(x->transform().position(), x->range)) strike(x, x->object(), -1);
  for (TriggerExplosion* t : all_of<TriggerExplosion>(scene)) {
    const explosionNew* x = t->explosionPoint ? t->explosionPoint->object().get_component<explosionNew>() : nullptr;
    if (x && armed_box(t->object()) && caught(x->transform().position(), x->range) >= 1) strike(t, t->object(), -1);
  }
  for (DestroyTriggerScript* d : all_of<DestroyTriggerScript>(scene))
    if (armed_box(d->object())) strike(d, d->object(), 1);
  for (MoveObject* m : all_of<MoveObject>(scene)) {
    if (m->enabled() || m->score > 0 || !m->object().active_in_hierarchy()) continue;
    physics::colliders_in_children(m->object(), carrier_boxes);
    for (BoxCollider* c : carrier_boxes)
      if (c->object().layer() == layers::kCarrier && !c->is_trigger) {
        add(m, c->transform().transform_point(c->center), 1);
        break;
      }
  }
}

}  // namespace

void ask_once() {
  Scene* scene = engine().scene();
  if (!scene) return;
  carrier_boxes.reserve(kRoom);
  all_of<explosion>(*scene);
  all_of<explosionNew>(*scene);
  all_of<TriggerExplosion>(*scene);
  all_of<DestroyTriggerScript>(*scene);
  all_of<MoveObject>(*scene);
  all_of<OpponentController>(*scene);
  all_of<MonsterController>(*scene);
  all_of<ColorSetter>(*scene);
  all_of<ThrowAtTarget>(*scene);
  all_of<ThrowAtTargeT>(*scene);
  all_of<FriendController>(*scene);
}

bool standing(const void* who) {
  Scene* scene = engine().scene();
  if (!scene) return false;
  for (OpponentController* o : all_of<OpponentController>(*scene))
    if (o == who) return on_feet(*o).has_value();
  for (MonsterController* m : all_of<MonsterController>(*scene))
    if (m == who) return fighting(*m);
  return false;
}

Button* play_button() {
  Button* b = ui::find_button("tapToPlay");
  return clickable(b) ? b : nullptr;
}
bool home_screen() { return play_button() != nullptr; }

bool tutorial_hint() {
  SceneObject* t = shown(&UiManager::tutorial);
  if (!t) return false;
  auto* hints = t->get_component<TutorialReferences>();
  return hints && hints->handsAndGesture && hints->handsAndGesture->active_in_hierarchy();
}

// The gift progress shows no screen of its own, only the gift panel over the finished level.
bool playing() {
  return ui_manager() && !shown(&UiManager::gifts) && !home_screen() && !shown(&UiManager::homeScreen) && !shown(&UiManager::mainMenu) &&
         !complete_screen() && !fail_screen() && !gift_screen();
}
Button* restart_button() {
  SceneObject* o = shown(&UiManager::restartBtn);
  Button* b = o ? o->get_component<Button>() : nullptr;
  return clickable(b) ? b : nullptr;
}

bool complete_screen() { return shown(&UiManager::LevelCompleteScreen) != nullptr; }
Button* collect_button() { return button_on(shown(&UiManager::LevelCompleteScreen), "collect"); }
bool fail_screen() { return shown(&UiManager::LevelFailScreen) != nullptr; }
Button* fail_button() { return button_on(shown(&UiManager::LevelFailScreen)); }
bool gift_screen() { return shown(&UiManager::giftScreen) != nullptr; }
Button* gift_button() { return button_on(shown(&UiManager::giftScreen)); }

namespace {
std::optional<int> number_on(const Text* label) {
  if (!label || !label->object().active_in_hierarchy()) return std::nullopt;
  int n = 0;
  const std::string& t = label->text;
  if (std::from_chars(t.data(), t.data() + t.size(), n).ec != std::errc()) return std::nullopt;
  return n;
}
}  // namespace

Button* affordable_upgrade(bool damage) {
  UiManager* ui = ui_manager();
  if (!ui || !home_screen() || shown(damage ? &UiManager::damageMaxSc : &UiManager::bonusMaxSc)) return nullptr;
  const Text* label = (damage ? ui->damageUpgradeCashRequiredText : ui->bonusUpgradeCashRequiredText).get();
  const std::optional<int> price = number_on(label);
  const std::optional<int> cash = number_on(ui->cashText.get());
  if (!price || !cash || *price > *cash) return nullptr;
  // The button is the one that shows that price.
  for (ColorSetter* c : all_of<ColorSetter>(*engine().scene()))
    if (c->cashRequiredToBuyText.get() == label) {
      Button* b = c->object().get_component<Button>();
      return clickable(b) ? b : nullptr;
    }
  return nullptr;
}

Button* shop_alert_button() {
  if (Button* b = button_on(shown(&UiManager::outOfCashScreen))) return b;
  return button_on(shown(&UiManager::maxPurchaseLimitReachedScreen));
}

std::optional<int> level_number() {
  UiManager* ui = ui_manager();
  Text* label = ui ? ui->levelText.get() : nullptr;
  if (!label || !label->object().active_in_hierarchy()) return std::nullopt;
  const std::string& t = label->text;
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  auto it = std::find_if(t.begin(), t.end(), digit);
  if (it == t.end()) return std::nullopt;
  int n = 0;
  for (; it != t.end() && digit(*it) && n < 100000; ++it) n = n * 10 + (*it - '0');
  return n;
}

bool boss_level() {
  UiManager* ui = ui_manager();
  Text* label = ui ? ui->levelText.get() : nullptr;
  return label && label->object().active_in_hierarchy() && label->text.rfind("BOSS", 0) == 0;
}

std::vector<Target> live_opponents() {
  std::vector<Target> out;
  live_opponents(out);
  return out;
}

void live_opponents(std::vector<Target>& out, const void* tracked) {
  out.clear();
  standing_figures.clear();
  Scene* scene = engine().scene();
  Camera* cam = Camera::main();
  if (!scene || !cam) return;
  const View view = cam->screen_mapping();
  const std::vector<ThrowAtTarget*>& throws = all_of<ThrowAtTarget>(*scene);
  begin_glance(tracked);
  for (OpponentController* o : all_of<OpponentController>(*scene)) {
    const std::optional<Stance> stance = on_feet(*o);
    if (!stance) continue;
    standing_figures.push_back(stance->trunk);
    Target t{stance->trunk, {}, 0, o, stance->trunk, 2};
    if (!aim_point(view, t, o->object(), stance->head)) continue;
    t.rank = armed(*o, throws) ? 1 : 2;
    t.kind = int(o->opponentCat);
    t.health = o->health ? o->health->fill_amount() : 1;
    out.push_back(t);
  }
  // The monster: its head when in view (a head shot counts several body shots), else its body.
  for (MonsterController* m : all_of<MonsterController>(*scene)) {
    if (!fighting(*m) || !m->forcePoint) continue;
    const SceneObject& body = m->object();
    const Vec3 trunk = m->forcePoint->transform().position();
    // With an item in its hand it is about to throw, like a thrower holding its vase.
    const bool holding = m->currentItem && m->currentItem->transform().parent() == m->rightHand.get();
    Target t{trunk, {}, 0, m, trunk, holding ? 1 : 2};
    if (!aim_point(view, t, body, tagged_below(body, "head"))) continue;
    t.kind = kMonsterKind;
    t.health = m->filler->fill_amount();
    out.push_back(t);
  }
  // What flies at the player: struck in the air, it never lands.
  auto flying = [&](const auto& f) {
    if (!in_flight(f)) return;
    const Vec3 at = f.transform().position();
    const Vec3 s = view(at);
    if (on_screen(s)) out.push_back({at, Vec2(s.x, s.y), s.z, &f, at, 0, at});
  };
  for (ThrowAtTarget* f : throws) flying(*f);
  for (ThrowAtTargeT* f : all_of<ThrowAtTargeT>(*scene)) flying(*f);
  set_pieces(*scene, view, out);
  std::sort(out.begin(), out.end(), strikes_before);
}

bool hammer_in_hand() {
  if (!engine().scene()) return false;
  ThrowWeaponController* w = ThrowWeaponController::Instance().get();
  if (!w || !w->enabled() || !w->object().active_in_hierarchy()) return false;
  Transform* hand = w->weaponPosition.get();
  return hand && math::distance(hand->position(), w->transform().position()) < 0.01f;
}

std::optional<Vec3> hammer() {
  ThrowWeaponController* w = engine().scene() ? ThrowWeaponController::Instance().get() : nullptr;
  if (!w || !w->object().active_in_hierarchy()) return std::nullopt;
  return w->transform().position();
}

void lead(Target& t, Vec3 velocity, float ahead) {
  Camera* cam = engine().scene() ? Camera::main() : nullptr;
  if (!cam) return;
  const Vec3 at = t.seen_at + velocity * ahead;
  const Vec3 s = cam->world_to_screen(at);
  if (!on_screen(s)) return;
  t.world = t.trunk = at;
  t.screen = Vec2(s.x, s.y);
  t.depth = s.z;
}

void aim_at_body(Target& t) {
  Camera* cam = engine().scene() ? Camera::main() : nullptr;
  if (!cam) return;
  const Vec3 s = cam->world_to_screen(t.trunk);
  if (!on_screen(s)) return;
  t.world = t.trunk;
  t.screen = Vec2(s.x, s.y);
  t.depth = s.z;
}

int head_shot_notes() {
  UiManager* ui = ui_manager();
  const SceneObject* note = ui ? ui->headShotAlert.get() : nullptr;
  if (!note || !ui->mainCanvas) return 0;
  int n = 0;
  for (const auto& c : ui->mainCanvas->object().children())
    if (c.get() != note && c->active_self() && c->name().rfind(note->name(), 0) == 0) ++n;
  return n;
}

std::optional<float> health(const void* who) {
  Scene* scene = engine().scene();
  if (!scene) return std::nullopt;
  for (OpponentController* o : all_of<OpponentController>(*scene))
    if (o == who && o->health) return o->health->fill_amount();
  for (MonsterController* m : all_of<MonsterController>(*scene))
    if (m == who && m->filler) return m->filler->fill_amount();
  return std::nullopt;
}

std::optional<Vec3> hand() {
  ThrowWeaponController* w = engine().scene() ? ThrowWeaponController::Instance().get() : nullptr;
  Transform* at = w ? w->weaponPosition.get() : nullptr;
  if (!at) return std::nullopt;
  return at->position();
}

constexpr float kBystanderClear = 1.6f;  // world units a throw line keeps from a bystander's middle

// A bystander stands within kBystanderClear of the line from `from` through `at`, as far as the
// hammer flies: a throw that misses there would strike it.
bool bystander_in_line(const Scene& scene, Vec3 from, Vec3 at, float reach) {
  const Vec3 d = at - from;
  const float len = math::magnitude(d);
  if (len < 1e-3f) return false;
  const Vec3 dir = d / len;
  for (FriendController* f : all_of<FriendController>(scene)) {
    if (f->dead) continue;
    const Vec3 p = middle(f->object()) - from;
    const float along = glm::dot(p, dir);
    if (along > 0 && along < reach + kBystanderClear && math::magnitude(p - dir * along) < kBystanderClear) return true;
  }
  return false;
}

// The hammer flies from the hand to the aim point and turns back there; a figure walking up meets
// it on the way when it will have come into reach by the time the hammer gets there.
void in_reach(const std::vector<Target>& seen, std::vector<Target>& out, float launch_delay, float hammer_speed) {
  out.clear();
  ThrowWeaponController* w = engine().scene() ? ThrowWeaponController::Instance().get() : nullptr;
  Transform* aim = w ? w->aimtarget.get() : nullptr;
  if (!aim) return;
  const Vec3 hand = w->transform().position();
  const float reach = math::distance(hand, aim->position()) - kReachMargin;
  const float flight = hammer_speed > 0 ? launch_delay + reach / hammer_speed : 0;
  Camera* cam = Camera::main();
  // Taken when first needed: most looks have nothing in reach to settle or to strike up close.
  std::optional<View> view;
  const auto mapping = [&]() -> const View* {
    if (cam && !view) view = cam->screen_mapping();
    return view ? &*view : nullptr;
  };
  bool told = false;
  for (const Target& s : seen) {
    const auto reached = [&](Vec3 at) { return math::distance(hand, at) - std::max(s.closing, 0.0f) * flight <= reach; };
    // The rays look only at what the flight may reach, wherever they tell it is struck.
    if (!any_point_told(s, reached)) continue;
    Target t = s;
    if (t.pending != Target::Pending::none) {
      const View* v = mapping();
      if (!v || !settle(*v, t)) continue;
      told = true;
    }
    if (reached(t.world) && !bystander_in_line(*engine().scene(), hand, t.world, reach)) out.push_back(t);
  }
  if (told) std::sort(out.begin(), out.end(), strikes_before);
  // At arm's length the head is a small mark at a steep angle, and the trunk may lie below the
  // lowest the aim reaches: the chest between them is the surer strike.
  for (Target& t : out) {
    if (!cam || t.order != 0 || math::distance(hand, t.trunk) > kCloseRange) continue;
    const Vec3 chest = t.trunk + (t.world - t.trunk) * 0.6f;
    const Vec3 s = (*mapping())(chest);
    if (!on_screen(s)) continue;
    t.world = chest;
    t.screen = Vec2(s.x, s.y);
  }
}

std::optional<Vec2> crosshair(Vec3 at) {
  if (!engine().scene()) return std::nullopt;
  ThrowWeaponController* w = ThrowWeaponController::Instance().get();
  Camera* cam = Camera::main();
  Transform* aim = w ? w->aimtarget.get() : nullptr;
  if (!aim || !cam) return std::nullopt;
  const Vec3 from = w->transform().position();
  const Vec3 to = aim->position() - from;
  const float len = math::magnitude(to);
  if (len < 1e-4f) return std::nullopt;
  const Vec3 s = cam->world_to_screen(from + to / len * math::distance(from, at));
  if (s.z <= 0) return std::nullopt;
  return Vec2(s.x, s.y);
}

std::optional<Vec3> eye() {
  Camera* cam = engine().scene() ? Camera::main() : nullptr;
  if (!cam) return std::nullopt;
  return cam->transform().position();
}

Vec2 screen_size() { return Vec2(float(screen::width()), float(screen::height())); }

}  // namespace tb::bot::sight
