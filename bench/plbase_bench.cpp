// Reading a preset list of 64 records (version 15 and version 1 blobs) and parsing a
// defect table of 100 000 entries, each next to a memcpy of the same bytes, the
// bandwidth floor of any reader.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/plbase/defect_storage.h"
#include "base/plbase/preset_blob.h"

namespace {

// Times two readers, each paired with a memcpy of the same input. Both sides of a pair call the
// same builder before the timed loop and report the input's size as bytes processed, so their
// throughputs compare directly.
constexpr size_t kRecords = 64;

std::vector<uint8_t> CurrentBlob() {
  std::vector<ostrel::PresetRecord> records(kRecords);
  for (auto& r : records) {
    // The fill must come first, as it would wipe the 'p'.
    r.fill(0);
    r[0] = 'p';
  }
  return ostrel::WritePresetBlob(records, u"BenchCam");
}

void BM_ReadPresetBlob(benchmark::State& state) {
  const std::vector<uint8_t> blob = CurrentBlob();
  std::vector<ostrel::PresetRecord> list;
  for (auto _ : state) benchmark::DoNotOptimize(ostrel::ReadPresetBlob(blob, u"BenchCam", list));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(blob.size()));
}
BENCHMARK(BM_ReadPresetBlob);

void BM_PresetBlobMemcpy(benchmark::State& state) {
  const std::vector<uint8_t> blob = CurrentBlob();
  std::vector<uint8_t> copy(blob.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), blob.data(), blob.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(blob.size()));
}
BENCHMARK(BM_PresetBlobMemcpy);

// Seven header bytes, the last four being the entry count with its low byte first, then groups of
// up to 200 entries: four bytes of group head and two per entry. For 100000 entries that is 500
// groups and 7 + 500 * 4 + 200000 = 202007 bytes.
std::vector<uint8_t> DefectBody(size_t entries) {
  std::vector<uint8_t> b = {'2', 1, 0};
  const uint32_t n = uint32_t(entries);
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(n >> (8 * i)));
  for (size_t done = 0; done < entries;) {
    // The last group takes the remainder: 450 entries give groups of 200, 200 and 50.
    const uint16_t group = uint16_t(std::min<size_t>(200, entries - done));
    b.insert(b.end(), {uint8_t(done % 7), uint8_t(done % 5), uint8_t(group), uint8_t(group >> 8)});
    // Values repeat after 255, as only the low byte of k is kept.
    for (uint16_t k = 0; k < 2 * group; ++k) b.push_back(uint8_t(k));
    done += group;
  }
  return b;
}

void BM_ParseDefectBody(benchmark::State& state) {
  const std::vector<uint8_t> body = DefectBody(100000);
  for (auto _ : state) {
    // Each pass starts from zeroed lists and releases them inside the loop, so the release is part
    // of the measured time.
    ostrel::CameraDefectList lists[ostrel::kDefectTableSlots] = {};
    benchmark::DoNotOptimize(ostrel::ParseDefectBody(body, 1, false, lists));
    ostrel::FreeDefectLists(lists, ostrel::kDefectTableSlots);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(BM_ParseDefectBody);

void BM_DefectBodyMemcpy(benchmark::State& state) {
  const std::vector<uint8_t> body = DefectBody(100000);
  // The reader's output is 14 bytes per entry: copy that much as the floor.
  std::vector<uint8_t> out(100000 * 14);
  for (auto _ : state) {
    std::memcpy(out.data(), body.data(), body.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(BM_DefectBodyMemcpy);

}  // namespace

BENCHMARK_MAIN();
