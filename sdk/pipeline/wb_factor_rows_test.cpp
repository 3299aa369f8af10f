#include "pipeline/wb_factor_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kernels/cpu_dispatch.h"
#include "pipeline/pipeline.h"
#include "pipeline/pipeline_host.h"
#include "pipeline/raw_stage.h"
#include "pipeline/white_balance.h"

namespace ostrel {
namespace {

using Gains = std::array<int32_t, 3>;

// Gains a user sets: near unity, plain, a factor of 200 (within the 8-bit multipliers'
// reach), half 65536 (past it, within the 16-bit ones'), one that puts products on
// whole numbers, a green below the others, and a factor of 65535, past both (such sets
// are looked up).
struct GainCase {
  Gains gains;
  bool multipliers8, multipliers16;
};
constexpr GainCase kGains[] = {
    {{257, 256, 256}, true, true},  {{300, 256, 1000}, true, true}, {{51200, 256, 256}, true, true},
    {{65535, 2, 256}, false, true}, {{512, 256, 384}, true, true},  {{256, 100, 256}, true, true},
    {{65535, 1, 256}, false, false}};

std::vector<SimdLevel> Levels() {
  std::vector<SimdLevel> levels;
  for (SimdLevel l : {SimdLevel::kPlain, SimdLevel::k128, SimdLevel::k256})
    if (CpuSupportsSimdLevel(l)) levels.push_back(l);
  return levels;
}

// The pipeline's own tables for `gains` at `format`.
template <typename S>
std::shared_ptr<const WbSet<S>> TablesFor(testing::PipelinePtr& p, const Gains& gains) {
  for (int c = 0; c < 3; ++c) p->WbGain[c] = gains[c];
  PlBuild build(*p);
  if constexpr (sizeof(S) == 1) {
    UpdateWBGain(*p, build);
    return p->Tables8.Wb.load();
  } else {
    UpdateWBGain16(*p, build);
    return p->Tables16.Wb.load();
  }
}

// Every form, at every length around its steps, both row parities and patterns, in
// place and apart and from every start within a vector, gives the samples the tables
// give; the long row holds every sample value at an even and at an odd column, past
// top too.
template <typename S>
void ExpectFactorRowsGiveTheTables(uint8_t format) {
  const uint8_t bits = PlBitDepthOfFormat(format);
  const ModelRecord model = testing::FrameModel(bits);
  testing::CallbackRecorder rec;
  testing::PipelinePtr p(sizeof(S) == 1 ? PL_New(testing::MakeRecord(model, rec, 64, 48, format))
                                        : PL_New16(testing::MakeRecord(model, rec, 64, 48, format)));
  ASSERT_NE(p, nullptr);
  constexpr uint32_t kValues = 1u << (8 * sizeof(S));
  std::vector<S> every(2 * kValues + 19);
  for (size_t x = 0; x < every.size(); ++x) every[x] = S((x / 2) * 40503u % kValues);
  for (const auto& [gains, multipliers8, multipliers16] : kGains) {
    const bool multipliers = sizeof(S) == 1 ? multipliers8 : multipliers16;
    const auto wb = TablesFor<S>(p, gains);
    ASSERT_EQ(wb->WbActive, 1);
    ASSERT_EQ(wb->MultiplierTop, multipliers ? (1u << bits) - 1 : 0u) << gains[0] << "/" << gains[1] << "/" << gains[2];
    if (!multipliers) continue;
    const S* lut[3] = {wb->OutLut[0].data(), wb->OutLut[1].data(), wb->OutLut[2].data()};
    struct Row {
      uint8_t pattern;
      int32_t y, width;
      size_t start;
    };
    std::vector<Row> rows;
    for (uint8_t pattern = 0; pattern < 4; ++pattern)
      for (int32_t y : {0, 1})
        for (int32_t width : {1, 2, 15, 16, 17, 31, 33, 50}) rows.push_back({pattern, y, width, size_t(width % 4)});
    rows.push_back({1, 0, int32_t(every.size()) - 3, 3});
    for (const Row& r : rows) {
      const S* src = every.data() + r.start;
      std::vector<S> expected(size_t(r.width));
      if constexpr (sizeof(S) == 1) ApplyWbLutRow(r.pattern, lut, r.width, r.y, src, expected.data());
      else ApplyWbLutRow16(r.pattern, lut, r.width, r.y, src, expected.data());
      for (SimdLevel level : Levels()) {
        for (bool in_place : {false, true}) {
          std::vector<S> buffer(every.begin(), every.begin() + ptrdiff_t(r.start + size_t(r.width)));
          std::vector<S> apart(size_t(r.width), S(0x5A));
          WbFactorRow<S> row;
          row.src = buffer.data() + r.start;
          row.dst = in_place ? buffer.data() + r.start : apart.data();
          row.width = r.width;
          row.even = wb->Multiplier[size_t(BayerColourAt(r.pattern, 0, r.y))];
          row.odd = wb->Multiplier[size_t(BayerColourAt(r.pattern, 1, r.y))];
          row.shift = wb->Shift;
          row.top = wb->MultiplierTop;
          ApplyWbFactorRow(row, level);
          const std::vector<S> got(row.dst, row.dst + r.width);
          ASSERT_EQ(got, expected) << SimdLevelName(level) << " form, " << int(bits) << " bits, gains "
                                   << gains[0] << "/" << gains[1] << "/" << gains[2] << ", pattern "
                                   << int(r.pattern) << ", row " << r.y << ", " << r.width << " samples from "
                                   << r.start << (in_place ? ", in place" : "");
        }
      }
    }
  }
}

TEST(WbFactorRows, EightBitFormsGiveTheTablesSamples) { ExpectFactorRowsGiveTheTables<uint8_t>(0); }
// RAW10, RAW12 and RAW16.
TEST(WbFactorRows, SixteenBitFormsGiveTheTablesSamples) {
  for (uint8_t format : {1, 2, 4}) ExpectFactorRowsGiveTheTables<uint16_t>(format);
}

}  // namespace
}  // namespace ostrel
