#pragma once
// Resident memory of this process, as the kernel reports it (Linux); 0 where it cannot be read.
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tb::bench {

inline double resident_kb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atof(line + 6);
  std::fclose(f);
  return kb;
}

}  // namespace tb::bench
