// libFuzzer entry: every input is read as an input recording (see platform/input/recording.h).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/input/recording.h"
#include "platform/log/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tb::log_set_quiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tb::input::start_replay_text(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  return 0;
}
