#pragma once
// Running a command line through the shell, for tests of the built program.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace tb::testing {

struct ProcessResult {
  int status;       // exit code, -1 when it did not exit normally
  std::string out;  // stdout and stderr together
};

inline ProcessResult run_command(const std::string& command) {
  ProcessResult r{-1, {}};
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
  const int raw = pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

}  // namespace tb::testing
