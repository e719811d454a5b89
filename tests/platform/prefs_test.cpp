/*
 * Exercises the preferences store against a real file in a sandbox directory. Values are set in
 * memory, flush() writes them out, and reload() drops the memory copy so that later reads reflect
 * the disk; without it a round-trip test would prove nothing about the file. Unusable files are
 * expected to be moved aside with a warning while defaults take over. The last test forks a
 * writer, kills it at random moments and checks that the file holds one complete generation.
 */
#include "platform/prefs/prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <random>
#include <fstream>
#include <sstream>
#include <vector>

#include "../helpers/prefs_sandbox.h"
#include "platform/prefs/prefs_file_internal.h"

namespace fs = std::filesystem;
using tb::LogLevel;
using tb::testing::PrefsSandbox;
namespace prefs = tb::prefs;

namespace {

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace

TEST(Prefs, ValuesSurviveAFlushAndKeepTheirType) {
  PrefsSandbox box;
  prefs::set_int("level", 41);
  prefs::set_int("low", INT_MIN);
  prefs::set_int("high", INT_MAX);
  prefs::set_float("sensitivity", 0.1f);
  prefs::set_float("big", -3.4e38f);
  ASSERT_TRUE(prefs::flush());
  prefs::reload();

  EXPECT_EQ(prefs::get_int("level"), 41);
  EXPECT_EQ(prefs::get_int("low"), INT_MIN);
  EXPECT_EQ(prefs::get_int("high"), INT_MAX);
  // Exact equality holds only if the saved text carries enough digits for 0.1f to parse back to
  // the same float.
  EXPECT_EQ(prefs::get_float("sensitivity"), 0.1f);
  EXPECT_EQ(prefs::get_float("big"), -3.4e38f);
  // A key holds one type; asking for the other one gives the default.
  EXPECT_EQ(prefs::get_float("level", 9.5f), 9.5f);
  EXPECT_EQ(prefs::get_int("sensitivity", 7), 7);
  EXPECT_TRUE(prefs::has("sensitivity"));
  // Overwriting with the other type replaces the value.
  prefs::set_float("level", 2.5f);
  EXPECT_EQ(prefs::get_int("level", -1), -1);
  EXPECT_EQ(prefs::get_float("level"), 2.5f);
  EXPECT_TRUE(box.lines.empty());
}

// The save's own writer must give the library's text to the byte, whatever it holds; a key that
// needs escaping takes the library's way.
TEST(Prefs, TheSavedTextIsTheLibrarysText) {
  using prefs::detail::Values;
  const std::vector<Values> stores = {
      {},
      {{"level", 3}},
      {{"cash", INT_MAX}, {"debt", INT_MIN}, {"zero", 0}},
      {{"sensitivity", 200.0f}, {"half", 0.5f}, {"tenth", 0.1f}, {"tiny", 1e-7f}, {"huge", 3.4e38f}, {"neg", -2.25f}},
      {{"mixed", 1}, {"weight", 7.75f}},
      {{"quote\"d", 1}, {"tab\tkey", 2.5f}, {"caf\xc3\xa9", 3}},
  };
  // encode_into() has to replace what the string holds, not append. The string is reused for the
  // whole loop, so later stores are also encoded over the text of the one before.
  std::string out = "left over";
  for (const Values& v : stores) {
    prefs::detail::encode_into(v, out);
    EXPECT_EQ(out, prefs::detail::encode(v));
  }
}

TEST(Prefs, MissingKeysAndUnflushedChangesGiveDefaults) {
  PrefsSandbox box;
  EXPECT_EQ(prefs::get_int("level", 3), 3);
  EXPECT_EQ(prefs::get_float("sensitivity", 200.0f), 200.0f);
  EXPECT_FALSE(prefs::has("level"));
  prefs::set_int("level", 5);
  prefs::reload();  // dropped: never flushed
  EXPECT_FALSE(prefs::has("level"));
  EXPECT_FALSE(fs::exists(box.file()));
  EXPECT_TRUE(box.lines.empty());
}

TEST(Prefs, MissingDataDirectoryIsCreated) {
  PrefsSandbox box;
  fs::path nested = box.dir / "a" / "b";
  prefs::set_data_dir(nested.string());
  prefs::set_int("cash", 12);
  ASSERT_TRUE(prefs::flush());
  EXPECT_TRUE(fs::is_regular_file(nested / prefs::file_name));
  prefs::reload();
  EXPECT_EQ(prefs::get_int("cash"), 12);
}

TEST(Prefs, DeleteOneAndDeleteAll) {
  PrefsSandbox box;
  prefs::set_int("a", 1);
  prefs::set_float("b", 2.0f);
  prefs::set_int("c", 3);
  prefs::remove("a");
  prefs::remove("missing");
  ASSERT_TRUE(prefs::flush());
  prefs::reload();
  EXPECT_EQ(prefs::keys(), (std::vector<std::string>{"b", "c"}));

  prefs::remove_all();
  ASSERT_TRUE(prefs::flush());
  prefs::reload();
  EXPECT_TRUE(prefs::keys().empty());
  EXPECT_TRUE(box.kept_aside().empty());
}

TEST(Prefs, NonFiniteFloatIsRefusedSoTheFileStaysReadable) {
  PrefsSandbox box;
  prefs::set_float("s", 1.0f);
  // JSON has no spelling for infinity or NaN. A refused set leaves the old value in place, here
  // 1.0, and creates no key where there was none, as with t.
  prefs::set_float("s", INFINITY);
  prefs::set_float("t", NAN);
  EXPECT_EQ(box.count(LogLevel::error), 2);
  ASSERT_TRUE(prefs::flush());
  prefs::reload();
  EXPECT_EQ(prefs::get_float("s"), 1.0f);
  EXPECT_FALSE(prefs::has("t"));
  EXPECT_TRUE(box.kept_aside().empty());
}

// The name becomes part of the test's name, where googletest takes only letters, digits and
// underscores. The bytes are a std::string because one case starts with NUL, which would end a C
// string.
struct BadFile {
  const char* name;
  std::string bytes;
};

class PrefsBadFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(PrefsBadFile, IsKeptAsideWithAWarningAndDefaultsAreUsed) {
  PrefsSandbox box;
  write_bytes(box.file(), GetParam().bytes);
  prefs::reload();

