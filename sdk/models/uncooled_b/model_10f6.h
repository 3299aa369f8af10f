// CModel10F6 and CModel100B: the 3040 x 2048 cameras on the sensor with chip id 0x230B
// that the driver addresses directly by the sensor's 16-bit register addresses (request
// 0x26, one register a request; the group hold is 0x3007). Resolution index 0 is the
// full frame, index 1 the 2 x 2 binned frame of 1520 x 1024. The FPGA holds the frame
// length (0x4000 / 0x5000), the line length (0x8000) and the window (0xA200-0xA800);
// 0x0A00 counts the frames to stream.
//
// Frames: while the frame-marker flag (the byte of request 0x10 at open) is set, the
// camera puts one word in front of the pixels and repeats it as the last word of the
// transfer; a frame whose two words differ is dropped and the grab reads the next
// (the 0x230B window boards' check).
//
// One class serves both: 100B counts its deep lines at 30.968 clocks a microsecond
// (10F6 at 31.126), pauses once more in its start table, and reads the flag after the
// chip id where 10F6 reads it before. What differs is row data.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: the
// members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/uncooled_a/uncooled_a_common.h"
#include "models/uncooled_b/frame_marker_model.h"

namespace ostrel::models::uncooled_b {

struct Row10F6 {
  FrameRow frame{};
  double deep_clock = 0;                 // clocks a microsecond of the full frame's deep lines
  std::span<const uint16_t> start_table{};  // the sensor's start table: (address, value) pairs
};

extern const Row10F6 kCModel10F6;
extern const Row10F6 kCModel100B;

inline constexpr double kClock10F6 = 31.126;  // every mode but the full frame at 8 bits
inline constexpr double kDeepClock100B = 30.968;
inline constexpr double kClock8Bit10F6 = 435.764;  // per ten clocks of the full frame at 8 bits
inline constexpr uint32_t kInitialLine10F6 = 1008;
inline constexpr uint32_t kWidth10F6 = 3040, kHeight10F6 = 2048;

// The start tables (87 rows; 100B's 88 with a pause after 0x33B9).
std::span<const uint16_t> StartTable10F6();
std::span<const uint16_t> StartTable100B();

// The mode's readout rows, a refused row ending them (the depth from the hooks'
// step_src::kDepth), and the eight rows after the start table (hold, standby off, the
// readout defaults, black level 0). The later 0x230B board (115A's class) writes the same.
std::span<const Step> ResolutionSteps10F6(uint8_t mode);
std::span<const uint16_t> SetupRows10F6();

// ---- Arithmetic -----------------------------------------------------------------------

// The exposure's lines: at 8 bits in mode 0 t x 435.764 / (10 L), deep in mode 0 t x
// `deep_clock` / L, in any other mode t x 31.126 / L; rounded (0 past 32 bits and for L
// 0, then 1). The frame counts back from the mode-0 height + 100 (mode 1: 2200, higher
// indexes 2145) with the shutter at base - lines below base - 7 lines, otherwise at 8
// in a frame of lines + 8 (saturated at 32 bits).
uncooled_a::ShutterTiming Exposure10F6(uint32_t time_us, uint32_t line_length, uint8_t mode, bool deep,
                                       double deep_clock, uint32_t mode0_height);
// The black level's pairs inside the hold: mode 0 x 4 at 8 bits (deep as it is), other
// modes x 16 at 8 bits and / 4 deep; 0x3015 the low byte, 0x3016 the next four bits.
HwList BlackLevelList10F6(int32_t level, uint8_t mode, bool deep);
// The line length of a speed; USB 2's full frame from the mode-0 width `width`.
uint32_t LineLength10F6(uint16_t level, bool usb3, uint8_t mode, bool deep, uint32_t width);
// The sensor's window pairs (mode 0 only): the enables, x, y, w + 16, h + 16.
HwList SensorWindow10F6(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The FPGA's words: width / 10, height, then 1 and 22 in mode 0, x / 10 + 1 and y + 16
// in the others.
HwList CameraWindow10F6(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode);
// Rows on 2, columns on 20; in mode 0 all zero the whole frame and at least 360 x 320,
// grown toward the side with room; in the binned mode only the rounding.
RoiRect AlignRoi10F6(const RoiRect& rect, uint8_t mode);

// ---- Driver ----------------------------------------------------------------------------

class CModel10F6 : public FrameMarkerModel<CModel10F6>, public StepHooks {
 public:
  CModel10F6(const Row10F6& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel10F6() override;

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
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetFanSpeed(int32_t speed) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // The window of the current mode (nothing looked at), kept, then the speed with force,
  // which answers.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The mode's readout rows (the first refused one ends them), then its whole window.
  void WriteResolutionTable();

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row10F6& row() const { return m_row; }
  uint8_t mode() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t mode0_width() const { return m_mode0_w.load(std::memory_order_relaxed); }
  uint32_t mode0_height() const { return m_mode0_h.load(std::memory_order_relaxed); }
  uint32_t mode1_width() const { return m_mode1_w.load(std::memory_order_relaxed); }
  uint32_t mode1_height() const { return m_mode1_h.load(std::memory_order_relaxed); }

 private:
  const Row10F6& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine10F6};
  std::atomic<uint32_t> m_mode0_w{kWidth10F6};
  std::atomic<uint32_t> m_mode0_h{kHeight10F6};
  std::atomic<uint32_t> m_mode1_w{kWidth10F6 / 2};
  std::atomic<uint32_t> m_mode1_h{kHeight10F6 / 2};
};

}  // namespace ostrel::models::uncooled_b
