// The dye list readers on arbitrary text, under both stop rules. What the editing
// dialog's reader accepts must write and read back as the same dyes (names cut to a
// line's length), so a list the dialog saves never loses a dye.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dye_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const DyeFile lenient = ParseDyeList(text, DyeStopRule::kMinusOne);
  const DyeFile read = ParseDyeList(text, DyeStopRule::kWavelengthRange);
  if (read.entries.size() > lenient.entries.size()) std::abort();
  for (const DyeEntry& e : read.entries) {
    // An empty name can only end a file; the dialog never writes one.
    if (e.name.empty()) return 0;
    if (e.record.excitation < 300 || e.record.excitation > 800 || e.record.colour > 0xFFFFFF) std::abort();
  }
  if (read.header.size() > 499) return 0;
  const DyeFile back = ParseDyeList(FormatDyeList(read.header, read.entries), DyeStopRule::kWavelengthRange);
  if (back.entries.size() != read.entries.size()) std::abort();
  for (size_t i = 0; i < read.entries.size(); ++i) {
    const DyeEntry &a = read.entries[i], &b = back.entries[i];
    if (a.record.colour != b.record.colour || a.record.emission != b.record.emission ||
        a.record.excitation != b.record.excitation || a.name.compare(0, b.name.size(), b.name) != 0 ||
        b.name.size() > kMaxDyeNameBytes)
      std::abort();
  }
  return 0;
}
