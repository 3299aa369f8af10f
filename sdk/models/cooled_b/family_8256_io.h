// The 8256 x 5616 sensor (chip id 0x492A) on the cooled boards with the I/O block: the
// monochrome TB09 on the first board and TB19 on the later board, eight readout modes
// from the full frame down to 1360 x 720. The sensor's own registers travel as bulk
// triples on target 0x0120 (single writes by request 0x26); the camera paces the
// frames in lines of 0x0700 clocks at 50 MHz, keeps a frame ring and runs the I/O
// block's trigger engine at 50 ticks a microsecond. The readouts, exposure, gain, line
// lengths, ring, window and start-up tables are those of the uncooled camera of this
// sensor (group2/cm2805_driver.h); the rows below carry what these two boards change.
//
// Not a row of Cm2805Driver (the same sensor's bodies, common/cm2805_driver.h): another
// base, CooledBModel with the group-B row's cooling and board controls and the I/O
// mix-in, where CM2805 runs on SonyUsbDriver. Nor of CTb8256: that board has no trigger
// engine and picks one of two firmware generations by its version word.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes speed, window
// or depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/common/cm2805_driver.h"
#include "models/common/cooled_b_model.h"
#include "models/common/group_b_board_controls.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_b {

struct Sensor8256IoRow {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
  group2::EightModeRow sensor{};  // readouts, line lengths and window rules of the row
  bool first_board = false;       // TB09: the first board's forms; else the later board's (TB19)
  int32_t min_width = 96;         // the region's narrowest window
};

extern const Sensor8256IoRow kTB09;
extern const Sensor8256IoRow kTB19;

inline constexpr double kIoClock8256 = 50.0;  // I/O ticks per microsecond

// ---- Arithmetic -------------------------------------------------------------------------

// The readout of `mode`; modes above 7 read as a camera-cropped mode without a frame
// constant.
group2::EightModeReadout Readout8256(const Sensor8256IoRow& row, uint8_t mode);

// The first board's low-noise rows of a frame length: X = VMAX - K on the four register
// pairs and X - 5 on 0x35B8 / 0x35B9 (0 below 5); all ten 0 when low noise is off. A
// window smaller than the mode leaves VMAX below K: X is then written as 0.
HwList LowNoiseList8256(uint32_t vmax, uint32_t k, bool low_noise);

// The later board's exposure table (19 triples): shutter under the group hold, frame
// length, the exposure's 48-bit ticks, shutter, readout, lines and rows.
HwList ExposureList8256Later(const group2::EightModeExposure& e, const group2::EightModeReadout& mode,
                             uint32_t line_length, uint32_t window_height);

// The region rule of the row in `mode` within a frame of `width` x `height`.
RoiRect AlignRoi8256(const Sensor8256IoRow& row, const RoiRect& rect, uint8_t mode, int32_t width, int32_t height);

// The still switch keeps the brightness: t x f(old) / f(new), f = 1.125 in the full
// modes, 4.56 with the conversion gain on and 1 without in the others.
uint32_t StillExposure8256(const Sensor8256IoRow& row, uint32_t time_us, uint8_t from_mode, uint8_t to_mode, bool cg);

// ---- Driver ----------------------------------------------------------------------------

class CTb8256Io : public CooledBModel<CTb8256Io>, public CIoUsb {
 public:
  CTb8256Io(const Sensor8256IoRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb8256Io() override;

  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  HRESULT WriteModeTable8256();
  HRESULT SetWindow8256(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdr8256(uint32_t w, uint32_t h);

  // What tests read back.
  const Sensor8256IoRow& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  uint8_t Mode() const { return uint8_t(m_resolution); }
  HRESULT WriteSensor8256(uint16_t reg, uint8_t data);
  HRESULT SendSensor(const HwList& list);
  HRESULT Pulse();
  // The trigger engine for the stored trigger mode (Pause and the closing flush around it
  // are the caller's).
  void ApplyTriggerState();

  const Sensor8256IoRow& m_row;
  std::atomic<uint32_t> m_line_length;
  std::atomic<uint32_t> m_window_w;
  std::atomic<uint32_t> m_window_h{5616};
};

}  // namespace ostrel::models::cooled_b
