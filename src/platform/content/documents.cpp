// Parsed scene documents kept across loads. A reload reads the file again (cheap) but parses it
// only when its bytes differ from the ones parsed last time, so an edited file is always seen.
#include <map>

#include "platform/content/internal.h"

namespace tb::content::detail {
namespace {

struct Document {
  std::string bytes;
  std::shared_ptr<const nlohmann::json> doc;
};

std::map<std::string, Document, std::less<>>& documents() {
  static std::map<std::string, Document, std::less<>> d;
  return d;
}

}  // namespace

std::shared_ptr<const nlohmann::json> load_document(const std::string& file, std::vector<Problem>& problems,
                                                    std::string* text) {
  std::string read;
  if (!text) {
    std::string error;
    auto bytes = read_content_file(file, error);
    if (!bytes) {
      problems.push_back({file, "", error});
      return nullptr;
    }
    read = std::move(*bytes);
    text = &read;
  }
  auto& kept = documents();
  if (auto it = kept.find(file); it != kept.end() && it->second.bytes == *text) return it->second.doc;
  auto doc = parse(*text, file, problems);
  if (!doc) {
    kept.erase(file);
    return nullptr;
  }
  Document& d = kept[file];
  d.bytes = std::move(*text);
  d.doc = std::make_shared<const nlohmann::json>(std::move(*doc));
  return d.doc;
}

void forget_documents() { documents().clear(); }

}  // namespace tb::content::detail
