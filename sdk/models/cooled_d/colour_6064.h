// The cooled colour camera CCooledD11 (6064 x 4040, chip id 0x1291 at 0xFFFF), the first
// camera on the second FPGA register map of the large-sensor design. Three readouts
// (full, 2 x 2, 3 x 3) written pair by pair from their 153-pair lists; the line period by
// readout speed, link, readout and depth; low noise halves the line clock of the exposure
// arithmetic (36 ticks a microsecond in place of 72) and re-initialises the sensor; the
// horizontal start of a region counts from the right edge of the image; frames longer
// than 5 s run the sensor's long-exposure sequence.
//
// The arithmetic is free functions answering register lists; the class is the second
// map's shared operations over the row (stop form 7, still form 15).
//
// Not a row of CCooledD12 (the same second map and SecondMapModel): its readouts go pair
// by pair from their lists, low noise halves the exposure clock and re-initialises the
// sensor, and a region's horizontal start counts from the right edge, where D12 sends a
// readout table as one bulk pair request and its full readout crops in the sensor.
//
// Threads: as GroupCModel.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cam.h"
#include "models/cooled_d/large_sensor.h"
#include "models/cooled_d/second_map.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_d {

inline constexpr size_t kReadoutPairs6064 = 153;

struct Colour6064Row {
  FrameRow frame{};
  std::array<uint32_t, 3> width{}, height{};
  // The readout lists of the full, 2 x 2 and 3 x 3 readouts.
  std::array<std::span<const HwTriple>, 3> modes{};
  const LargeLineTable* lines = nullptr;
};

extern const Colour6064Row kD11;

// ---- Arithmetic -----------------------------------------------------------------------

// The readout index as the tables know it: 1 and 2 are the binned readouts, any other
// index the full one.
constexpr uint8_t Readout6064(uint8_t index) {
  return index == 1 || index == 2 ? index : 0;
}

// The sensor rows of a w x h window at (x, y) in readout `index` (first row, row pairs)
// and the output window 0xA200-0xA800: 8 pairs.
HwList WindowList6064(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// What the exposure reads: the line period, the window height, the readout and low noise.
struct Timing6064 {
  uint32_t line_length = 0;
  uint32_t window_height = 0;
  uint8_t index = 0;
  bool low_noise = false;
};
// The exposure of t us: ticks t x 72; lines t x c / L rounded (c = 36 with low noise,
// else 72; 0 with a line period of 0 or above 32 bits), at least 1; F = height + 56
// stretched past the exposure (shutter 2 in the full and 3 x 3 readouts, else 3); the
// frame less 0.3 s counted in the line clock. A sequencer step counts no minimum line and
// writes shutter 3 where the frame is stretched.
SecondMapExposure Exposure6064(uint32_t time_us, const Timing6064& t, bool sequencer = false);

// ---- Driver ------------------------------------------------------------------------------

class CCooledD11 : public SecondMapModel<CCooledD11> {
 public:
  static constexpr uint32_t kCaps = 0x3000002B;

  CCooledD11(const Colour6064Row& row, const ModelRecord* model, Implcfg* config,
             const std::string& path);
  ~CCooledD11() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  // The frame memory for the window, then the line period and 0xEC28 (2000 deep, 400 at
  // 8 bits); the first failure.
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  // The full readout's list again, the depth, the speed again.
  void SetHighBitDepth(bool deep) override;
  // Re-initialises the sensor with the new low-noise flag and gives back the conversion
  // gain and the gain; every step runs, the first failure is answered.
  HRESULT SetLowNoiseInternal(int32_t on) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT IspSetGamma(const uint16_t* curve, uint8_t bit_depth) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  // 0xDF00 = low noise, the sensor's seventeen set-up writes, the image processor, the
  // depth, the readout, the gate open in video mode, 0xBE00 = 14; the first failure of
  // the checked steps.
  HRESULT InitSensor();

  // ---- Model routines --------------------------------------------------------------------
  HRESULT ResolutionRoutine();
  // 0x2000 and the readout's list (a refused pair ends it unreported), then the whole
  // window; the window's result.
  HRESULT WriteModeTable();
  // The sensor rows and the output window (not checked), then the speed again; the
  // speed's result.
  HRESULT SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // On: the gate stopped, the flush, the engine; off: the sensor running, the long
  // exposure state cleared, the flush, the gate open, the engine off. Each step only
  // after the one before it.
  HRESULT ApplyTriggerEnable(bool on);

  const Colour6064Row& row() const { return m_row; }

 private:
  uint8_t Index() const { return Readout6064(uint8_t(m_resolution)); }
  Timing6064 Timing() const;

  const Colour6064Row& m_row;
};

}  // namespace ostrel::models::cooled_d
