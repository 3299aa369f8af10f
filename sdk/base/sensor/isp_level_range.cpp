/*
 * Programs the camera's level range over USB and brings measured levels back to the host. On the
 * way out, the region is chosen and aligned, pixel counts are computed from it, and 17 values are
 * paired by index with the model's registers for a single bulk write. On the way in, levels are
 * read from the trailer behind the image and handed to a target. Automatic levels are a separate
 * calculation on histograms, whose results the caller passes on.
 */
#include "base/sensor/isp_level_range.h"

#include <algorithm>
#include <cmath>

#include "base/sensor/roi_write.h"
#include "base/log/trace_log.h"
#include "catalogue/model_record.h"

namespace ostrel {

void UsbLevelRangeRegisters(uint64_t model_flags, LevelRangeRegisters& regs) {
  if ((model_flags & kModelFlagMono) != 0) regs = kUsbLevelRangeRegisters;
}

// The index of each value must match the register array. The mono order, four lows then four
// highs, fits the USB set, which repeats 0x4A00 four times and then 0x4C00 four times.
std::array<uint16_t, 17> LevelRangeValues(uint16_t mode, const RoiRect& region, const uint8_t* low,
                                          const uint8_t* high, int32_t count_a, int32_t count_b,
                                          bool mono) {
  std::array<uint16_t, 17> v{};
  v[0] = mode;
  // If either pointer is null, all eight level entries stay 0.
  if (low != nullptr && high != nullptr) {
    for (int c = 0; c < 4; ++c) {
      if (mono) {
        v[1 + c] = low[3];
        v[5 + c] = high[3];
      } else {
        v[1 + 2 * c] = low[c];
        v[2 + 2 * c] = high[c];
      }
    }
  }
  v[9] = uint16_t(region.left);
  v[10] = uint16_t(region.top);
  v[11] = uint16_t(region.right - region.left);
  v[12] = uint16_t(region.bottom - region.top);
  v[13] = uint16_t(uint32_t(count_a) >> 16);
  v[14] = uint16_t(count_a);
  v[15] = uint16_t(uint32_t(count_b) >> 16);
  v[16] = uint16_t(count_b);
  return v;
}

RoiRect LevelRangeRegion(const RoiRect* given, const RoiRect& current, uint32_t full_width,
                         uint32_t full_height, uint16_t align) {
  RoiRect r = given != nullptr ? *given : current;
  // This test follows the choice above, so an all-zero rectangle means full size whether it was
  // given or is the camera's current one.
  if (r == RoiRect{}) r = {0, 0, int32_t(full_width), int32_t(full_height)};
  if (align >= 2) {
    const int64_t u = align;
    // Round toward the inside of the region; floor division keeps negative edges right.
    auto floor_to = [u](int64_t x) { return (x >= 0 ? x / u : -((-x + u - 1) / u)) * u; };
    // With an alignment of 4, edges 5 and 18 become 8 and 16. The sum is made in 64 bits so that
    // adding u - 1 cannot overflow.
    r.left = int32_t(floor_to(int64_t(r.left) + u - 1));
    r.right = int32_t(floor_to(r.right));
  }
  return r;
}

HRESULT UsbEnableLevelRange(RegisterPort& port, uint8_t on) {
  OSTREL_TRACE("%s: %d", "bEnableLevelRange", int(on));
  const uint16_t pair[2] = {kLevelRangeEnableRegister, on};
  return port.WriteRegBulk(pair, sizeof(pair));
}

HRESULT UsbWriteLevelRange(Cam& cam, RegisterPort& port, const LevelRangeRegisters& regs, uint16_t mode,
                           const RoiRect* rect, const uint8_t* low, const uint8_t* high) {
  uint32_t full_width = 0;
  uint32_t full_height = 0;
  // The cast turns a negative index into a large number, so one comparison rejects both ends.
  // Without a valid resolution the full size stays 0 x 0.
  if (cam.m_model != nullptr && cam.m_resolution_index != nullptr && uint32_t(*cam.m_resolution_index) < kMaxResolutions) {
    full_width = cam.m_model->info.res[*cam.m_resolution_index].width;
    full_height = cam.m_model->info.res[*cam.m_resolution_index].height;
  }
  const RoiRect region = LevelRangeRegion(rect, cam.Roi(), full_width, full_height, cam.GetLevelRangeAlign());
  int32_t count_a = 0;
  int32_t count_b = 0;
  // The counts are taken from the aligned region, the same one whose edges are sent.
  cam.CalcLevelRangeCounts(region, &count_a, &count_b);
  const std::array<uint16_t, 17> values = LevelRangeValues(mode, region, low, high, count_a, count_b,
                                                           (cam.ModelFlags() & kModelFlagMono) != 0);
  // Register and value alternate, 34 words or 68 bytes; WriteRegBulk is given the size in bytes.
  uint16_t pairs[34];
  for (size_t i = 0; i < 17; ++i) {
    pairs[2 * i] = regs[i];
    pairs[2 * i + 1] = values[i];
    OSTREL_TRACE_VERBOSE("%s: arr[%u] = %04x, %hu", "bWriteLevelRange", unsigned(i), unsigned(regs[i]), values[i]);
  }
  return port.WriteRegBulk(pairs, sizeof(pairs));
}

namespace {

constexpr float kLevelTarget = 0.006f;

// Index at which the running sum, walking with `step` from `start` towards `stop`,
// is closest to the target; nullopt when it never turns away.
std::optional<int> ClosestToTarget(const float* h, int start, int stop, int step) {
  float sum = 0.0f;
  for (int i = start; i != stop; i += step) {
    sum += h[i];
    // Stops when adding the next bin would move the sum further from the target, and returns that
    // next bin, not the last one summed. Bins 0.002, 0.003, 0.004 give 2: the sum 0.005 is 0.001
    // away, while 0.009 would be 0.003 away. Equal distance does not stop the walk, so empty bins
    // are passed over. The look-ahead stays inside the 256 bins because `stop` itself is never
    // summed.
    if (std::fabs(sum + h[i + step] - kLevelTarget) > std::fabs(sum - kLevelTarget)) return i + step;
  }
  return std::nullopt;
}

}  // namespace

void CalcLevelRangeAuto(const std::array<const float*, 4>& histograms, uint8_t* low, uint8_t* high) {
  for (int c = 0; c < 4; ++c) {
    // A skipped channel still takes part in the minimum and maximum below, so the caller must fill
    // `low` and `high` beforehand.
    if (histograms[c] == nullptr) continue;
    if (auto l = ClosestToTarget(histograms[c], 0, 255, 1)) low[c] = uint8_t(*l);
    if (auto h = ClosestToTarget(histograms[c], 255, 0, -1)) high[c] = uint8_t(*h);
  }
  const uint8_t lo = *std::min_element(low, low + 4);
  const uint8_t hi = *std::max_element(high, high + 4);
  std::fill(low, low + 4, lo);
  std::fill(high, high + 4, hi);
  OSTREL_TRACE("%s: %hhu, %hhu", "CalcLevelRangeAuto", lo, hi);
}

std::optional<HwLevelRange> ReadHwLevelRange(std::span<const uint8_t> frame, uint32_t width, uint32_t height,
                                             uint32_t sample_bytes) {
  // Widening the first factor makes the whole product 64-bit.
  const uint64_t n = uint64_t(width) * height * sample_bytes;
  // The camera appends the trailer; a short buffer (a cut frame) carries none.
  if (frame.size() <= n + kTrailerLevelValid) return std::nullopt;
  if ((frame[n + kTrailerLevelValid] & 1) == 0) return std::nullopt;
  const uint8_t low = frame[n + kTrailerLevelLow];
  const uint8_t high = frame[n + kTrailerLevelHigh];
  if (low < high) return HwLevelRange{low, high};
  return HwLevelRange{0, 255};
}

bool ApplyHwLevelRange(std::span<const uint8_t> frame, uint32_t width, uint32_t height, uint32_t sample_bytes,
                       uint64_t model_flags, HwLevelRangeTarget& target) {
  const std::optional<HwLevelRange> range = ReadHwLevelRange(frame, width, height, sample_bytes);
  if (!range) return false;
  // The camera reports one pair of levels, which is repeated for all four channels.
  const uint8_t low[4] = {range->low, range->low, range->low, range->low};
  const uint8_t high[4] = {range->high, range->high, range->high, range->high};
  // The levels go in before the rebuild, so a table built from them uses the new values.
  target.SetPipelineLevels(low, high);
  if ((model_flags & kModelFlagHwLevelRange) == 0) target.RebuildLut();
  target.RaiseEvent(kEventLevelRange);
  target.StoreLevelRange(range->low, range->high);
  return true;
}

}  // namespace ostrel