  EXPECT_EQ(prefs::get_int("level", 4), 4);
  EXPECT_EQ(prefs::get_float("sensitivity", 200.0f), 200.0f);
  EXPECT_TRUE(prefs::keys().empty());
  auto aside = box.kept_aside();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(read_bytes(aside[0]), GetParam().bytes);  // nothing lost
  EXPECT_FALSE(fs::exists(box.file()));
  ASSERT_EQ(box.count(LogLevel::warning), 1);
  EXPECT_NE(box.lines[0].text.find(box.file().string()), std::string::npos);
  EXPECT_NE(box.lines[0].text.find(aside[0].string()), std::string::npos);

  // The store works normally from there on.
  prefs::set_int("level", 8);
  ASSERT_TRUE(prefs::flush());
  prefs::reload();
  EXPECT_EQ(prefs::get_int("level"), 8);
  EXPECT_EQ(box.lines.size(), 1u);
}

// The layout that the malformed cases depart from. The text is 71 characters long, so the
// truncated case keeps 35 and stops inside the "int" key.
const std::string kGood = R"({"format":1,"values":{"level":{"int":3},"sensitivity":{"float":200.0}}})";

// The binary case passes its length, 7, because the literal starts with NUL. 4294967296 is 2^32
// and would wrap to 0 if narrowed to int; 1e300 fits a double but not a float. The huge case pads
// by max_file_size, so the text around the padding takes it over that size. The 200000 nested
// brackets balance, but would exhaust the stack of a parser that recurses without a depth limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsBadFile,
    ::testing::Values(
        BadFile{"empty", ""},
        BadFile{"truncated", kGood.substr(0, kGood.size() / 2)},
        BadFile{"garbage", "level=3\nsensitivity=200\n"},
        BadFile{"binary", std::string("\x00\xff\xfe{\x01\x80\"", 7) + std::string(300, '\x9c')},
        BadFile{"invalid_utf8_in_key", "{\"format\":1,\"values\":{\"\xc3\x28\":{\"int\":1}}}"},
        BadFile{"huge", R"({"format":1,"values":{},"pad":")" + std::string(prefs::max_file_size, 'x') + "\"}"},
        BadFile{"deeply_nested", std::string(200000, '[') + std::string(200000, ']')},
        BadFile{"top_level_array", "[1,2,3]"},
        BadFile{"no_format", R"({"values":{}})"},
        BadFile{"future_format", R"({"format":2,"values":{}})"},
        BadFile{"values_not_object", R"({"format":1,"values":[1]})"},
        BadFile{"int_as_string", R"({"format":1,"values":{"level":{"int":"3"}}})"},
        BadFile{"int_with_fraction", R"({"format":1,"values":{"level":{"int":3.5}}})"},
        BadFile{"int_out_of_range", R"({"format":1,"values":{"level":{"int":4294967296}}})"},
        BadFile{"float_as_bool", R"({"format":1,"values":{"sensitivity":{"float":true}}})"},
        BadFile{"float_out_of_range", R"({"format":1,"values":{"sensitivity":{"float":1e300}}})"},
        BadFile{"unknown_type", R"({"format":1,"values":{"level":{"string":"a"}}})"},
        BadFile{"bare_number", R"({"format":1,"values":{"level":3}})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Prefs, AnUnreadableFileIsKeptAside) {
  // A directory (reads fail even for a privileged user) and a pipe (a read would wait for ever).
  for (const char* kind : {"directory", "pipe"}) {
    SCOPED_TRACE(kind);
    PrefsSandbox box;
    // The else below still pairs with this if, because googletest's assertion macros guard against
    // a dangling else. Nothing opens the pipe for writing, so a blocking open in reload() would
    // hang.
    if (std::string(kind) == "pipe") ASSERT_EQ(::mkfifo(box.file().c_str(), 0600), 0);
    else fs::create_directory(box.file());
    prefs::reload();
    EXPECT_EQ(prefs::get_int("level", 4), 4);
    EXPECT_EQ(box.kept_aside().size(), 1u);
    EXPECT_EQ(box.count(LogLevel::warning), 1);
    prefs::set_int("level", 1);
    EXPECT_TRUE(prefs::flush());
    EXPECT_TRUE(fs::is_regular_file(box.file()));
  }
}

TEST(Prefs, ALinkedStoreIsWrittenThroughToItsTarget) {
  PrefsSandbox box;
  const fs::path elsewhere = box.dir / "elsewhere";
  fs::create_directory(elsewhere);
  const fs::path target = elsewhere / "real.json";
  prefs::set_int("level", 2);
  ASSERT_TRUE(prefs::flush());
  fs::rename(box.file(), target);
  fs::create_symlink(target, box.file());
  prefs::reload();
  EXPECT_EQ(prefs::get_int("level"), 2);
  prefs::set_int("level", 7);
  ASSERT_TRUE(prefs::flush());
  // Renaming a finished temporary file over the link's path would replace the link itself; the
  // save has to go to the target instead.
  EXPECT_TRUE(fs::is_symlink(box.file()));
  prefs::reload();
  EXPECT_EQ(prefs::get_int("level"), 7);
  // Removes the link, not its target. The target then takes the store's path, which shows that the
  // 7 was in the real file.
  fs::remove(box.file());
  fs::rename(target, box.file());
  prefs::reload();
  EXPECT_EQ(prefs::get_int("level"), 7) << "the target holds the save";
}

TEST(Prefs, RepeatedCorruptionNeverOverwritesAnEarlierCopy) {
  PrefsSandbox box;
  for (const char* bytes : {"first", "second", "third"}) {
    write_bytes(box.file(), bytes);
    prefs::reload();
    prefs::has("x");
  }
  auto aside = box.kept_aside();
  ASSERT_EQ(aside.size(), 3u);
  std::vector<std::string> contents;
  for (const auto& p : aside) contents.push_back(read_bytes(p));
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first", "second", "third"}));
}

TEST(Prefs, WriteFailuresAreLoggedNotFatal) {
  PrefsSandbox box;
  write_bytes(box.dir / "plain_file", "x");
  struct Case {
    const char* name;
    fs::path dir;
    bool needs_unprivileged;
  };
  fs::path read_only = box.dir / "read_only";
  fs::create_directory(read_only);
  fs::permissions(read_only, fs::perms::owner_read | fs::perms::owner_exec);
  const Case cases[] = {
      {"directory under a file", box.dir / "plain_file" / "sub", false},
      {"read-only directory", read_only, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_unprivileged && geteuid() == 0) continue;  // permissions do not bind root
    box.lines.clear();
    prefs::set_data_dir(c.dir.string());
    prefs::set_int("level", 2);
    EXPECT_FALSE(prefs::flush());
    ASSERT_EQ(box.count(LogLevel::error), 1);
    EXPECT_NE(box.lines[0].text.find(c.dir.string()), std::string::npos);
    EXPECT_EQ(prefs::get_int("level"), 2);  // memory keeps the value
  }
}

TEST(Prefs, DataDirectoryResolution) {
  PrefsSandbox box;
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  // The environment belongs to the whole process, so later tests would see the changes. Values are
  // copied, as setenv() may invalidate what getenv() returned, and unset is recorded apart from
  // empty.
  std::vector<Saved> saved;
  for (const char* n : {"THROWBACK_DATA_DIR", "XDG_DATA_HOME", "HOME"}) {
    const char* v = getenv(n);
    saved.push_back({n, v ? v : "", v != nullptr});
  }
  struct Case {
    const char* override_dir;
    const char* data_dir;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // The rows take away the strongest source one by one: override, THROWBACK_DATA_DIR,
  // XDG_DATA_HOME, then HOME. An empty string counts as unset, and a relative XDG path is passed
  // over in favour of HOME.
  const Case cases[] = {
      {"/o", "/t", "/x", "/h", "/o"},
      {"", "/t", "/x", "/h", "/t"},
      {"", "", "/x", "/h", "/x/throwback"},
      {"", "", "", "/h", "/h/.local/share/throwback"},
      {"", "", "relative", "/h", "/h/.local/share/throwback"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    setenv("THROWBACK_DATA_DIR", c.data_dir, 1);
    setenv("XDG_DATA_HOME", c.xdg, 1);
    setenv("HOME", c.home, 1);
    prefs::set_data_dir(c.override_dir);
    // A failed EXPECT lets the loop go on; an ASSERT would return at once and skip restoring the
    // environment below.
    EXPECT_EQ(prefs::data_dir(), c.expected);
    EXPECT_EQ(prefs::file_path(), std::string(c.expected) + "/prefs.json");
  }
  for (const Saved& s : saved) s.set ? (void)setenv(s.name, s.value.c_str(), 1) : (void)unsetenv(s.name);
  prefs::set_data_dir(box.dir.string());
}

// A writer killed at any moment leaves the last committed store or the one being committed,
// never a torn or mixed file.
namespace {

constexpr int kKeys = 13;

// Every key of a generation follows from the same number, so a file mixing two generations shows
// as a disagreement. Generation 7 writes 7 to k0 through k12 and 3.5 to f.
void write_generation(int v) {
  for (int k = 0; k < kKeys; ++k) prefs::set_int("k" + std::to_string(k), v);
  prefs::set_float("f", float(v) * 0.5f);
}

// Runs in the forked child and leaves through _exit(), which skips the exit handlers and stdio
// buffers copied from the parent. Returning would let the child carry on as a second test process.
[[noreturn]] void run_writer(int report_fd) {
  prefs::reload();
  int v = prefs::get_int("k0");
  int started = -1;
  if (write(report_fd, &started, sizeof started) != sizeof started) _exit(1);
  for (int i = 0; i < 1000000; ++i) {
    write_generation(++v);
    if (!prefs::flush()) _exit(1);
    // Sent after the flush, so a number in the pipe stands for a finished commit. The reverse
    // order would let the parent expect a generation that is not on disk.
    if (write(report_fd, &v, sizeof v) != sizeof v) _exit(1);
  }
  _exit(0);
}

}  // namespace

TEST(PrefsCrash, KilledWriterLeavesACommittedStore) {
  PrefsSandbox box;
  write_generation(0);
  ASSERT_TRUE(prefs::flush());

  std::mt19937 rng(20261222);
  std::uniform_int_distribution<int> pause_us(0, 4000);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  int committed = 0, rounds = 0, caught_in_flight = 0;
  for (; rounds < 300 && std::chrono::steady_clock::now() < deadline; ++rounds) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      run_writer(fds[1]);
    }
    // Without this the parent would itself hold the pipe open, and the draining read below would
    // block for ever instead of seeing the end.
    close(fds[1]);
    int started = 0;
    // Waits until the child has loaded the store, so that the pause is spent on writes and not on
    // start-up.
    ASSERT_EQ(read(fds[0], &started, sizeof started), ssize_t(sizeof started));
    usleep(useconds_t(pause_us(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself in round " << rounds;
    // Reports sent before the kill are still in the pipe. They are drained to the end and the
    // highest is kept.
    int reported = 0;
    while (read(fds[0], &reported, sizeof reported) == ssize_t(sizeof reported)) committed = std::max(committed, reported);
    close(fds[0]);

    prefs::reload();
    int v = prefs::get_int("k0", -1);
    SCOPED_TRACE("round " + std::to_string(rounds) + ", last committed " + std::to_string(committed));
    // Reported commits are on disk; at most one more finished its rename before the kill.
    ASSERT_TRUE(v == committed || v == committed + 1) << "file holds " << v;
    for (int k = 1; k < kKeys; ++k) ASSERT_EQ(prefs::get_int("k" + std::to_string(k), -1), v);
    ASSERT_EQ(prefs::get_float("f", -1.0f), float(v) * 0.5f);
    // Say 41 was the last report: 42 in the file means the child died after the save but before
    // reporting it. The round is counted, and 42 becomes the base for the next child.
    caught_in_flight += v == committed + 1;
    committed = v;
  }
  EXPECT_TRUE(box.kept_aside().empty());
  EXPECT_TRUE(box.lines.empty());
  // Fails if no writer got past generation 0, when the checks above would have proved little.
  EXPECT_GT(committed, 0);
  std::printf("[          ] %d kills, %d commits, %d caught between rename and report\n", rounds, committed,
              caught_in_flight);
}
