/*
 * Turns the value map into JSON text and back, and moves that text to and from disk. On reading,
 * read_file() opens the path, read_capped() bounds the size and decode() checks the structure; a
 * file that fails is renamed aside and the map stays empty. On writing, write_file() encodes into
 * a reused buffer, writes and syncs a temporary file, renames it over the target and syncs the
 * directory. The order of those steps is what keeps either the old or the new content whole after
 * a crash.
 */
#include "platform/prefs/prefs_file_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/prefs/prefs.h"

namespace tb::prefs::detail {
namespace {

using nlohmann::json;

// Must be called before another library call can change errno.
std::string errno_text() { return std::strerror(errno); }

// A unique name beside the bad file, so an earlier kept-aside copy is never overwritten.
std::string aside_name(const std::string& path) {
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
  std::string base = path + ".corrupt." + stamp;
  std::string name = base;
  std::error_code ec;
  // If the stamped name is taken it tries the same name with "-2", then "-3" and so on.
  // symlink_status does not follow links, so a dangling link also counts as taken. If the check
  // itself fails, the loop ends with the current name.
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(name, ec)); ++n)
    name = base + "-" + std::to_string(n);
  return name;
}

// Used while loading, when the map is left empty. If the rename fails the bad file stays in place,
// so the message warns that the next save replaces it.
void keep_aside(const std::string& path, const std::string& problem) {
  std::string aside = aside_name(path);
  if (std::rename(path.c_str(), aside.c_str()) == 0) {
    log_warning("preferences: " + path + " " + problem + "; kept aside as " + aside +
                "; starting from defaults");
  } else {
    log_error("preferences: " + path + " " + problem + " and could not be kept aside (" +
              errno_text() + "); starting from defaults, the next save replaces it");
  }
}

// Accepts an object with exactly one member whose key names the type, such as {"int": 5} or
// {"float": 0.5}. The tag is needed because a bare number would not say which type was stored. A
// false result leaves out untouched.
bool read_value(const json& entry, Value& out) {
  if (!entry.is_object() || entry.size() != 1) return false;
  auto it = entry.begin();
  const json& v = it.value();
  if (it.key() == "int") {
    // The parser stores literals without a minus sign as unsigned and negative ones as signed, so
    // both forms need a range check. For example, 3000000000 arrives unsigned, exceeds 2147483647
    // and is refused instead of wrapping.
    if (v.is_number_integer() && !v.is_number_unsigned()) {
      auto i = v.get<std::int64_t>();
      if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
      out = int(i);
      return true;
    }
    if (v.is_number_unsigned()) {
      auto u = v.get<std::uint64_t>();
      if (u > std::uint64_t(std::numeric_limits<int>::max())) return false;
      out = int(u);
      return true;
    }
    return false;
  }
  if (it.key() == "float") {
    // Whole numbers are accepted here, so {"float": 2} reads as 2.0f. The limit is tested on the
    // double: 1e39 is finite there but above FLT_MAX, about 3.4e38, so it is refused before the
    // cast.
    if (!v.is_number()) return false;
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
    out = float(d);
    return true;
  }
  return false;
}

// Reads at most max_file_size + 1 bytes, so an oversized file is seen without reading it all.
bool read_capped(int fd, std::string& text, std::string& problem) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    problem = "cannot be read (" + errno_text() + ")";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    problem = "is not a regular file";
    return false;
  }
  if (std::size_t(st.st_size) > max_file_size) {
    problem = "is larger than " + std::to_string(max_file_size) + " bytes";
    return false;
  }
  // The spare byte catches a file that grew after fstat: with a cap of 1048576 the buffer holds
  // 1048577 bytes, and filling it proves the file is too large.
  text.resize(max_file_size + 1);
  std::size_t got = 0;
  while (got < text.size()) {
    ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = "cannot be read (" + errno_text() + ")";
      return false;
    }
    if (n == 0) break;
    got += std::size_t(n);
  }
  if (got > max_file_size) {
    problem = "is larger than " + std::to_string(max_file_size) + " bytes";
    return false;
  }
  text.resize(got);
  return true;
}

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  // A single write may accept only part of the text, so it continues from the bytes already done.
  // An interrupted call is repeated and does not count as a failure.
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

// Returns false so that write_file() can log and leave in one statement. The message reads errno,
// so callers restore it first if they made cleanup calls after the failure.
bool fail(const std::string& what, const std::string& path) {
  log_error("preferences: cannot " + what + " " + path + " (" + errno_text() + "); progress not saved");
  return false;
}

}  // namespace

namespace {
// Keys that print as they are: no escapes, no UTF-8 to check.
bool plain_key(std::string_view key) {
  // Bytes above 0x7e are refused whether char is signed or not: a signed one is negative and fails
  // the first test, an unsigned one fails the second.
  for (char c : key)
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
  return true;
}
}  // namespace

