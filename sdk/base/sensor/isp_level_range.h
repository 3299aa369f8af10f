// The camera's hardware level range: the request that sets it (17 register/value
// pairs in one bulk request), its switch, the automatic levels from histograms and
// the levels the camera measured, read from a frame's trailer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "base/sensor/cam.h"
#include "base/sensor/register_port.h"

namespace ostrel {

using LevelRangeRegisters = std::array<uint16_t, 17>;
inline constexpr uint64_t kModelFlagMono = 0x10;  // bit 4: one channel; also the USB register set
inline constexpr uint16_t kLevelRangeEnableRegister = 0x4000;
inline constexpr LevelRangeRegisters kUsbLevelRangeRegisters = {
    0x4E00, 0x4A00, 0x4A00, 0x4A00, 0x4A00, 0x4C00, 0x4C00, 0x4C00, 0x4C00,
    0x3C00, 0x3E00, 0x3800, 0x3A00, 0x4400, 0x4200, 0x4800, 0x4600};

// CUsb's GetLevelRangeRegisters: the USB register set on models with flag bit 4;
// other models supply their own, so `regs` is left as it is.
void UsbLevelRangeRegisters(uint64_t model_flags, LevelRangeRegisters& regs);

// The 17 values in pair order: mode; levels of channels 0..3 interleaved low, high
// (mono models: four times channel 3's low, then four times its high; 0 without
// levels); left, top, width, height; the two pixel counts, high half first.
std::array<uint16_t, 17> LevelRangeValues(uint16_t mode, const RoiRect& region, const uint8_t* low,
                                          const uint8_t* high, int32_t count_a, int32_t count_b,
                                          bool mono);

// The region bWriteLevelRange sends: the given one, else the camera's current one, an
// all-zero one meaning the full resolution; left raised and right lowered to the
// alignment when it is 2 or more.
RoiRect LevelRangeRegion(const RoiRect* given, const RoiRect& current, uint32_t full_width,
                         uint32_t full_height, uint16_t align);

// bEnableLevelRange of the USB base: one bulk pair (0x4000, on).
HRESULT UsbEnableLevelRange(RegisterPort& port, uint8_t on);
// bWriteLevelRange of the USB base, with the camera's region, alignment and counts.
HRESULT UsbWriteLevelRange(Cam& cam, RegisterPort& port, const LevelRangeRegisters& regs, uint16_t mode,
                           const RoiRect* rect, const uint8_t* low, const uint8_t* high);

// Levels from four normalised 256-bin histograms: each channel's low level where the
// sum from the bottom comes closest to 0.006, its high level likewise from the top;
// then all lows become their minimum and all highs their maximum. A histogram that
// never stops leaves its channel's levels as they were.
void CalcLevelRangeAuto(const std::array<const float*, 4>& histograms, uint8_t* low, uint8_t* high);

struct HwLevelRange {
  uint8_t low;
  uint8_t high;
};
// Trailer offsets behind the n image bytes: valid flag (bit 0), low and high level.
inline constexpr size_t kTrailerLevelValid = 2129;
inline constexpr size_t kTrailerLevelLow = 2112;
inline constexpr size_t kTrailerLevelHigh = 2120;

// The levels the camera measured, from a frame of width x height samples of
// `sample_bytes` each followed by its trailer; none when the flag is clear or the
// buffer ends before the trailer does. Low not below high reads as 0..255.
std::optional<HwLevelRange> ReadHwLevelRange(std::span<const uint8_t> frame, uint32_t width, uint32_t height,
                                             uint32_t sample_bytes);

// Where ApplyHwLevelRange puts what it read: the pipeline's levels (and table
// rebuild unless the model has flag bit 41), the event 0x0C, the pipeline base's
// current level range.
class HwLevelRangeTarget {
 public:
  virtual void SetPipelineLevels(const uint8_t* low, const uint8_t* high) = 0;
  virtual void RebuildLut() = 0;
  virtual void RaiseEvent(uint32_t code) = 0;
  virtual void StoreLevelRange(uint8_t low, uint8_t high) = 0;

 protected:
  ~HwLevelRangeTarget() = default;
};

inline constexpr uint32_t kEventLevelRange = 0x0C;

// Applies the trailer's levels to `target`; false when the frame carried none.
bool ApplyHwLevelRange(std::span<const uint8_t> frame, uint32_t width, uint32_t height, uint32_t sample_bytes,
                       uint64_t model_flags, HwLevelRangeTarget& target);

}  // namespace ostrel
