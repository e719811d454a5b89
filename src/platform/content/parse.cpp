// JSON text to documents. Content is plain JSON (ASCII, short escapes), read by a small reader
// straight into the parser's own tree builder; anything else, malformed files included, goes
// through the full parser, which also words every refusal.
#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/content/internal.h"

namespace tb::content::detail {
namespace {

using nlohmann::json;

// The parser's own tree builder, stopped at the first array or object nested too deep: the
// limit costs nothing on the way, and the loader never recurses through a deeper tree.
class DepthLimited {
 public:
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
    too_deep_ = ++depth_ > kMaxJsonDepth;
    return !too_deep_;
  }
  nlohmann::detail::json_sax_dom_parser<json> dom_;
  int depth_ = 0;
  bool too_deep_ = false;
};

// Plain JSON to tree-builder events, with the values the full parser would give: integers that
// fit 64 bits as unsigned (negative ones as signed), every other number as the nearest double.
// False, at once, on anything it does not take.
class PlainReader {
 public:
  PlainReader(std::string_view text, DepthLimited& out) : p_(text.data()), end_(p_ + text.size()), out_(out) {}

  bool read() {
    skip();
    if (!value()) return false;
    skip();
    return p_ == end_;
  }

 private:
  static bool digit(char c) { return c >= '0' && c <= '9'; }
  void skip() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  bool at(char c) const { return p_ != end_ && *p_ == c; }

  bool value() {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{': return object();
      case '[': return array();
      case '"': return text() && out_.string(buf_);
      case 't': return word("true") && out_.boolean(true);
      case 'f': return word("false") && out_.boolean(false);
      case 'n': return word("null") && out_.null();
      default: return number();
    }
  }

  bool word(std::string_view w) {
    if (std::size_t(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w) return false;
    p_ += w.size();
    return true;
  }

  bool object() {
    ++p_;
    if (!out_.start_object(std::size_t(-1))) return false;
    skip();
    if (at('}')) return ++p_, out_.end_object();
    for (;;) {
      skip();
      if (!at('"') || !text() || !out_.key(buf_)) return false;
      skip();
      if (!at(':')) return false;
      ++p_;
      skip();
      if (!value()) return false;
      skip();
      if (at(',')) {
        ++p_;
        continue;
      }
      if (at('}')) return ++p_, out_.end_object();
      return false;
    }
  }

  bool array() {
    ++p_;
    if (!out_.start_array(std::size_t(-1))) return false;
    skip();
    if (at(']')) return ++p_, out_.end_array();
    for (;;) {
      skip();
      if (!value()) return false;
      skip();
      if (at(',')) {
        ++p_;
        continue;
      }
      if (at(']')) return ++p_, out_.end_array();
      return false;
    }
  }

  // A string's bytes into buf_; \u escapes and bytes beyond ASCII are left to the full parser.
  bool text() {
    const char* start = ++p_;
    while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
           static_cast<unsigned char>(*p_) < 0x80)
      ++p_;
    buf_.assign(start, p_);
    while (p_ != end_ && *p_ != '"') {
      const auto c = static_cast<unsigned char>(*p_++);
      if (c < 0x20 || c >= 0x80) return false;
      if (c != '\\') {
        buf_ += char(c);
        continue;
      }
      if (p_ == end_) return false;
      switch (*p_++) {
        case '"': buf_ += '"'; break;
        case '\\': buf_ += '\\'; break;
        case '/': buf_ += '/'; break;
        case 'b': buf_ += '\b'; break;
        case 'f': buf_ += '\f'; break;
        case 'n': buf_ += '\n'; break;
        case 'r': buf_ += '\r'; break;
        case 't': buf_ += '\t'; break;
        default: return false;
      }
    }
    if (p_ == end_) return false;
    ++p_;
    return true;
  }

  bool number() {
    const char* start = p_;
    if (at('-')) ++p_;
    if (at('0')) {
      ++p_;
    } else {
      if (p_ == end_ || !digit(*p_)) return false;
      while (p_ != end_ && digit(*p_)) ++p_;
    }
    bool whole = true;
    if (at('.')) {
      whole = false;
      if (++p_ == end_ || !digit(*p_)) return false;
      while (p_ != end_ && digit(*p_)) ++p_;
    }
    if (at('e') || at('E')) {
      whole = false;
      ++p_;
      if (at('+') || at('-')) ++p_;
      if (p_ == end_ || !digit(*p_)) return false;
      while (p_ != end_ && digit(*p_)) ++p_;
    }
    if (whole) {
      if (*start == '-') {
        std::int64_t v;
        if (auto r = std::from_chars(start, p_, v); r.ec == std::errc() && r.ptr == p_) return out_.number_integer(v);
      } else {
        std::uint64_t v;
        if (auto r = std::from_chars(start, p_, v); r.ec == std::errc() && r.ptr == p_) return out_.number_unsigned(v);
      }
    }
    // Beyond 64 bits a whole number is a double too; out of range either way is the full parser's.
    double v;
    auto r = std::from_chars(start, p_, v);
    if (r.ec != std::errc() || r.ptr != p_ || !std::isfinite(v)) return false;
    buf_.assign(start, p_);
    return out_.number_float(v, buf_);
  }

  const char* p_;
  const char* end_;
  DepthLimited& out_;
  std::string buf_;  // the string or number read last
};

// Where the nesting first goes too deep, for the message (only read on refusal).
std::size_t too_deep_at(std::string_view text) {
  int depth = 0;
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

bool read_plain_json(std::string_view text, json& doc) {
  DepthLimited sax(doc);
  if (PlainReader(text, sax).read()) return true;
  doc = nullptr;
  return false;
}

}  // namespace

std::optional<nlohmann::json> parse(std::string_view text, const std::string& file,
                                    std::vector<Problem>& problems) {
  try {
    json doc;
    if (read_plain_json(text, doc)) return doc;
    DepthLimited sax(doc);
    if (json::sax_parse(text.begin(), text.end(), &sax)) return doc;
    if (sax.too_deep())
      problems.push_back({file, "", std::string("nesting deeper than ") + std::to_string(kMaxJsonDepth) +
                                        std::string(" levels at byte ") + std::to_string(too_deep_at(text))});
    else
      problems.push_back({file, "", "malformed JSON"});
    return std::nullopt;
  } catch (const json::exception& e) {
    std::string what = e.what();
    if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
    problems.push_back({file, "", "malformed JSON: " + what});
    return std::nullopt;
  }
}

}  // namespace tb::content::detail
