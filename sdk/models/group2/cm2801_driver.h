// The driver of the 4128 x 2808 sensor model with four readout modes (label CM2801):
// sensor registers reached as 8-bit triples through target 0x0120, FPGA timing in
// ticks of a 48 MHz I/O clock, a frame-memory ring, a frame counter per trigger and a
// sequencer. Its frame values (open, trailer, stop and still forms, capability
// constant) are the group's frame row of the same label.
//
// The arithmetic lives in free functions over a snapshot of the driver's values that
// answer register lists, so tables of cases check it without a device. Some of them
// serve later models as well (black level on 0x3042, the 0xB600 real-time word, the
// frame-memory ring and its packing).
//
// Not a row of CTb4128Io (the same 4128 x 2808 sensor behind target 0x0120 on a 48 MHz
// I/O clock, common/family_4128_io.h): another base, SonyUsbDriver with the CM28 frame
// row, where TB16 runs on CooledBModel with the group-B cooling. Each keeps its own
// exposure law of the same shape; a row would take one set of the sensor's bodies.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/sensor/cio_usb.h"
#include "base/sensor_bases/csony.h"
#include "models/frame/frame_math.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"
#include "models/frame/roi_align.h"
#include "models/common/sony_usb_driver.h"

namespace ostrel::models::group2 {

// ---- Shared bodies -----------------------------------------------------------------------

// Sensor black level at 0x3042: level >> 4 in a deep readout, else level x 4; low 8 bits.
HwList BlackLevel3042List(int32_t level, bool deep, uint16_t sensor_target = kTargetSensor20);

// The frame-memory count word 0xB600: 0 in real-time mode, else the ring length.
constexpr uint16_t RealtimeRingWord(uint8_t realtime, uint16_t ring_length) {
  return realtime != 0 ? 0 : ring_length;
}

// The frame-memory ring of frames of `image_bytes` and its transfer packing from the
// 16-byte unit count `units` (w x h / 16, or / 8 in a deep readout).
struct RingRegisters {
  RingLayout layout;
  HwList bulk;                       // 0xB600 .. 0xBE00 in one bulk
  std::vector<uint16_t> packing;     // (register, value) pairs 0x5A00, 0x5C00 (, 0x5E00)
};
RingRegisters RingRegistersOf(uint64_t image_bytes, uint64_t units, uint8_t realtime, bool packing_high_word);

// ---- CM2801 arithmetic -------------------------------------------------------------------

inline constexpr double kCm2801IoClock = 48.0;

// What the exposure reads of the driver, in one snapshot.
struct Cm2801Timing {
  uint32_t line_time = 0;
  uint32_t window_height = 0;
  uint8_t resolution = 0;
  bool global_reset = false;
};

struct Cm2801Exposure {
  uint64_t ticks = 0;
  uint32_t lines = 0;
  uint32_t frame_length = 0;
  uint32_t shutter = 0;
  uint32_t window_term = 0;
  friend bool operator==(const Cm2801Exposure&, const Cm2801Exposure&) = default;
};

Cm2801Exposure Cm2801ExposureOf(const Cm2801Timing& timing, uint32_t time_us);
HwList Cm2801ExposureList(const Cm2801Timing& timing, const Cm2801Exposure& e);
// The sequencer entry's (register, value) pairs for exposure `e`.
std::vector<uint16_t> Cm2801SequencerTimePairs(uint32_t entry, const Cm2801Timing& timing, const Cm2801Exposure& e);

HwList Cm2801GainList(uint16_t code);

// Line time in sensor clock ticks by speed, record and readout.
uint32_t Cm2801LineTime(uint16_t speed, bool usb3, uint8_t resolution, bool deep);
HwList Cm2801SpeedList(uint32_t line_time, uint8_t resolution, bool deep);

RoiRect Cm2801AlignRoi(const RoiRect& rect, int32_t width, int32_t height);
// The window bulk of `resolution` for a window w x h at x (mirrored), y.
HwList Cm2801WindowList(uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The readout-mode bulk: FPGA 0x0400 and the sensor's mode rows.
HwList Cm2801ModeList(uint8_t resolution, bool deep);
RingRegisters Cm2801Ring(uint32_t w, uint32_t h, bool deep, uint8_t realtime);

// The full sensor height of each resolution index.
inline constexpr std::array<uint32_t, 4> kCm2801Heights = {2808, 2160, 1080, 720};

// ---- The driver ------------------------------------------------------------------------

// The class's frame values: its row of the group's frame table.
const FrameRow& Cm2801FrameRow();

class CM2801 : public SonyUsbDriver<CM2801>, public PlUsb<CM2801> {
 public:
  CM2801(const FrameRow& frame, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CM2801() override;

  // ---- Handle operations ----------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // ---- Cam slots --------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT IspSetGamma(const uint16_t* curve, uint8_t bit_depth) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetGlobalReset(int32_t on) override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- CIoUsb -------------------------------------------------------------------------
  HRESULT SetBurstCount(uint16_t count) override;

  // What tests read back.
  const FrameRow& frame() const { return m_frame; }
  uint32_t line_time() const { return m_line_time; }
  uint32_t window_width() const { return m_window_width; }
  uint32_t window_height() const { return m_window_height; }
  uint16_t ring_length() const { return m_ring_length; }

 private:
  class Steps;  // the driver's hooks of the frame's step lists
  bool Deep() const { return PlbIsHighDepth(); }
  Cm2801Timing Snapshot() const;
  HRESULT InitSensor();
  HRESULT WriteModeTable();
  void SetSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);
  HRESULT StreamStart();
  HRESULT PulseWhenSoftware();
  HRESULT WriteBurst(uint32_t count);

  uint8_t m_switch_index = 0;  // the still switch's index, for its form's store step
  uint8_t m_realtime = 0;
  uint32_t m_line_time = 430;
  uint32_t m_window_width = 4128;
  uint32_t m_window_height = 2808;
  uint16_t m_ring_length = 0;
};

}  // namespace ostrel::models::group2
