// The content root, checked paths and reading files that stay inside it.
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/content/internal.h"
#include "platform/log/log.h"
#include "platform/scene/asset_registry.h"

namespace tb::content {

namespace {
// Falls back to the source tree's folder even when no candidate holds an index, so later errors
// have a folder to name.
std::string default_root() {
  const char* env = std::getenv("THROWBACK_CONTENT");
  const std::string source = std::string(TB_SOURCE_DIR) + "/content";
  const std::string found = find_root({"", env ? env : "", executable_path(), source});
  return found.empty() ? source : found;
}
// Worked out on first use, so it is also ready for code that runs during static initialisation.
std::string& root_dir() {
  static std::string dir = default_root();
  return dir;
}
// nullopt means not read yet; an empty list means read, with nothing usable found.
std::optional<std::vector<std::string>>& tags_cache() {
  static std::optional<std::vector<std::string>> t;
  return t;
}
std::optional<std::vector<std::string>>& index_cache() {
  static std::optional<std::vector<std::string>> i;
  return i;
}
// Resolves links to an absolute path. An empty result means the path could not be resolved, for
// example because nothing is there.
std::string real(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}
}  // namespace

std::string Problem::line() const {
  std::string out = file + ": " + (pointer.empty() ? "/" : pointer) + ": " + message;
  // The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would be negative and
  // turn into '?'.
  for (char& ch : out)
    if (static_cast<unsigned char>(ch) < 0x20) ch = '?';  // one problem, one printable line
  return out;
}

void set_root(const std::string& dir) {
  // Changed before the caches are dropped, so that whatever is loaded again comes from the new
  // folder.
  root_dir() = dir;
  detail::forget_caches();
  assets::root_changed();
}

const std::string& root() { return root_dir(); }

namespace detail {

// Looks at the text alone and returns the reason for refusal. ".." is refused anywhere, even in
// "a..b"; 512 bytes pass and 513 do not. Links are left to the resolved-path comparison in the
// functions that touch the disk.
std::string check_relative_path(std::string_view path) {
  if (path.empty()) return "empty resource path";
  if (path.find('\0') != std::string_view::npos) return "resource path holds a NUL character";
  if (path.find('\\') != std::string_view::npos) return "resource path holds a backslash";
  if (path.front() == '/') return "resource path is absolute";
  if (path.find("..") != std::string_view::npos) return "resource path holds \"..\"";
  if (path.size() > 512) return "resource path is too long";
  return {};
}

std::optional<std::string> read_content_file(const std::string& relative, std::string& error, bool* missing) {
  if (std::string why = check_relative_path(relative); !why.empty()) {
    error = why;
    return std::nullopt;
  }
  // The root is resolved as well, since it may itself be reached through a link and the prefix
  // comparison needs both paths in real form.
  const std::string base = real(root_dir());
  if (base.empty()) {
    error = "content root '" + root_dir() + "' does not exist";
    return std::nullopt;
  }
  const std::string full = real(root_dir() + "/" + relative);
  if (full.empty()) {
    struct stat st {};
    // lstat looks at the entry without following it, so it succeeds for a link whose target is
    // gone. missing is written only in this branch; callers set its starting value.
    const bool dangling_link = lstat((root_dir() + "/" + relative).c_str(), &st) == 0;
    if (missing) *missing = !dangling_link;
    error = dangling_link ? "'" + relative + "' is a broken link" : "no file '" + relative + "'";
    return std::nullopt;
  }
  // Links may point anywhere; only what resolves inside the root is opened.
  if (full.compare(0, base.size() + 1, base + "/") != 0) {
    // The slash in the comparison keeps out siblings: with root /data/content,
    // /data/content2/a.json shares the prefix but not the slash.
    error = "'" + relative + "' resolves outside the content root";
    return std::nullopt;
  }
  struct stat st {};
  // Checked before opening, since a directory has no bytes to read and opening a pipe could block.
  if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "'" + relative + "' is not a regular file";
    return std::nullopt;
  }
  // Refused before the buffer is allocated. The limit is 16777216 bytes, and a file of exactly
  // that size passes.
  if (std::size_t(st.st_size) > kMaxFileBytes) {
    error = "'" + relative + std::string("' is larger than ") + std::to_string(kMaxFileBytes) + " bytes";
    return std::nullopt;
  }
  std::ifstream in(full, std::ios::binary);
  if (!in) {
    error = "cannot open '" + relative + "'";
    return std::nullopt;
  }
  // Read at the size stat gave, in one call; a file that changed since is read as it is now.
  std::string bytes(std::size_t(st.st_size), '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  // A file that shrank gives a short read: the string is cut to what arrived, and the failed
  // stream state skips the tail read below.
  bytes.resize(std::size_t(in.gcount()));
  if (in && in.peek() != std::ifstream::traits_type::eof()) {
    std::ostringstream rest;
    rest << in.rdbuf();
    bytes += rest.str();
  }
  // Checked again because the tail may have carried the file past the limit after stat.
  if (bytes.size() > kMaxFileBytes) {
    error = "'" + relative + "' is too large";
    return std::nullopt;
  }
  return bytes;
}

// Modules below the loader read shaders, textures, clips and fonts through the same checks.
[[maybe_unused]] const bool reader_installed = (assets::set_file_reader([](const std::string& relative, std::string& error) {
  auto bytes = read_content_file(relative, error);
  // The root is added only when the message does not mention it yet, so "no file 'x'" gains it.
  if (!bytes && error.find("content root") == std::string::npos) error += " (content root " + root_dir() + ")";
  return bytes;
}), true);

// Tells only that the path resolves inside the root. A directory or an oversized file also counts,
// so read_content_file can still fail after true.
bool content_file_exists(const std::string& relative) {
  if (!check_relative_path(relative).empty()) return false;
  const std::string base = real(root_dir());
  const std::string full = real(root_dir() + "/" + relative);
  return !base.empty() && !full.empty() && full.compare(0, base.size() + 1, base + "/") == 0;
}

namespace {

// The parser's own tree builder, stopped at the first array or object nested too deep: the
// limit costs nothing on the way, and the loader never recurses through a deeper tree.
class DepthLimited {
 public:
  using json = nlohmann::json;
  // The true lets the builder throw on a syntax error; parse() catches it.
  explicit DepthLimited(json& root) : dom_(root, true) {}
  bool too_deep() const { return too_deep_; }

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(json::number_float_t v, const json::string_t& s) { return dom_.number_float(v, s); }
  bool string(json::string_t& v) { return dom_.string(v); }
  bool binary(json::binary_t& v) { return dom_.binary(v); }
  bool key(json::string_t& v) { return dom_.key(v); }
  // The depth is counted before the builder sees the container, and returning false makes
  // sax_parse stop there.
  bool start_object(std::size_t n) { return deeper() && dom_.start_object(n); }
  bool end_object() { return --depth_, dom_.end_object(); }
  bool start_array(std::size_t n) { return deeper() && dom_.start_array(n); }
  bool end_array() { return --depth_, dom_.end_array(); }
  template <class Error>
  bool parse_error(std::size_t at, const std::string& token, const Error& e) {
    return dom_.parse_error(at, token, e);  // throws
  }