// The text encode() gives, written into out's storage: once it has grown to the store's size a
// save allocates nothing (a level's end saves progress in the frame of play).
void encode_into(const Values& values, std::string& out) {
  // The code below copies keys without escaping them, so one key that needs escapes sends the
  // whole store through encode(), which does allocate.
  for (const auto& [key, value] : values)
    if (!plain_key(key)) {
      out = encode(values);
      return;
    }
  out.clear();
  char number[64];
  auto append_int = [&](long long v) {
    const auto r = std::to_chars(number, number + sizeof number, v);
    out.append(number, r.ptr);
  };
  // The layout is spelled out to match dump(1) in encode(): one space of indent per level, and
  // "format" before "values" because the library sorts object keys. A change to either function
  // needs the same change in the other.
  out += "{\n \"format\": ";
  append_int(format_version);
  out += ",\n \"values\": {";
  bool first = true;
  for (const auto& [key, value] : values) {
    // The comma goes in front of each entry but the first, so none trails after the last one.
    out += first ? "\n  \"" : ",\n  \"";
    first = false;
    out += key;
    out += "\": {\n   \"";
    if (const int* i = std::get_if<int>(&value)) {
      out += "int\": ";
      append_int(*i);
    } else {
      out += "float\": ";
      // The library's own shortest round-trip form, as its dump prints it.
      char* end = nlohmann::detail::to_chars(number, number + sizeof number - 1, double(std::get<float>(value)));
      out.append(number, end);
    }
    out += "\n  }";
  }
  // With no entries the brace closes on the same line, giving "values": {} as the library prints
  // an empty object.
  out += first ? "}\n}\n" : "\n }\n}\n";
}

std::string encode(const Values& values) {
  json entries = json::object();
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value))
      entries[key] = {{"int", *i}};
    else
      entries[key] = {{"float", double(std::get<float>(value))}};
  }
  json doc = {{"format", format_version}, {"values", std::move(entries)}};
  // Replace, not throw, on a key that is not valid UTF-8.
  return doc.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

bool decode(std::string_view text, Values& out, std::string& problem) {
  out.clear();
  if (text.empty()) {
    problem = "is empty";
    return false;
  }
  // With exceptions turned off, a syntax error yields a discarded value, which the next test looks
  // for.
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) {
    problem = "is not valid JSON (truncated or garbled)";
    return false;
  }
  if (!doc.is_object()) {
    problem = "does not hold a preferences object";
    return false;
  }
  auto format = doc.find("format");
  // The version must be a whole number: 1.0 parses as a float and is reported as having no format
  // version.
  if (format == doc.end() || !format->is_number_integer()) {
    problem = "has no format version";
    return false;
  }
  if (format->get<std::int64_t>() != format_version) {
    problem = "has format version " + format->dump() + ", not " + std::to_string(format_version);
    return false;
  }
  auto values = doc.find("values");
  if (values == doc.end() || !values->is_object()) {
    problem = "has no values";
    return false;
  }
  for (auto it = values->begin(); it != values->end(); ++it) {
    Value v;
    if (!read_value(it.value(), v)) {
      // One bad entry rejects the whole file, so entries already decoded are dropped and the
      // caller does not get half a store.
      out.clear();
      problem = "holds a value of the wrong type for key \"" + it.key() + "\"";
      return false;
    }
    out.emplace(it.key(), v);
  }
  return true;
}

bool move_aside(const std::string& path, std::string& aside) {
  aside = aside_name(path);
  return std::rename(path.c_str(), aside.c_str()) == 0;
}

void read_file(const std::string& path, Values& out) {
  out.clear();
  // Non-blocking: a pipe at the path would otherwise hold start-up until something writes to it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // ENOENT means nothing is at the path, and ENOTDIR that a parent of it is not a directory. In
    // both cases there is no file to keep aside, so the store simply starts empty.
    if (errno == ENOENT || errno == ENOTDIR) return;  // a fresh install
    keep_aside(path, "cannot be opened (" + errno_text() + ")");
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    keep_aside(path, "is not a regular file");
    return;
  }
  std::string text, problem;
  bool ok = read_capped(fd, text, problem);
  ::close(fd);
  if (ok && decode(text, out, problem)) return;
  out.clear();
  keep_aside(path, problem);
}

bool write_file(const std::string& store_dir, const std::string& store_path, const Values& values) {
  // Kept between saves, with their room, so that a save allocates nothing once they have grown.
  static std::string path, dir, tmp, text;
  struct stat st {};
  // stat follows links, so a directory reached through a link is accepted as it is.
  if (::stat(store_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::error_code ec;
    std::filesystem::create_directories(store_dir, ec);
    if (ec) {
      log_error("preferences: cannot create the directory " + store_dir + " (" + ec.message() + "); progress not saved");
      return false;
    }
  }
  // A linked store is written where the link points: replacing the link would leave its target
  // stale without a word.
  path = store_path;
  dir = store_dir;
  // lstat looks at the link itself, where stat would describe its target. The directory is
  // switched along with the path, because the final sync must cover the directory in which the
  // rename takes place.
  if (::lstat(store_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::weakly_canonical(store_path, ec);
    if (!ec) {
      path = target.string();
      dir = target.parent_path().string();
    }
  }
  // The temporary file sits beside the final one because rename cannot cross file systems.
  tmp = path;
  tmp += ".tmp";
  encode_into(values, text);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("create", tmp);
  // The data must reach the disk before the rename; otherwise a crash could leave the new name on
  // incomplete content.
  if (!write_all(fd, text) || ::fsync(fd) != 0) {
    // close and unlink may change errno, so the cause of the failure is put back before fail()
    // prints it.
    int saved = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    errno = saved;
    return fail("write", tmp);
  }
  // close can report a late write error, so the old file is not replaced until it succeeds.
  if (::close(fd) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail("write", tmp);
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail("replace", path);
  }
  // The rename is durable only once the directory entry is on disk.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // From here on the new file is already in place. A false result means only that the rename may
  // not survive a crash, so there is no temporary file left to remove.
  if (dfd < 0) return fail("sync the directory", dir);
  bool synced = ::fsync(dfd) == 0;
  int saved = errno;
  ::close(dfd);
  errno = saved;
  return synced ? true : fail("sync the directory", dir);
}

}  // namespace tb::prefs::detail
