/*
 * Measures how hard the campaign is by having the bot play each level and boss on several seeds.
 * First a plan is worked out by simulating the player's earnings and purchases, which gives the
 * stored values each entry starts from. Then each pair of entry and seed runs in a forked child
 * with a data folder of its own and hands its result back as a line of text in a file. The parent
 * gathers the results into rows, prints them in play order and draws the chart. Rows point into
 * the plan, so the plan must keep its size once they exist.
 */
#include "sweep.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "bot/bot.h"
#include "headless_play.h"
#include "flow/game_manager.h"
#include "opponents/opponent_controller.h"
#include "platform/content/content.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/random/random.h"
#include "ui/ui_manager.h"
#include "weapon/throw_weapon_controller.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_easy_font.h>
#pragma GCC diagnostic pop
#include <stb_image_write.h>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
// Guards what depends on fork and waitpid. The planning is outside the guard and is built either
// way; without the macro run_sweep logs an error and returns 1.
#define TB_SWEEP_PROCESSES 1
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tb::app {
namespace {

namespace fs = std::filesystem;

// A run that has not ended by then is stuck: the bot gives up on a level after 300 s and on a
// screen after 120 s.
constexpr long long kMaxFrames = 60LL * 60 * 10;
constexpr int kPurchasesPerVisit = 2;  // each shop button's limit per scene load

// What the shop and the rewards are made of, read from the play scene's GameManager.
struct Tables {
  int totalLevels = 0;
  // The three lists go by position: rung i of either upgrade costs price[i] and sets the damage or
  // bonus to the value at i.
  std::vector<int> damage, bonus, price;
  int reward[6] = {};  // by OpponentCat
};

// Parses the play scene from its file without making it the engine's scene. On failure it sets the
// error and returns false through the comma expression.
bool read_tables(Tables& t, std::string& error) {
  const std::string file = "scenes/GamePlay.json";
  std::ifstream in(content::root() + "/" + file, std::ios::binary);
  if (!in) return (error = "cannot read " + content::root() + "/" + file, false);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<content::Problem> problems;
  std::unique_ptr<Scene> scene = content::load_scene_text(text.str(), file, "GamePlay", -1, problems);
  GameManager* gm = scene ? scene->find_first_of<GameManager>() : nullptr;
  if (!gm) return (error = file + (problems.empty() ? ": no GameManager" : ": " + problems.front().line()), false);
  // The values are copied because the scene belongs to this function and is gone when it returns.
  t.totalLevels = gm->totalLevels;
  t.damage = gm->DamageUpgrades;
  t.bonus = gm->BonusUpgrades;
  t.price = gm->CashRequiredForUpgrades;
  for (int c = 0; c < 6; ++c) t.reward[c] = gm->RowOf(OpponentController::OpponentCat(c)).reward;
  // shop() calls back() on both ladders, which needs them filled, and each rung needs a price.
  if (t.totalLevels < 1 || t.damage.empty() || t.bonus.empty() || t.price.size() < std::max(t.damage.size(), t.bonus.size()))
    return (error = file + ": GameManager's level count or upgrade tables cannot be played", false);
  return true;
}

// Cash a level pays a player who kills every opponent with the hammer.
int level_rewards(int number, const Tables& t, std::string& error) {
  const std::string path = "FinalizedLevels/Level" + std::to_string(number);
  SceneObject* root = resources::load(path);
  if (!root) return (error = "cannot load " + path, -1);
  int cash = 0;
  // The clamp keeps the index inside the six rewards; a category of 7 would be paid as 5.
  for (const OpponentController* o : root->get_components_in_children<OpponentController>(true))
    cash += t.reward[std::clamp(int(o->opponentCat), 0, 5)];
  return cash;
}

// One visit of the home screen: the cheaper of the two next rungs while the cash lasts.
void shop(SweepStart& s, const Tables& t) {
  // Each upgrade has a limit of its own, so one visit can buy up to four rungs. With 350 cash,
  // prices 100, 200, 300 and both ladders at the first rung, damage is bought for 100, then bonus
  // for 100, and the visit ends with 150 left because the next rung costs 200.
  int left_damage = kPurchasesPerVisit, left_bonus = kPurchasesPerVisit;
  const auto price_at = [&](int at) { return t.price[std::size_t(std::clamp(at, 0, int(t.price.size()) - 1))]; };
  for (;;) {
    // A ladder counts as finished when the value held equals its last rung. The index cannot tell,
    // because it stays on the last rung after that has been bought.
    const bool damage = left_damage > 0 && s.weaponDamage != t.damage.back();
    const bool bonus = left_bonus > 0 && s.bonus != t.bonus.back();
    if (!damage && !bonus) return;
    // Equal prices go to damage. When one upgrade is finished or at its limit, the other is taken
    // whatever it costs.
    const bool pick_damage = damage && (!bonus || price_at(s.damageAt) <= price_at(s.bonusAt));
    int& at = pick_damage ? s.damageAt : s.bonusAt;
    const std::vector<int>& ladder = pick_damage ? t.damage : t.bonus;
    const int price = price_at(at);
    // Ending the visit is right here: if both upgrades are open, the other one costs at least as
    // much.
    if (s.cash < price) return;
    s.cash -= price;
    at = std::clamp(at, 0, int(ladder.size()) - 1);
    (pick_damage ? s.weaponDamage : s.bonus) = ladder[std::size_t(at)];
    if (at + 1 < int(ladder.size())) ++at;
    --(pick_damage ? left_damage : left_bonus);
  }
}

// The runs, the table and the chart need processes of their own: a build without them has none.
#if TB_SWEEP_PROCESSES

// ---- one run, in a process of its own ----

struct RunResult {
  bool won = false;
  // Set by the parent in collect(); a child does not write it to its result.
  bool crashed = false;
  double seconds = 0;
  int throws = 0;
  float health = 0;  // the player's health bar when the level ended
  int errors = 0;    // error lines the run logged
  std::string note;  // what went wrong, if anything
};

// The names are the game's own stored keys. They have to be in place before the start scene opens,
// since the run takes its level and upgrades from them.
void store(const SweepStart& s) {
  const std::pair<const char*, int> values[] = {
      {"level", s.level},
      {"bossLevel", s.bossLevel},
      {"levelsIteration", s.levelsIteration},
      {"giftIndex", s.giftIndex},
      {"cash", s.cash},
      {"weaponDamage", s.weaponDamage},
      {"bonus", s.bonus},
      {"currentCashRequiredIndexForDamageUpgrade", s.damageAt},
      {"currentCashRequiredIndexForBonusUpgrade", s.bonusAt},
  };
  for (const auto& [key, value] : values) prefs::set_int(key, value);
  prefs::flush();
}

// Runs in the forked child, so its changes to the log, the store, the random numbers and the
// engine do not reach the parent or the other runs. The data folder is set before the values are
// stored, and the seed before the scene opens.
RunResult play(const SweepEntry& e, unsigned seed, const std::string& dir) {
  RunResult r;
  log_set_quiet(true);
  log_reset_error_count();
  std::string first_error;
  // The callback holds a reference to first_error. Being declared after it, this object is
  // destroyed first and removes the callback on each way out, while the string still exists.
  struct Sink {
    int id;
    ~Sink() { log_remove_sink(id); }
  } sink{log_add_sink([&first_error](LogLevel level, std::string_view text) {
    if (level == LogLevel::error && first_error.empty()) first_error = std::string(text);
  })};
  prefs::set_data_dir(dir);
  store(e.start);
  random::seed(seed);
  std::string error;
  if (!open_start_scene(error)) {
    r.note = error;
    // Counted as at least one error, so that the parent reports the run even if nothing was
    // logged.
    r.errors = std::max(1, log_error_count());
    return r;
  }
  bot::Config config;
  config.levels = 1;
  bot::Autoplay player(config);
  using Phase = bot::Autoplay::Phase;
  bool out = false;
  for (long long f = 0; !player.done() && f < kMaxFrames; ++f) {
    play_frame(player);
    const Phase p = player.phase();
    // Throws and health are sampled only while the level is being played. The health kept is
    // therefore the last one seen in play, not what a later screen or scene shows.
    if (p != Phase::level && p != Phase::aiming && p != Phase::throwing && p != Phase::catching) continue;
    if (ThrowWeaponController* w = ThrowWeaponController::Instance().get()) {
      // A throw is counted when move turns from false to true. Over frames reading false, true,
      // true, false, true that makes two throws.
      if (w->move && !out) ++r.throws;
      out = w->move;
    }
    if (UiManager* ui = UiManager::Instance().get())
      if (const Image* bar = ui->playerFiller.get()) r.health = bar->fill_amount();
  }
  r.errors = log_error_count();
  r.note = first_error;
  // The frame limit can end the loop before the bot has a result, and a run without one keeps won
  // at false.
  if (player.results().empty()) {
    if (r.note.empty()) r.note = "no attempt ended";
    return r;
  }
  const bot::LevelResult& got = player.results().front();
  r.won = got.won;
  r.seconds = got.seconds;
  // A result for another level than the planned one says nothing about this entry, so it counts as
  // lost and as an error, even if the bot won.
  if (got.boss != e.boss || got.number != e.number) {
    r.won = false;
    r.note = "the stored values led to " + bot::level_line(got);
    ++r.errors;
  } else if (!got.reason.empty() && r.note.empty()) {
    r.note = got.reason;
  }
  return r;
}

// Gives one line such as "won=1 seconds=95.200 throws=31 health=1.0000 errors=0 note=". The note
// comes last because it may hold spaces, and is added outside the fixed buffer because it may be
// long.
std::string encode(const RunResult& r) {
  char line[160];
  std::snprintf(line, sizeof line, "won=%d seconds=%.3f throws=%d health=%.4f errors=%d note=", r.won ? 1 : 0, r.seconds,
                r.throws, double(r.health), r.errors);
  std::string note = r.note;
  // decode() ends the note at the first line break, so breaks inside it become spaces.
  std::replace(note.begin(), note.end(), '\n', ' ');
  return line + note + "\n";
}

bool decode(const std::string& text, RunResult& r) {
  int won = 0;
  double health = 0;
  // An empty or cut-off file gives fewer than five fields and is refused. won is assigned only
  // after this test, so such a file cannot count as a win.
  if (std::sscanf(text.c_str(), "won=%d seconds=%lf throws=%d health=%lf errors=%d", &won, &r.seconds, &r.throws, &health,
                  &r.errors) != 5)
    return false;
  r.won = won != 0;
  r.health = float(health);
  const auto at = text.find(" note=");
  // The 6 is the length of " note=". With that mark at 57 and the line break at 70, the note is
  // the 7 characters from 63 on.
  if (at != std::string::npos) r.note = text.substr(at + 6, text.find('\n', at) - at - 6);
  return true;
}

// ---- the table and the chart ----

struct Row {
  // Points into the plan of run_sweep, which has to outlive the row.
  const SweepEntry* entry = nullptr;
  std::vector<std::pair<unsigned, RunResult>> runs;  // by seed
  int won = 0;
  double median_time = 0, worst_time = 0, median_throws = 0, median_health = 0;
};

// Takes a copy, so sorting leaves the caller's list alone. {3, 1, 2, 10} gives 2.5, the mean of
// the middle two, and an empty list gives 0.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Works everything out afresh from the runs, so it can be called again after more have come in.
// Lost runs count in the medians and the worst time just like won ones.
void summarise(Row& row) {
  std::vector<double> times, throws, health;
  row.won = 0;
  row.worst_time = 0;
  for (const auto& [seed, r] : row.runs) {
    row.won += r.won;
    times.push_back(r.seconds);
    throws.push_back(r.throws);
    health.push_back(r.health);
    row.worst_time = std::max(row.worst_time, r.seconds);
  }
  row.median_time = median(times);
  row.median_throws = median(throws);
  row.median_health = median(health);
}

std::string name_of(const SweepEntry& e) { return (e.boss ? "boss " : "level ") + std::to_string(e.number); }

// "level 21: won 8/8, median 95.2 s, worst 110.3 s, throws 31, health 1.00, from cash 350 damage 120 bonus 22"
std::string row_line(const Row& row) {
  const SweepStart& s = row.entry->start;
  char line[256];
  std::snprintf(line, sizeof line, "%s: won %d/%zu, median %.1f s, worst %.1f s, throws %g, health %.2f, from cash %d damage %d bonus %d",
                name_of(*row.entry).c_str(), row.won, row.runs.size(), row.median_time, row.worst_time, row.median_throws,
                row.median_health, s.cash, s.weaponDamage, s.bonus);
  std::string out = line;
  // Added outside the fixed buffer, because the list grows with the number of seeds.
  std::string failed;
  for (const auto& [seed, r] : row.runs)
    if (!r.won) failed += " " + std::to_string(seed);
  if (!failed.empty()) out += ", failed seeds" + failed;
  return out;
}

struct Rgb {
  unsigned char r, g, b;
};

struct Canvas {
  int w, h;
  std::vector<unsigned char> px;
  // Three bytes a pixel, rows without padding, white at first. The PNG writer is given a stride of
  // w * 3 to match.
  Canvas(int w_, int h_) : w(w_), h(h_), px(std::size_t(w_) * std::size_t(h_) * 3, 255) {}
  // The right and lower edges are not painted, so rect(0, 0, 2, 1) fills two pixels. Corners may
  // come in either order, and what lies outside the canvas is cut off, which lets callers draw
  // past the edges.
  void rect(int x0, int y0, int x1, int y1, Rgb c) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
        unsigned char* p = &px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
      }
  }
  // Text in the built-in quad font, `scale` pixels a font unit; x is the left edge, or the centre.
  void text(float x, float y, const std::string& s, Rgb c, int scale = 2, bool centred = false) {
    std::vector<char> str(s.begin(), s.end());
    str.push_back('\0');
    // The font reports its width in font units: 12 units at scale 2 are 24 pixels, so x moves left
    // by 12.
    if (centred) x -= float(stb_easy_font_width(str.data()) * scale) / 2;
    // A quad takes 16 floats, four for each of its four vertices, so there is room for 1000 quads.
    // The size is passed in bytes.
    static float quads[4 * 4 * 1000];
    const int n = stb_easy_font_print(0, 0, str.data(), nullptr, quads, sizeof quads);
    for (int q = 0; q < n; ++q) {
      const float* v = &quads[q * 16];  // four vertices of x, y, z and a packed colour
      // Floats 0 and 1 are the first corner, 8 and 9 the third, which lies opposite; together they
      // give the whole rectangle.
      rect(int(x + v[0] * float(scale)), int(y + v[1] * float(scale)), int(x + v[8] * float(scale)),
           int(y + v[9] * float(scale)), c);
    }
  }
};

