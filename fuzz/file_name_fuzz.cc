// libFuzzer target for the name rules: aborts on the first fault that the checks find.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/file_name_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = fuzz_checks::fileNameFault(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "resolveFileName: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
