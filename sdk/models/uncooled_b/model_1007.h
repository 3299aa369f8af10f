// CModel1007: the 1280 x 960 camera on the 0x230A board with Ua04's sensor
// (models/common/sensor_3054.h: its start table, shutter, gain, window and count-back),
// which the driver addresses directly by its 16-bit register addresses (request 0x26; the group hold is
// 0x3001). Resolution index 0 is the full frame; index 1 (640 x 480) either sums pixels
// (binned) or skips them, as the pipeline's bin/skip setting says, and the exposure
// clock, the line length and the sensor's mode word 0x3009 follow that choice. The FPGA
// holds the frame length (0x4000 / 0x5000), the line length (0x8000) and the window
// (0xA200-0xA800); 0x0A00 counts the frames to stream.
//
// Frames: while the frame-marker flag (the byte of request 0x10 at open, read before the
// chip id) is set, a frame whose leading and trailing words differ is dropped and the
// grab reads the next, as on the 0x230B window boards.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: the
// members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/sensor_3054.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/uncooled_a/uncooled_a_common.h"
#include "models/uncooled_b/frame_marker_model.h"

namespace ostrel::models::uncooled_b {

struct Row1007 {
  FrameRow frame{};
  SensorRow3054 sensor{};
};

extern const Row1007 kCModel1007;

inline constexpr uint32_t kInitialLine1007 = 1008;
inline constexpr uint32_t kWidth1007 = 1280, kHeight1007 = 960;
// Clocks a microsecond: the full frame at 8 bits, every deep path, the skipping mode at
// 8 bits and the binned mode.
inline constexpr double kClock1007 = 58.89378, kDeepClock1007 = 24.537596, kSkipClock1007 = 29.44196,
                        kBinClock1007 = 6.134399;

// ---- Arithmetic -----------------------------------------------------------------------

// The exposure's lines, t x K / L rounded (0 past 32 bits and for L 0, then 1), K by
// mode, path and skip flag, counted back as the sensor does from its frame base (higher
// indexes than the half mode from 1100).
uncooled_a::ShutterTiming Exposure1007(uint32_t time_us, uint32_t line_length, uint8_t mode, bool deep, bool skip,
                                       uint32_t mode0_height, const SensorRow3054& sensor = kSensor3054);
// The black level inside the hold: x 16 at 8 bits and as it is deep while the sensor's
// high-depth conversion (bit 0 of 0x3044) is on, x 4 and / 4 while it is off.
HwList BlackLevelList1007(int32_t level, bool deep, bool high_conversion);
// The sensor's mode word 0x3009 for a conversion gain: 0x10 / 0x00 where the mode has no
// conversion bit (the full frame at 8 bits, the skipping mode), 0x11 / 0x01 elsewhere.
uint16_t ConversionGainWord1007(int32_t gain, uint8_t mode, bool deep, bool skip);
// The line length of a speed; USB 2's full frame from the mode-0 width `width`.
uint32_t LineLength1007(uint16_t level, bool usb3, uint8_t mode, bool deep, bool skip, uint32_t width);
// The FPGA's words: width, height, then 8 and 22 in mode 0, x + 8 and y + 12 in the others.
HwList CameraWindow1007(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode);
// Rows on 2, columns on 4; in mode 0 all zero the whole frame and at least 320 x 120,
// grown toward the side with room; in mode 1 only the rounding.
RoiRect AlignRoi1007(const RoiRect& rect, uint8_t mode);

// ---- Driver ----------------------------------------------------------------------------

class CModel1007 : public FrameMarkerModel<CModel1007>, public StepHooks {
 public:
  CModel1007(const Row1007& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1007() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBinSkipMode(int32_t mode) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetFanSpeed(int32_t speed) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // The window of the current mode (nothing looked at), kept, then the speed with force,
  // which answers.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The mode's readout rows, then its whole window; nothing looked at.
  void WriteResolutionTable();

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row1007& row() const { return m_row; }
  uint8_t mode() const { return uint8_t(m_resolution_link); }
  bool skip() const { return m_skip.load(std::memory_order_relaxed) != 0; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t mode0_width() const { return m_mode0_w.load(std::memory_order_relaxed); }
  uint32_t mode0_height() const { return m_mode0_h.load(std::memory_order_relaxed); }
  uint32_t mode1_width() const { return m_mode1_w.load(std::memory_order_relaxed); }
  uint32_t mode1_height() const { return m_mode1_h.load(std::memory_order_relaxed); }

 private:
  const Row1007& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine1007};
  std::atomic<uint32_t> m_mode0_w{kWidth1007};
  std::atomic<uint32_t> m_mode0_h{kHeight1007};
  std::atomic<uint32_t> m_mode1_w{kWidth1007 / 2};
  std::atomic<uint32_t> m_mode1_h{kHeight1007 / 2};
};

}  // namespace ostrel::models::uncooled_b
