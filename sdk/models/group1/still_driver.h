// Rows A5 and A6 of family A: sensors that run their own line and frame timing
// (exposure, frame length and line length are sensor registers), no frame ring, no
// trigger, and a still readout switched through SwitchStill. One class, StillDriver,
// serves both over a StillRow: the sensor's register map, its formulas as free functions
// (line length, exposure stretch, gain law, readout mode, window) and how its lists reach
// the camera. On top of SonyCmosDriver it keeps the open with the version word, the
// trailer and the region grid, and takes the USB base's capability word, trigger, flush
// and real-time forms.
//
// What the rows' paths do differently stays a function or a list of the row: the
// sensor's power-up (A5 two pair lists, A6 standby, clocks and bulk lists), the pairs
// around the mode at start, and A6's camera-side image processor.
//
// Threads: not locked; the camera object serialises the calls (see PlBase and CUsb).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "models/common/sony_cmos_driver.h"

namespace ostrel {

class StillDriver;

// How a row's register lists reach the camera.
enum class StillLink : uint8_t {
  // A5: a request per write (sensor I2C, FPGA register), waits on the host; a failed
  // write ends the writes to its target that follow it in a row, the next target's go.
  kEachRegister,
  kBulkList,  // A6: the list as one bulk triple request
};

// A sensor value over `bytes` 8-bit registers from `reg`, low byte first, the top byte
// masked.
struct StillField {
  uint16_t reg = 0;
  uint8_t bytes = 0;
  uint8_t top_mask = 0xFF;
};

// The sensor registers of a row beside its SonyCmosRow (which holds the gain's).
struct StillRegisterMap {
  uint16_t hold = 0;                            // 1 around a timing write, then 0
  std::span<const uint16_t> exposure_cleared{};  // zeroed in the hold before the shutter
  StillField shutter{};
  StillField frame_length{};
  StillField line_length{};
  bool gain_held = false;                    // the gain written inside the hold
  std::span<const uint16_t> gain_cleared{};  // zeroed after the gain
  uint16_t conversion_gain = 0;              // 0: none, the base's answer
  StillField black_level{};                  // reg 0: none, the base's answer
};

// The camera-side image processor a row sets up at the end of its start.
struct StillIsp {
  bool present = false;
  uint16_t bayer = 0;
  uint16_t demosaic = 0;
};

// The formulas of a row, over the current resolution index.
using StillLineLaw = uint32_t (*)(uint16_t level, bool usb3, uint8_t resolution, bool high_depth);
using StillExposureLaw = StretchedTiming (*)(uint32_t time, uint32_t line_length, uint8_t resolution, uint32_t height);
using StillGainLaw = uint16_t (*)(uint16_t gain, bool high_cg);
using StillModeLaw = HwList (*)(uint8_t resolution);
using StillWindowLaw = HwList (*)(uint8_t resolution, uint32_t width, uint32_t height, uint32_t x, uint32_t y);
using StillPowerUp = HRESULT (*)(StillDriver& driver);

struct StillRow {
  SonyCmosRow sensor;
  StillLink link = StillLink::kBulkList;
  StillRegisterMap map{};
  StillLineLaw line_length = nullptr;
  StillExposureLaw exposure = nullptr;
  StillGainLaw gain = nullptr;
  StillModeLaw mode = nullptr;
  StillWindowLaw window = nullptr;
  // The sensor's columns run mirrored at full resolution; in the binned readouts too.
  bool binned_mirrored = false;
  std::span<const uint16_t> stop{};   // sensor pairs that stop the readout
  std::span<const uint16_t> start{};  // and start it again after a mode change
  // Start: the power-up (its failure ends the start), the sample depth, `before_mode`,
  // the mode, `after_mode`, the image processor, the stream.
  StillPowerUp power_up = nullptr;
  std::span<const uint16_t> before_mode{};
  std::span<const uint16_t> after_mode{};
  StillIsp isp{};
  bool board_temperature = false;  // the board's sensor; else the base's answer
};

extern const StillRow kStillA5;
extern const StillRow kStillA6;

// A5's line length of a speed level. USB2 values double at high depth and saturate at
// the 16-bit register's 0xFFFF (32800 would give 65600).
uint32_t LineLengthA5(uint16_t level, bool usb3, uint8_t resolution, bool high_depth);
// A6's line length of a speed level at readout `resolution` (full, 2x, 3x binned).
uint32_t LineLengthA6(uint16_t level, bool usb3, uint8_t resolution, bool high_depth);
// A5's exposure stretch, binned in every readout but the first.
StretchedTiming StretchA5(uint32_t time, uint32_t line_length, uint8_t resolution, uint32_t height);
// A5: 0.3 dB steps, raised by 1.67 at the high conversion gain. A6: the negative-gain
// quotient.
uint16_t GainLawA5(uint16_t gain, bool high_cg);
uint16_t GainLawA6(uint16_t gain, bool high_cg);
// The readout mode: A5 FPGA 0x2000 (binned or not) and its sensor table; A6 FPGA 0x0400
// (the index) and its table.
HwList ModeListA5(uint8_t resolution);
HwList ModeListA6(uint8_t resolution);
// The window list for a w x h window at sensor column x, row y. A5: the sensor's window
// (sizes + 48) and FPGA 0xA200-0xA800 at full resolution, only the FPGA's cut binned. A6:
// 20 triples by readout.
HwList WindowListA5(uint8_t resolution, uint32_t width, uint32_t height, uint32_t x, uint32_t y);
HwList WindowListA6(uint8_t resolution, uint32_t width, uint32_t height, uint32_t x, uint32_t y);
// The sensors' power-up before the sample depth.
HRESULT PowerUpA5(StillDriver& driver);
HRESULT PowerUpA6(StillDriver& driver);

class StillDriver : public SonyCmosDriver {
 public:
  StillDriver(const StillRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);

  HRESULT OpenDevice() override;
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  // Stops the sensor, switches the readout to `resolution` and starts it again.
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  uint32_t GetCaps() override { return CUsb::GetCaps(); }
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override { Cam::SetTriggerMode(previous); }
  HRESULT SoftwareTrigger(uint16_t count) override { return Cam::SoftwareTrigger(count); }
  HRESULT DdrFlush() override { return CUsb::DdrFlush(); }
  HRESULT SetRealtime(uint8_t mode) override { return CUsb::SetRealtime(mode); }
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t mode) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;

  // Sends a list by the row's link; the first failure.
  HRESULT SendList(const HwList& list);
  // Sends sensor pairs (kSleepMarker waits), a request each; stops at a failure.
  HRESULT SensorPairs(std::span<const uint16_t> pairs);

  const StillRow& still_row() const { return m_still; }
  uint32_t line_length() const { return m_line_length; }

 private:
  // The readout mode of `resolution` with its full window.
  void WriteMode(uint8_t resolution);
  // Keeps the window size, sends the row's window list and re-runs the speed setter.
  void WriteStillWindow(uint32_t width, uint32_t height, uint32_t x, uint32_t y);

  const StillRow& m_still;
  uint16_t m_version = 0;
  uint32_t m_line_length;
};

}  // namespace ostrel
