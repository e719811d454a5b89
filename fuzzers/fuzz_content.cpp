// libFuzzer entry: every input goes through the template and the scene loader (see content.h).
#include <cstddef>
#include <cstdint>

#include "platform/content/content.h"
#include "platform/log/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tb::log_set_quiet(true);
  // The fixtures' root: nested templates and assets there resolve, and their types are linked in.
  tb::content::set_root(std::string(TB_FIXTURES_DIR) + "/content");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return tb::content::fuzz_one_input(data, size);
}