constexpr Rgb kInk{40, 40, 48}, kGrid{222, 222, 228}, kLevelBar{70, 130, 200}, kBossBar{150, 90, 190};
constexpr Rgb kGood{60, 160, 90}, kFair{230, 160, 40}, kBad{210, 60, 50}, kWorst{30, 30, 30}, kLimit{210, 60, 50};

// Four panels over the same columns: win rate, time (median bar, worst tick, two minutes
// marked), median throws and the health left; bosses in another colour.
bool write_chart(const std::string& path, const std::vector<Row>& rows, std::string& error) {
  const int col = 32, left = 84, right = 24, top = 16, panel = 150, gap = 34, bottom = 40;
  const int n = int(rows.size());
  // Wide enough for the panels' titles however few the columns.
  const int w = std::max(left + n * col + right, 720), h = top + 4 * panel + 4 * gap + bottom;
  Canvas c(w, h);
  // The least ranges of the two open scales. With 150 seconds or more at the top, the line at 120
  // falls inside its panel.
  double most_time = 150, most_throws = 10;
  for (const Row& r : rows) {
    most_time = std::max(most_time, r.worst_time);
    most_throws = std::max(most_throws, r.median_throws);
  }
  // Rounded up to a full step, so that the longest time still fits: 161 seconds give a scale up to
  // 180.
  most_time = std::ceil(most_time / 30) * 30;
  most_throws = std::ceil(most_throws / 10) * 10;
  struct Panel {
    const char* title;
    double top_value;
    std::string top_label;
  } panels[] = {
      {"WIN RATE", 1, "100%"},
      {"TIME: MEDIAN BAR, WORST TICK, LINE AT 2 MIN (S)", most_time, std::to_string(int(most_time))},
      {"MEDIAN THROWS", most_throws, std::to_string(int(most_throws))},
      {"HEALTH LEFT (MEDIAN)", 1, "1.0"},
  };
  for (int p = 0; p < 4; ++p) {
    // The first panel spans 50 to 200 and each further one starts 184 pixels lower.
    const int y0 = top + gap + p * (panel + gap), y1 = y0 + panel;  // y1 is the panel's floor
    c.text(float(left), float(y0 - 22), panels[p].title, kInk);
    for (int k = 0; k <= 4; ++k) c.rect(left, y1 - panel * k / 4, w - right, y1 - panel * k / 4 + 1, kGrid);
    // Allows 12 pixels a character so that the label ends left of the axis: "100%" starts at 84 -
    // 8 - 48 = 28.
    c.text(float(left - 8 - 12 * int(panels[p].top_label.size())), float(y0 - 6), panels[p].top_label, kInk);
    c.text(float(left - 20), float(y1 - 6), "0", kInk);
    // Turns a value into pixels above the floor: 95.2 seconds on a scale to 180 give 79 of the
    // 150. The clamp keeps bars inside their panel.
    const auto height = [&](double v) { return int(std::lround(std::clamp(v / panels[p].top_value, 0.0, 1.0) * panel)); };
    for (int i = 0; i < n; ++i) {
      const Row& r = rows[std::size_t(i)];
      const int x0 = left + i * col + 4, x1 = x0 + col - 8;
      // At least 1, so that a row without runs gets a rate of 0 and not a division by zero.
      const double runs = double(std::max<std::size_t>(r.runs.size(), 1));
      const Rgb bar = r.entry->boss ? kBossBar : kLevelBar;
      switch (p) {
        case 0: {
          const double rate = r.won / runs;
          // With eight seeds, eight wins are drawn as good, four to seven as fair and fewer as
          // bad.
          c.rect(x0, y1 - height(rate), x1, y1, rate >= 1 ? kGood : rate >= 0.5 ? kFair : kBad);
          break;
        }
        case 1: {
          c.rect(x0, y1 - height(r.median_time), x1, y1, bar);
          const int worst = y1 - height(r.worst_time);
          // Drawn after the bar and two pixels wider on each side, so it shows even when it lies
          // on the bar's top.
          c.rect(x0 - 2, worst - 1, x1 + 2, worst + 2, kWorst);
          break;
        }
        case 2: c.rect(x0, y1 - height(r.median_throws), x1, y1, bar); break;
        case 3: c.rect(x0, y1 - height(r.median_health), x1, y1, r.median_health > 0 ? bar : kBad); break;
      }
    }
    if (p == 1) {
      const int limit = y1 - height(120);
      // Dashes of 7 pixels with gaps of 5, the last one cut at the right edge.
      for (int x = left; x < w - right; x += 12) c.rect(x, limit - 1, std::min(x + 7, w - right), limit + 1, kLimit);
    }
    c.rect(left, y1, w - right, y1 + 2, kInk);
  }
  const int labels = top + 4 * (panel + gap) + 10;
  for (int i = 0; i < n; ++i) {
    const SweepEntry& e = *rows[std::size_t(i)].entry;
    c.text(float(left + i * col + col / 2), float(labels), e.boss ? "B" : std::to_string(e.number),
           e.boss ? kBossBar : kInk, 2, true);
  }
  if (!stbi_write_png(path.c_str(), c.w, c.h, 3, c.px.data(), c.w * 3))
    return (error = "cannot write the chart " + path, false);
  return true;
}

