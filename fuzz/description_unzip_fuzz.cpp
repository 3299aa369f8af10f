// The first entry of arbitrary archives held in memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "description/tl_dev_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string out;
  if (ostrel::unzip({data, size}, out)) {
    if (out.empty() || out.size() > (size_t{16} << 20)) __builtin_trap();
  }
  return 0;
}
