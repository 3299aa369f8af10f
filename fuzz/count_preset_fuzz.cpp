// The counting presets' readers on arbitrary bytes. The first byte picks a kind
// (automatic, options, colour cube, Otsu, histogram) and a road: 0-4 read the rest as
// JSON text behind the digest this target computes, so that the record converters are
// reached; 5-9 read the rest as a preset file of that kind (extension tag, then
// digest and text). Never a crash; what reads must write and read back the same.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "count_preset_records.h"

namespace {

using namespace kestrix;

template <class Save>
void Check(std::span<const uint8_t> blob) {
  const std::vector<Save> list = PresetRecordCodec<Save>::Parse(blob);
  if (list.empty()) return;
  if (PresetRecordCodec<Save>::Parse(PresetRecordCodec<Save>::Serialize(list)) != list) std::abort();
}

constexpr std::u16string_view kTags[] = {u".capst", u".copst", u".ccpst", u".ccpst", u".chpst"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int mode = data[0] % 10;
  const int kind = mode % 5;
  const std::span<const uint8_t> rest(data + 1, size - 1);
  std::vector<uint8_t> blob;
  if (mode < 5) {
    blob = DigestedBlob(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
  } else {
    const std::optional<std::span<const uint8_t>> stored = PresetFileBlob(rest, kTags[kind]);
    if (!stored) return 0;
    // The file is exactly its tag and what it stores.
    if (PresetFileBytes(kTags[kind], *stored) != std::vector<uint8_t>(rest.begin(), rest.end())) std::abort();
    blob.assign(stored->begin(), stored->end());
  }
  switch (kind) {
    case 0: Check<CountAutoSave>(blob); break;
    case 1: Check<CountOptionsSave>(blob); break;
    case 2: Check<CountColorCubeSave>(blob); break;
    case 3: Check<CountOtsuSave>(blob); break;
    default: Check<CountHistogramSave>(blob); break;
  }
  return 0;
}