struct Job {
  // The index of the entry in the plan and of its row, as both lists are in the same order.
  std::size_t row;
  unsigned seed;
  fs::path dir;
};

// Starts one run in a child process; its result lands in dir/result.
pid_t start(const Job& job, const SweepEntry& e) {
  // A fork copies what is still waiting in the output buffers; without these flushes both
  // processes could print it.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = ::fork();
  // The parent leaves here with the child's id, or with -1 when no child could be made. The rest
  // of the function belongs to the child.
  if (pid != 0) return pid;
  const RunResult r = play(e, job.seed, job.dir.string());
  std::ofstream(job.dir / "result", std::ios::trunc) << encode(r);
  // _exit skips the usual clean-up, which the child must not do for the parent's objects, and so
  // it does not flush either. The result file is already closed, since its stream was a temporary.
  std::fflush(nullptr);
  ::_exit(0);
}

RunResult collect(const Job& job, int status) {
  RunResult r;
  std::ifstream in(job.dir / "result");
  std::stringstream text;
  text << in.rdbuf();
  // A result counts only if the child ended normally with 0 and its line can be read; otherwise
  // the run is marked as crashed, with one error.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && decode(text.str(), r)) return r;
  r.crashed = true;
  r.errors = 1;
  r.note = WIFSIGNALED(status) ? "the run died of signal " + std::to_string(WTERMSIG(status)) : "the run left no result";
  return r;
}
#endif

}  // namespace

