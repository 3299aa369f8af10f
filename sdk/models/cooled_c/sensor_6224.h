// The cooled 6224 x 4168 mono/colour pair of group C (chip id 0x1291): CCooledC15
// (monochrome) and CCooledC16 (colour). Three readouts (full, 2 x 2 and 3 x 3 binned),
// the full one normal or low-noise; the sensor's 8-bit registers behind the camera's
// window registers 0x1000 + bank; line length in cycles of the 72 MHz line clock, the
// trigger block at 50 MHz; exposures of 5 s or more in a trigger mode run the sensor's
// long-exposure drive, where a count n is sent as 2n - 1.
//
// The sensor is the one of the cooled group-B board with the I/O block
// (common/family_6224_io.h): its tables, exposure, long-exposure switch, gain, region and
// window serve here. What this board adds is here: the line length by bandwidth, the
// frame rate's bounds, the sequencer steps and the black level.
//
// Not a row of CTb6224Io (the same sensor, whose bodies it calls): the line length by
// bandwidth, the frame rate's bounds, the sequencer steps and the black level are its
// own, on the group-C frame instead of CooledBModel.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cam.h"
#include "models/common/family_6224_io.h"
#include "models/common/group_c_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_c {

inline constexpr uint32_t kPreciseTicks6224 = 720000000;  // 72 MHz x 10

// The readout-mode table of `mode`: four full-readout tables of 125 rows by depth and low
// noise, the 2 x 2 table (125) and the 3 x 3 table (126, led by 0x2000 = 2), as rows of
// the sensor's window registers.
std::span<const HwTriple> ModeTable6224(uint8_t mode, bool low_noise, bool deep);

// The line length at 100 % bandwidth: by link, mode, depth and low noise; the 8-bit full
// readout on USB 3 by the window's width (width / 6224 x 1200, at least 450).
uint32_t BaseLine6224(bool usb3, uint8_t mode, bool deep, bool low_noise, uint32_t width);

// The sequencer's range word of a gain: 0x410 from code 3580, 0x200 from 2043, else 0;
// + 1 with `conversion_bit` and a high conversion gain.
uint16_t RangeWord6224(uint32_t gain_percent, bool high_conversion_gain, bool conversion_bit);

// Black level b = level at high depth, level x 256 (16 bits) at 8 bits, into both copies
// 0:42 / 0:43 and 0:44 / 0:45.
HwList BlackLevelList6224C(uint16_t level, bool deep);

// How a class writes its sequencer step: the monochrome camera's frame length from the
// precise value and its shutter time in 50 / 72 of the line, the colour camera's frame at
// the minimum and a plain line x shutter-value product.
enum class Step6224 : uint8_t { kMonochrome, kColour };
// The nine rows of step `step`: 0xEC52, ticks 0xEC44-0xEC46, shutter value 0xEC48, frame
// 0xEC49 / 0xEC4A, shutter time 0xEC40 / 0xEC41 (32 bits, saturated).
HwList SequencerRows6224(uint32_t step, uint32_t time_us, const cooled_b::Exposure6224Inputs& in, Step6224 form);

// ---- Driver ----------------------------------------------------------------------------

struct Sensor6224Row {
  FrameRow frame{};
  bool colour = false;  // image processor and fixed black level at start; no black-level slot
  // The output window's top starts (0x0B00): full readout (one less twice with low
  // noise) and binned.
  cooled_b::Sensor6224IoRow window{};
};
extern const Sensor6224Row kC15;
extern const Sensor6224Row kC16;

class CCooledC15 : public GroupCModel<CCooledC15> {
 public:
  static constexpr uint32_t kCaps = 0x30000007;

  CCooledC15(const Sensor6224Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCooledC15() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  HRESULT DdrFlush() override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  // 0 is refused before anything is written; any other count is kept, then written
  // (2n - 1 while the long-exposure drive runs).
  HRESULT SetBurstCount(uint16_t count) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();

  // ---- Model routines --------------------------------------------------------------------
  HRESULT ResolutionRoutine();
  // The readout mode, its table and full window; nothing is reported.
  void WriteModeTable33();
  // The sensor and output window; nothing is reported.
  void WriteModeWindow33(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The line length at `percent`, the frame memory, and with `apply` the frame rate again
  // (the highest with `max_rate`, the pipeline's value kept). Every write is made; the
  // first failure is answered.
  HRESULT FrameTiming(uint8_t percent, bool apply, bool max_rate);
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);

  bool colour() const { return m_row.colour; }
  bool long_exposure() const { return m_long_exposure.load(std::memory_order_relaxed); }
  uint32_t shutter_value() const { return m_shutter_value.load(std::memory_order_relaxed); }

 private:
  uint8_t Mode() const { return uint8_t(m_resolution); }
  cooled_b::Exposure6224Inputs Inputs() const;
  HRESULT Pulse();

  const Sensor6224Row& m_row;
  std::atomic<bool> m_long_exposure{false};
  std::atomic<uint32_t> m_shutter_value{1};
};

}  // namespace ostrel::models::cooled_c
