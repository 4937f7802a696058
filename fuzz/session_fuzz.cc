// libFuzzer target for a whole scripted session: aborts on the first fault found.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/session_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = fuzz_checks::sessionFault(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "session: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