// Plays the campaign on paper, carrying cash and upgrades from one entry to the next as if each
// had been won. An empty plan means failure, with the error set.
std::vector<SweepEntry> plan_campaign(std::string& error) {
  Tables t;
  if (!read_tables(t, error)) return {};
  std::vector<SweepEntry> plan;
  SweepStart s;
  for (int n = 1; n <= t.totalLevels; ++n) {
    const int rewards = level_rewards(n, t, error);
    if (rewards < 0) return {};
    for (const bool boss : {false, true}) {
      // A boss follows each fifth level: 5, 10, 15 and so on.
      if (boss && n % 5 != 0) continue;
      shop(s, t);
      // The stored level counts from 0 and a boss keeps that of the level before it, so the first
      // boss is level 4 with bossLevel 1.
      s.level = n - 1;
      s.bossLevel = boss ? 1 : 0;
      // Over fifteen levels a player uncovers and uses card 0, then card 2, then is past the last.
      s.giftIndex = 2 * ((s.level % 15) / 5);
      // Copied before the earnings are added, so the entry holds what the player has on entering,
      // after shopping.
      plan.push_back({n, boss, s});
      // The boss after level 5 has stored level 4, which is even, and pays as B2; the one after
      // level 10 has 9 and pays as B1.
      const auto monster = s.level % 2 ? OpponentController::OpponentCat::B1 : OpponentController::OpponentCat::B2;
      s.cash += (boss ? t.reward[int(monster)] : rewards) + s.bonus;
    }
  }
  return plan;
}

