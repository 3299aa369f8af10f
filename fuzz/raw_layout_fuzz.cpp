// Stored raw header layouts of arbitrary bytes: a parse never fails loudly, and six
// entries it accepts are stored and read back as the same layout.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/raw_save_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrix;
  const std::vector<RawHeaderEntry> entries = ParseRawLayout(data, size);
  if (entries.size() != kRawHeaderKinds) return 0;
  RawLayout layout;
  std::copy(entries.begin(), entries.end(), layout.begin());
  const std::vector<uint8_t> stored = SerializeRawLayout(layout);
  if (ParseRawLayout(stored.data(), stored.size()) != entries) __builtin_trap();
  return 0;
}
