#include <cstdio>

#include "platform/headless/driver.h"
#include "platform/log/log.h"

int main(int, char**) {
  tb::headless::step(10);
  tb::log_print("throwback");
  return 0;
}
