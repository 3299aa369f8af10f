// The cooled mono/colour pair with the 1600 x 1100 readout of the sensor family that
// starts from a 3200 x 2200 window (chip id 0x432A): CCooledC02 (monochrome) and
// CCooledC03 (colour, the camera's image processor set up at start), one class over two
// rows. The sensor is reached through the write ports 0x1002-0x1019 (value: sensor
// register << 8 | data; 0x1002 = 0x3401 / 0x3400 brackets grouped updates); frame length
// x line length x precise = 500,000,000 (50 MHz x 10); the trigger block measures
// exposure and readout in clock ticks.
//
// Not a row of CCooledC06 (the same write ports and group frame): the camera holds the
// frame and line lengths at 50 MHz (x precise = 500,000,000) and grouped updates are
// bracketed by 0x1002 = 0x3401 / 0x3400, where C06's sensor times itself at 74.25 MHz.
//
// Threads: as GroupCModel.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cam.h"
#include "models/common/group_c_model.h"
#include "models/common/io_family_timing.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_c {

struct Sensor1600Row {
  FrameRow frame{};
  bool colour = false;
};

extern const Sensor1600Row kC02;
extern const Sensor1600Row kC03;

inline constexpr double kClock1600 = 50.0;
inline constexpr uint32_t kPreciseTicks1600 = 500000000;
inline constexpr uint32_t kWidth1600 = 1600;
inline constexpr uint32_t kHeight1600 = 1100;

// ---- Arithmetic -----------------------------------------------------------------------

// The 165-row start-up table: 164 port writes and a closing 5 ms wait.
std::span<const HwTriple> SensorTable1600();

struct Exposure1600 {
  uint64_t ticks = 0;
  uint32_t lines = 0;
  uint32_t rate_frame = 0;
  uint32_t frame = 0;
  uint32_t shutter = 0;
};
// u = t - 5 (0 for 5 us or less); ticks = u x 50; lines = (u x 50 + L / 2) / L (0 past 32
// bits or for L 0, at least 1); frame = 500,000,000 / (P x L), at least the minimum (the
// minimum when P or L is 0); a line count reaching frame - 16 stretches the frame to
// lines + 16 (0xFFFFFFFF from 0xFFFFFFEF lines) with shutter 16.
Exposure1600 ExposureOf1600(uint32_t time_us, uint32_t line_length, uint32_t precise, uint32_t min_frame);
// The 18 rows: the shutter through port 0x1004 in a bracket, the frame length, the
// shutter delay, the exposure ticks (48 bits), the readout L x (H + 76), lines + 1, H + 76.
HwList ExposureList1600(const Exposure1600& e, uint32_t line_length, uint32_t window_height);
// The sequencer step's 9 rows (ticks in 32 bits, saturated).
HwList StepExposureList1600(uint32_t step, const Exposure1600& e, uint32_t line_length);

HwList GainList1600(uint32_t gain_percent);
// A sequencer step's gain: 0xEC52 = step, 0xEC42 = 0, 0xEC43 = the code + 1.
HwList SequencerGainList1600(uint32_t step, uint32_t gain_percent);

// 436 on USB 3; on USB 2 3320, 6640 in high depth.
uint32_t BaseLine1600(bool usb3, bool deep);

// The ring (as the 800 x 600 camera's) and the whole-frame transfer in 8- or 16-byte units.
Ring Ring1600Of(uint32_t w, uint32_t h, bool deep, bool realtime);

// The sensor window through port 0x1003 (x, y, w + 16, h + 8) and the camera's window.
HwList WindowList1600(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// At least 256 x 32.
RoiRect AlignRoi1600(const RoiRect& rect);

// ---- Driver ----------------------------------------------------------------------------

class CCooledC02 : public GroupCModel<CCooledC02> {
 public:
  static constexpr uint32_t kCaps = 0x30000003;

  CCooledC02(const Sensor1600Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCooledC02() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetTECTarget(int16_t target) override;
  HRESULT SetConversionGain(int32_t gain) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();

  // ---- Model routines --------------------------------------------------------------------
  HRESULT ResolutionRoutine();
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);
  // On: stream stopped, the flush, the engine; off: the flush, free run, the engine off.
  HRESULT ApplyTriggerEnable(bool on);

  bool colour() const { return m_row.colour; }

 private:
  const Sensor1600Row& m_row;
};

}  // namespace ostrel::models::cooled_c
