// The fusions of the pyramid methods 0 and 1: each channel is rebuilt from its coarsest
// level down, the expanded coarser level weighted by the background gain and the
// detail by the detail gain, and scaled to bytes by the output gain.
#include "edf_kernels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Level k expanded into level k - 1's grid: its values (interior and the first far
// border line) replicated into 2 x 2 blocks, the border extended, then smoothed by
// the symmetric 1 2 1 / 2 4 2 / 1 2 1 kernel inside the outermost line.
EdfPlane Expand(const EdfPyramidTable& t, const EdfPlane& coarse, int32_t k, const EdfFusionScratch& s) {
  const EdfPlane fine{s.expanded, t.width[size_t(k - 1)], t.height[size_t(k - 1)]};
  EdfReplicate(coarse, fine, 1);
  ExtendBorder(fine, t, k - 1);
  const EdfPlane e{s.smoothed, fine.width, fine.height};
  for (int32_t y = 1; y < fine.height - 1; ++y) {
    for (int32_t x = 1; x < fine.width - 1; ++x) {
      const int32_t* up = &fine.at(x, y - 1);
      const int32_t* mid = up + fine.width;
      const int32_t* down = mid + fine.width;
      e.at(x, y) = (up[-1] + 2 * up[0] + up[1] + 2 * mid[-1] + 4 * mid[0] + 2 * mid[1] + down[-1] + 2 * down[0] +
                    down[1]) /
                   16;
    }
  }
  ExtendOuterBorder(e);
  return e;
}

size_t Words(const EdfPlane& p) { return size_t(p.width) * size_t(p.height); }

// The W' x H' interior of one channel's level-0 plane (on the x 16 scale) into its
// byte of the output words: gain x v / 1600 in 64 bits, clamped to 0..255.
void WriteChannel(const EdfPyramidTable& t, const EdfPlane& plane, int32_t channel, int64_t gain, uint32_t* out) {
  const int32_t padded_width = t.width[0] - 2 * kEdfBorder;
  const int32_t padded_height = t.height[0] - 2 * kEdfBorder;
  const int32_t shift = 16 - 8 * channel;
  for (int32_t y = 0; y < padded_height; ++y) {
    const int32_t* v = &plane.at(kEdfBorder, y + kEdfBorder);
    uint32_t* o = out + size_t(y) * size_t(padded_width);
    for (int32_t x = 0; x < padded_width; ++x) {
      const uint32_t byte = uint32_t(std::clamp<int64_t>(gain * v[x] / 1600, 0, 255));
      o[x] = (o[x] & ~(0xFFu << shift)) | byte << shift;
    }
  }
}

EdfFusionGains InRange(EdfFusionGains g) {
  auto clamp = [](int32_t v) { return std::clamp(v, 10, 240); };
  return {clamp(g.output), clamp(g.detail), clamp(g.background)};
}

// One channel from the coarsest level down: `top` sets level L, `finer` (k, level
// k - 1, E) each finer level from the expansion of level k, `bottom` (E) level 0.
template <class Top, class Finer, class Bottom>
void Rebuild(const EdfPyramidTable& t, const EdfFusionScratch& s, Top top, Finer finer, Bottom bottom) {
  top(EdfLevel(t, s.levels, t.levels));
  for (int32_t k = t.levels; k >= 2; --k) finer(k, EdfLevel(t, s.levels, k - 1), Expand(t, EdfLevel(t, s.levels, k), k, s));
  bottom(Expand(t, EdfLevel(t, s.levels, 1), 1, s));
}

}  // namespace

int32_t EdfDetailGain(int32_t detail, int32_t k) { return k < 4 ? 100 + (detail - 100) * (12 - k) / 12 : 100; }

int32_t EdfBackgroundGain(int32_t method, int32_t background, int32_t k, int32_t levels) {
  if (method == 0) return std::abs(levels - k) < 4 ? 100 : 100 + k * (background - 100) * k / (levels * levels);
  return std::abs(levels - k) < 2 ? 100 : 100 + k * (background - 100) / (8 * levels);
}

