// Cooled family A6: one cooled camera (chip id 0x294A) whose sensor reads 4128 x 2808,
// 4096 x 2160 and, binned, 2048 x 1080 and 1360 x 720; the resolution index is the
// sensor mode. This unit holds what the family shares (its constant sensor tables, the
// mode tables, the line-length table, the black level) and the fourth board revision,
// CTecA6MonoRev4 and CTecA6ColorRev4: every write travels as bulk triples (target
// 0x0120 the sensor, 0x02BA the FPGA), the FPGA keeps a frame memory, counts triggered
// frames in 0x0100 and drives the frame length itself, and the cooler is of the second
// generation. The two classes differ only in the cooler switch-off.
//
// Threads: not locked; the camera object serialises the settings. The exposure may run
// on the pipeline's thread (auto exposure) while the caller changes speed or window:
// the members those paths share are relaxed atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/cooled_a/cooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/group1/family_a_timing.h"

namespace ostrel::models::cooled_a {

inline constexpr uint16_t kTargetSensorA6 = kTargetSensor20;

// ---- Shared tables ---------------------------------------------------------------------

std::span<const HwTriple> A6StartTable();   // 11 rows
std::span<const HwTriple> A6SensorTable();  // 145 rows
// The fourth revision's mode set-up of `mode` (0x0400 = mode, then the rows); mode 0
// by depth.
std::span<const HwTriple> A6Rev4ModeTable(uint8_t mode, bool deep);
// The fourth revision's fixed seven-row block and its stream-on rows.
std::span<const HwTriple> A6Rev4FixedBlock();
std::span<const HwTriple> A6Rev4StreamOn();

// ---- Arithmetic ------------------------------------------------------------------------

// The family's line length of speed `level` in `mode` (USB 3 or USB 2 columns).
uint32_t A6LineLength(uint16_t level, uint8_t mode, bool deep, bool usb3);
// The value the fourth revision's sensor line registers get in `mode`.
uint32_t A6Rev4SensorLine(uint8_t mode, bool deep, uint32_t line_length);
// Sensor 0x3042 of a black level: / 16 in high depth, x 4 at 8 bits.
uint16_t A6BlackLevelCode(uint16_t level, bool deep);

// Lines, frame length and shutter of `time_us` at `line_length` over a window
// `height` rows high in `mode`. A line length of 0 gives the minimum of 4 lines.
LineTiming A6Rev4ExposureOf(uint32_t time_us, uint32_t line_length, uint8_t mode, uint32_t height);
HwList A6Rev4ExposureList(const LineTiming& timing);

// The 11-bit gain code of `percent`, doubled at high or HDR conversion gain.
uint16_t A6Rev4GainCode(uint16_t percent, int32_t conversion_gain);
HwList A6Rev4GainList(uint16_t code);

// The sensor line rows (the value written three times inside the register hold).
HwList A6Rev4SensorLineList(uint32_t value);

// The window rows of `mode`: the sensor window and the FPGA output window in modes 0
// and 1, the FPGA output window alone in the binned modes.
HwList A6Rev4WindowList(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode);

// The region a request becomes: edges on 16 columns and 4 rows, at least 128 x 64, all
// zero the whole frame of `width` x `height`.
RoiRect A6Rev4AlignRoi(const RoiRect& rect, int32_t width, int32_t height);

// ---- Rows ------------------------------------------------------------------------------

struct A6Rev4Row {
  FrameRow frame;
  uint16_t tec_off_wait_ms = 0;  // the colour class waits before the cooler stop write
};
extern const A6Rev4Row kCTecA6MonoRev4;
extern const A6Rev4Row kCTecA6ColorRev4;

// ---- Driver ------------------------------------------------------------------------------

class CTecA6Rev4 : public CooledModel<CTecA6Rev4> {
 public:
  CTecA6Rev4(const A6Rev4Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTecA6Rev4() override;

  // ---- What the cooled anatomy takes from the family -----------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  // The second cooler generation; LED and tail light on register 0x2000.
  BoardControls Controls() const { return {.register_lights = true}; }

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetTaillight(int32_t on) override;
  HRESULT SetHeat(int32_t level) override;
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;

  // What tests read back.
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_width.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_height.load(std::memory_order_relaxed); }
  uint16_t ring_depth() const { return m_ring_depth; }

 private:
  class Steps;
  HRESULT LoadSensorMode();
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  void WriteFrameMemory();
  uint8_t Mode() const { return m_resolution < 4 ? m_resolution : 0; }

  const A6Rev4Row& m_row;
  std::atomic<uint32_t> m_line_length{2320};
  std::atomic<uint32_t> m_window_width{4128};
  std::atomic<uint32_t> m_window_height{2808};
  uint16_t m_ring_depth = 0;
  uint8_t m_realtime_on = 0;
  bool m_depth_asked = false;  // the argument of the running bit-depth change
};

}  // namespace ostrel::models::cooled_a