 private:
  bool deeper() {
    // Depth 128 is accepted; the 129th open container is refused.
    too_deep_ = ++depth_ > kMaxJsonDepth;
    return !too_deep_;
  }
  // Comes from the library's detail namespace, not its public interface, so a library upgrade may
  // need changes here.
  nlohmann::detail::json_sax_dom_parser<json> dom_;
  int depth_ = 0;
  bool too_deep_ = false;
};

// Where the nesting first goes too deep, for the message (only read on refusal).
std::size_t too_deep_at(std::string_view text) {
  int depth = 0;
  // Brackets inside strings must not count, and an escaped quote must not end a string. For 129
  // opening brackets in a row the result is 128, the offset of the last one.
  bool in_string = false, escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (in_string) {
      if (escaped) escaped = false;
      else if (ch == '\\') escaped = true;
      else if (ch == '"') in_string = false;
      continue;
    }
    if (ch == '"') in_string = true;
    else if ((ch == '[' || ch == '{') && ++depth > kMaxJsonDepth) return i;
    else if (ch == ']' || ch == '}') --depth;
  }
  return text.size();
}

}  // namespace

std::optional<nlohmann::json> parse(std::string_view text, const std::string& file,
                                    std::vector<Problem>& problems) {
  try {
    nlohmann::json doc;
    DepthLimited sax(doc);
    // A syntax error throws, so a plain false normally means that the depth limit stopped the
    // parse.
    if (nlohmann::json::sax_parse(text.begin(), text.end(), &sax)) return doc;
    if (sax.too_deep())
      problems.push_back({file, "", std::string("nesting deeper than ") + std::to_string(kMaxJsonDepth) +
                                        std::string(" levels at byte ") + std::to_string(too_deep_at(text))});
    else
      problems.push_back({file, "", "malformed JSON"});
    return std::nullopt;
  } catch (const nlohmann::json::exception& e) {
    std::string what = e.what();
    // Drops the library's bracketed prefix, such as "[json.exception.parse_error.101] ", and keeps
    // the readable part.
    if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
    problems.push_back({file, "", "malformed JSON: " + what});
    return std::nullopt;
  }
}

const std::vector<std::string>& known_tags(std::vector<Problem>* out) {
  auto& cache = tags_cache();
  if (cache) return *cache;
  // Filled before reading, so a failure is cached too: it is reported once, to the first caller,
  // and the file is not read again until the cache is reset.
  cache.emplace();
  if (!content_file_exists("tags.json")) return *cache;
  std::string error;
  std::vector<Problem> problems;
  auto text = read_content_file("tags.json", error);
  auto doc = text ? parse(*text, "tags.json", problems) : std::nullopt;
  // The order of the tests matters: indexing a document that is not an object would throw.
  if (!doc || !doc->is_object() || !doc->contains("tags") || !(*doc)["tags"].is_array()) {
    if (out) out->push_back({"tags.json", "/tags", "expected an array of tag names"});
    else log_error("tags.json: /tags: expected an array of tag names");
    return *cache;
  }
  for (const auto& t : (*doc)["tags"])
    if (t.is_string()) cache->push_back(t.get<std::string>());
  return *cache;
}

const std::vector<std::string>& scene_index(std::vector<Problem>* problems) {
  auto& cache = index_cache();
  if (cache) return *cache;
  cache.emplace();
  std::vector<Problem> local;
  // Problems go to the caller's list when there is one; otherwise they gather in local and are
  // logged at the end.
  std::vector<Problem>& out = problems ? *problems : local;
  const std::string file = "scenes/index.json";
  std::string error;
  auto text = read_content_file(file, error);
  if (!text) {
    out.push_back({file, "", error});
  } else if (auto doc = parse(*text, file, out)) {
    if (!doc->is_object() || !doc->contains("scenes") || !(*doc)["scenes"].is_array()) {
      out.push_back({file, "/scenes", "expected an array of scene names"});
    } else {
      const auto& list = (*doc)["scenes"];
      for (std::size_t i = 0; i < list.size(); ++i) {
        // Counts every entry of the file, while the returned list holds accepted names only. In
        // ["A", 5, "B"] the problem is at /scenes/1 and "B" ends up at position 1.
        const std::string ptr = std::string("/scenes/") + std::to_string(i);
        if (!list[i].is_string()) {
          out.push_back({file, ptr, "expected a scene name"});
          continue;
        }
        const std::string name = list[i].get<std::string>();
        // A name must be a single path component, so a slash is refused here although
        // check_relative_path allows it.
        if (std::string why = check_relative_path(name); !why.empty() || name.find('/') != std::string::npos)
          out.push_back({file, ptr, "bad scene name \"" + name + "\""});
        else
          cache->push_back(name);
      }
    }
  }
  if (!problems)
    for (const Problem& p : local) log_error(p.line());
  return *cache;
}

void forget_index_and_tags() {
  // Destroys the lists, so references returned earlier by known_tags and scene_index must not be
  // used afterwards.
  tags_cache().reset();
  index_cache().reset();
}

}  // namespace detail
}  // namespace tb::content