void FuseSelected(const EdfPyramidTable& t, const EdfChannelState state[3], EdfFusionGains gains,
                  const EdfFusionScratch& s, uint32_t* out) {
  const int32_t levels = t.levels;
  if (levels < 1) return;
  const EdfFusionGains g = InRange(gains);
  const size_t half = size_t(t.half_size);
  const EdfPlane output = EdfLevel(t, s.output, 0);
  for (int32_t channel = 0; channel < 3; ++channel) {
    const EdfChannelState& c = state[channel];
    std::memcpy(output.words, c.level0, Words(output) * sizeof(int32_t));
    std::memcpy(s.levels, c.levels, half * sizeof(int32_t));
    Rebuild(
        t, s,
        [&](const EdfPlane& top) {
          // The coarsest level gains the last frame's low-pass image there.
          const int32_t* low_pass = c.levels + half + t.offset[size_t(levels)];
          for (size_t i = 0; i < Words(top); ++i) top.words[i] += low_pass[i] * g.background / 100;
        },
        [&](int32_t k, const EdfPlane& finer, const EdfPlane& e) {
          const int32_t gb = EdfBackgroundGain(0, g.background, k, levels);
          const int32_t gd = EdfDetailGain(g.detail, k);
          for (size_t i = 0; i < Words(finer); ++i) finer.words[i] = gb * e.words[i] / 100 + gd * finer.words[i] / 100;
        },
        [&](const EdfPlane& e) {
          const int32_t gd = EdfDetailGain(g.detail, 1);
          for (size_t i = 0; i < Words(output); ++i) output.words[i] = gd * output.words[i] / 100 + e.words[i];
        });
    WriteChannel(t, output, channel, g.output, out);
  }
}

void FuseWeighted(const EdfPyramidTable& t, const EdfChannelState state[3], EdfFusionGains gains,
                  const EdfFusionScratch& s, uint32_t* out) {
  const int32_t levels = t.levels;
  if (levels < 1) return;
  const EdfFusionGains g = InRange(gains);
  const size_t half = size_t(t.half_size);
  // The weighted mean s / (w x 100 / gain) in 64 bits: the sums pass 32 bits from
  // about 130 frames and w x 100 from weight sums above 21,474,836. 0 without weight.
  auto mean = [](int64_t sum, int32_t weight, int32_t detail_gain) -> int32_t {
    const int64_t q = int64_t(weight) * 100 / detail_gain;
    return q == 0 ? 0 : int32_t(sum / q);
  };
  const EdfPlane output = EdfLevel(t, s.output, 0);
  for (int32_t channel = 0; channel < 3; ++channel) {
    const EdfChannelState& c = state[channel];
    const int32_t* low_pass = c.levels + half;
    const int32_t* weights = c.levels + 2 * half;
    Rebuild(
        t, s,
        [&](const EdfPlane& top) {
          // The low-pass background plus the weighted mean of the coefficients.
          const size_t o = size_t(t.offset[size_t(levels)]);
          for (size_t i = 0; i < Words(top); ++i) {
            top.words[i] = low_pass[o + i] * g.background / 100 +
                           mean(EdfSum64(c.levels, c.best_levels, o + i), weights[o + i], 100);
          }
        },
        [&](int32_t k, const EdfPlane& finer, const EdfPlane& e) {
          const size_t o = size_t(t.offset[size_t(k - 1)]);
          const int32_t gb = EdfBackgroundGain(1, g.background, k, levels);
          const int32_t gd = EdfDetailGain(g.detail, k);
          for (size_t i = 0; i < Words(finer); ++i) {
            finer.words[i] = mean(EdfSum64(c.levels, c.best_levels, o + i), weights[o + i], gd) + gb * e.words[i] / 100;
          }
        },
        [&](const EdfPlane& e) {
          const int32_t gd = EdfDetailGain(g.detail, 1);
          for (size_t i = 0; i < Words(output); ++i) {
            output.words[i] = mean(EdfSum64(c.level0, c.best0, i), c.marks0[i], gd) + e.words[i];
          }
        });
    WriteChannel(t, output, channel, g.output, out);
  }
}

namespace {

using PlainFusion = void (*)(const EdfPyramidTable&, const EdfChannelState[3], EdfFusionGains,
                             const EdfFusionScratch&, uint32_t*);

// The fusion's gains from the job's option words, then the fusion into slot 512.
bool FuseOnSlots(EdfStacker& stacker, const EdfOptions& options, PlainFusion fuse) {
  stacker.output_gain = options.word[0];
  stacker.detail_gain = options.word[1];
  stacker.background_gain = options.word[2];
  if (stacker.frame_count() < 1) return true;
  EdfSlotHold hold(stacker);
  const std::array<EdfChannelState, 3> state = EdfChannelStates(hold);
  const EdfFusionScratch s{hold.Get(kEdfSlotChannelPlane), hold.Get(kEdfSlotChannelPyramid),
                           hold.Get(kEdfSlotScratch), hold.Get(kEdfSlotLuminance)};
  uint32_t* out = hold.Get<uint32_t>(kEdfSlotOutput);
  if (!hold.Complete()) return stacker.ReportNoMemory();
  fuse(stacker.levels(), state.data(), {stacker.output_gain, stacker.detail_gain, stacker.background_gain}, s, out);
  return true;
}

}  // namespace

bool EdfFuseSelected(EdfStacker& stacker, const EdfOptions& options) {
  return FuseOnSlots(stacker, options, FuseSelected);
}
bool EdfFuseWeighted(EdfStacker& stacker, const EdfOptions& options) {
  return FuseOnSlots(stacker, options, FuseWeighted);
}