int run_sweep(const Options& o) {
#if !TB_SWEEP_PROCESSES
  (void)o;
  log_error("--sweep needs processes of its own, which this build cannot start");
  return 1;
#else
  std::string error;
  std::vector<SweepEntry> plan = plan_campaign(error);
  if (plan.empty()) {
    log_error("sweep: " + error);
    return 1;
  }
  // The number counts plan entries, bosses included: --levels 6 covers levels 1 to 5 and the first
  // boss. It must be cut before the rows take pointers into the plan.
  if (o.levels_set && std::size_t(o.levels) < plan.size()) plan.resize(std::size_t(o.levels));
  const int seeds = o.seeds.value_or(8);
  const unsigned first_seed = o.seed.value_or(1);
  // hardware_concurrency may return 0 when the count is unknown, hence at least one.
  const int jobs = o.jobs.value_or(int(std::max(1u, std::thread::hardware_concurrency())));
  const std::string chart = o.sweep_out.empty() ? "sweep.png" : o.sweep_out;
  // The chart's folder must take it before an hour of runs, not after.
  if (!std::ofstream(chart, std::ios::app)) {
    log_error("sweep: cannot write the chart " + chart);
    return 1;
  }

  std::string scratch = (fs::temp_directory_path() / "throwback-sweep-XXXXXX").string();
  if (!::mkdtemp(scratch.data())) {
    log_error("sweep: cannot make a folder under " + fs::temp_directory_path().string());
    return 1;
  }
  std::vector<Row> rows(plan.size());
  std::vector<Job> queue;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    rows[i].entry = &plan[i];
    for (int k = 0; k < seeds; ++k) {
      const unsigned seed = first_seed + unsigned(k);
      // Named by row and not by level number, because a boss shares its number with the level
      // before it.
      const fs::path dir = fs::path(scratch) / (std::to_string(i) + "-" + std::to_string(seed));
      fs::create_directories(dir);
      queue.push_back({i, seed, dir});
    }
  }

  const auto wall_start = std::chrono::steady_clock::now();
  std::map<pid_t, std::size_t> running;  // child -> job
  std::size_t next = 0, printed = 0;
  int status_code = 0;
  while (next < queue.size() || !running.empty()) {
    // Fills the free places first, then waits below for one child to end, so at most `jobs`
    // children run at once.
    while (next < queue.size() && int(running.size()) < jobs) {
      const pid_t pid = start(queue[next], plan[queue[next].row]);
      if (pid < 0) {
        log_error("sweep: cannot start a run: " + std::string(std::strerror(errno)));
        status_code = 1;
        next = queue.size();  // the rest is not played; what has begun is waited for
        break;
      }
      running[pid] = next++;
    }
    // Reached when a start failed with nothing else running, so there is no child to wait for.
    if (running.empty()) break;
    int status = 0;
    const pid_t pid = ::waitpid(-1, &status, 0);
    if (pid < 0) break;
    const auto it = running.find(pid);
    if (it == running.end()) continue;
    const Job& job = queue[it->second];
    running.erase(it);
    // Results arrive in the order the children end, which is why a row is sorted by seed before it
    // is printed.
    rows[job.row].runs.push_back({job.seed, collect(job, status)});
    // Lines come in play order, each once all its seeds are in.
    while (printed < rows.size() && int(rows[printed].runs.size()) == seeds) {
      Row& row = rows[printed++];
      std::sort(row.runs.begin(), row.runs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      summarise(row);
      log_print(row_line(row));
      for (const auto& [seed, r] : row.runs)
        if (r.errors > 0 || r.crashed)
          log_error("sweep: " + name_of(*row.entry) + " seed " + std::to_string(seed) + ": " + r.note);
    }
  }
  std::error_code ec;
  fs::remove_all(scratch, ec);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();

  int runs = 0, won = 0, errors = 0;
  for (Row& row : rows) {
    // Needed again for rows that did not get all their seeds and so were not summed up in the
    // loop. Such rows still appear in the chart and the totals.
    summarise(row);
    runs += int(row.runs.size());
    won += row.won;
    // Counts runs with trouble, not error lines: a run that logged five errors adds one.
    for (const auto& [seed, r] : row.runs) errors += r.errors > 0 || r.crashed;
  }
  if (!write_chart(chart, rows, error)) {
    log_error("sweep: " + error);
    status_code = 1;
  }
  char line[256];
  std::snprintf(line, sizeof line, "sweep: levels=%zu seeds=%d runs=%d won=%d failed=%d errors=%d wall_seconds=%.1f chart=%s",
                rows.size(), seeds, runs, won, runs - won, errors, wall, chart.c_str());
  log_print(line);
  // Lost levels do not change the exit code, as they are what the sweep measures. It is 1 when a
  // run had errors or crashed, a run could not be started or the chart could not be written.
  return errors > 0 ? 1 : status_code;
#endif
}

}  // namespace tb::app
