// The 6224 x 4168 sensor (chip id 0x1291) on the later cooled board with the I/O block:
// the monochrome TB17 and the colour TB18. The sensor sits behind the camera's window
// registers (0x1000 + page, value address << 8 | data); every group of writes goes out
// as one bulk request of camera triples. The camera paces the frames (frame length
// 0x0500 / 0x0600 in lines of 0x0700 clocks at 72 MHz), keeps a frame ring in its memory
// and runs the I/O block's trigger engine at 50 ticks per microsecond. The resolution
// index is the sensor's readout mode (6224 x 4168, 2 x 2 binned 3104 x 2084, 3 x 3
// binned 2064 x 1386). Exposures of 5 s and more in a trigger mode put the sensor in its
// long-exposure state, where each trigger counts 2n - 1 frames for n.
//
// Not a row of CTb6224 (cooled_b/family_6224.h), which runs this sensor programming without
// the I/O block: here frames pass the camera's ring under the I/O engine's trigger in bulk
// triples, where that board writes singly, crops every mode's lines and counts 0x0A00.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes speed, window
// or depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/common/cooled_b_model.h"
#include "models/common/group_b_board_controls.h"
#include "models/common/long_burst.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_b {

struct Sensor6224IoRow {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
  bool colour = false;           // image processor at start; no black-level override
  uint16_t output_top = 45;      // 0x0B00 in mode 0 (one less in low-noise readout)
  uint16_t output_top_binned = 23;  // 0x0B00 in modes 1 and 2
  bool trigger_entry_mode2 = false;  // trigger mode 2 arms the engine as mode 1 does
};

extern const Sensor6224IoRow kTB17;
extern const Sensor6224IoRow kTB18;

inline constexpr double kIoClock6224 = 50.0;           // I/O ticks per microsecond
inline constexpr uint32_t kLongExposure6224 = 5000000;  // us: the long-exposure state from here
inline constexpr uint16_t kTimedFpga6224 = 0x0406;      // FPGA version timing single frames itself

struct Size6224 {
  uint32_t width, height;
};
// The full frame of readout mode `mode` (modes above 2 read as mode 2's).
Size6224 FullFrame6224(uint8_t mode);

// ---- Arithmetic (the whole family) --------------------------------------------------

// The six start-up tables: 125 sensor rows each (the mode-2 table leads with camera
// 0x2000 = 2), chosen by mode, low noise and depth.
std::span<const HwTriple> StartupTable6224(uint8_t mode, bool low_noise, bool deep);
// The sensor registers every table writes, in the tables' order.
std::span<const uint16_t> StartupRegisters6224();

// The line period in 72 MHz clocks of speed `level` (above 2 as 2) on the link.
uint32_t LinePeriod6224(uint16_t level, uint8_t mode, bool deep, bool low_noise, bool usb3);

struct Exposure6224Inputs {
  uint32_t line_period = 0;  // P; 0 counts no lines
  uint32_t window_height = 0;
  uint8_t mode = 0;
  bool low_noise = false;
  uint16_t version = 0;     // FPGA version word
  bool trigger = false;     // a trigger mode
  uint16_t burst = 0;       // frames per trigger
  uint32_t precise = 0;     // frame rate in tenths a second; 0: the minimum frame
};
struct Exposure6224 {
  uint64_t ticks = 0;    // I/O ticks of the exposure, saturated at 48 bits
  uint32_t lines = 0;
  uint32_t frame = 0;    // V
  uint32_t margin = 0;   // m, the lines the shutter leaves
  uint32_t shutter = 0;  // SHS
  uint32_t exposed_lines = 0;  // V less the shutter's lines (SHS, or its pairs)
  uint32_t short_frame = 0;  // D, the frame less 30 ms of lines (kept modulo 2^32)
  HwList shutter_list;   // sensor 0x0018 / 0x0019, with 0x1F0A / 0x1F0B on the timed FPGAs
  HwList main;           // the 15 triples
};
Exposure6224 ExposureOf6224(uint32_t time_us, const Exposure6224Inputs& in);

// ExposureOf6224's frame length: 720,000,000 / (P x precise), at least the window height
// + 56 (that minimum itself for precise 0 or P 0), raised to even in mode 2.
uint32_t FrameLength6224(uint32_t line_period, uint32_t precise, uint32_t window_height, uint8_t mode);

// The enter and leave tables of the long-exposure state.
HwList LongExposureEnter6224();
HwList LongExposureLeave6224();

// Gain code 4095 - 409500 / g (g floored at 100 %) with its range rows: 6 sensor rows.
HwList GainList6224(uint32_t gain_percent, bool conversion_gain);
// Sensor 0x002F alone: the range bit of the gain and the conversion gain.
uint8_t RangeByte6224(uint32_t gain_percent, bool conversion_gain);
HwList BlackLevelList6224(uint16_t level, bool deep);

// The region rule: 16-column, 4-row grid, at least 96 x 32; all zero the full frame.
RoiRect AlignRoi6224(const RoiRect& rect, uint8_t mode);
// The window table of `mode` (14 triples in mode 0, 10 in the binned modes).
HwList WindowList6224(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode, bool low_noise,
                      const Sensor6224IoRow& row);

// ---- Driver ----------------------------------------------------------------------------

class CTb6224Io : public CooledBModel<CTb6224Io>, public CIoUsb {
 public:
  CTb6224Io(const Sensor6224IoRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb6224Io() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT DdrFlush() override;

  // ---- The I/O block ---------------------------------------------------------------------
  // 0 is refused; any other count is kept, then written (2n - 1 while exposing long).
  HRESULT SetBurstCount(uint16_t count) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();
  // The frames stopped and the sensor in standby.
  void ShutdownCamera();

  HRESULT SetWindow6224(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // What tests read back.
  const Sensor6224IoRow& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  bool long_exposure() const { return m_long_exposure.load(std::memory_order_relaxed); }

 private:
  uint8_t Mode() const { return uint8_t(m_resolution); }
  HRESULT Pulse();
  // One sensor register through its window register.
  HRESULT WriteSensor6224(uint16_t reg, uint8_t data);
  // The remembered burst count again after a switch of the long-exposure state.
  HRESULT RewriteBurst();

  const Sensor6224IoRow& m_row;
  std::atomic<uint32_t> m_line_length{1200};
  std::atomic<uint32_t> m_window_w{6224};
  std::atomic<uint32_t> m_window_h{4168};
  std::atomic<bool> m_long_exposure{false};
};

}  // namespace ostrel::models::cooled_b
