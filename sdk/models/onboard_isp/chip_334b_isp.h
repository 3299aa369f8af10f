// The colour cameras with on-camera processing on the sensor answering 0x334B or 0x334C
// at open: Oc03 (1920 x 1080, conversion gain, a horizontal window counted from the
// right), Oc15 (3840 x 2160 and a 2 x 2 binned 1920 x 1080 on the same register map,
// five speeds, two clock generations by version word) and Oc14 (the same sizes on
// another map, black level instead of conversion gain, its trailer and still path by
// version word). Sensor registers go by the sensor's own 16-bit I2C addresses; the
// sensor holds frame length, line length and window, the FPGA a crop.
//
// One class over three rows: the members differ in row values (register map, clocks,
// limits, speed tables, window form), not in code paths.
//
// Not a row of C230bIsp (chip_230b_isp.h): this sensor holds frame length, line length
// and window itself (the FPGA only a crop), so exposure, speed and region are sensor
// pairs, where 0x230B's timing sits in the camera's registers.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// members the exposure reads (line length, window height) are relaxed atomics.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/onboard_isp/oc16_oc23.h"
#include "models/common/onboard_isp.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::onboard_isp {

inline constexpr uint16_t kChipId334b = 0x334B;
inline constexpr uint16_t kChipId334c = 0x334C;
inline constexpr uint16_t kNewClock334b = 0x0500;  // from this version word the later clock generation
inline constexpr uint32_t kInitialLine334b = 1000;

// Where a member's sensor keeps its timing and gain (low byte first, then the next).
struct SensorMap334b {
  uint16_t shutter;       // 20 bits over three registers
  uint16_t frame;         // 20 bits over three registers
  uint16_t line;          // 16 bits over two registers
  uint16_t gain;          // 11 bits over two registers
};

enum class Window334b : uint8_t { kOc03, kOc15, kOc14 };

struct Row334b {
  FrameRow frame{};
  ProcessorRow processor{};
  SensorMap334b map{};
  Window334b window = Window334b::kOc03;
  // Exposure: lines = trunc(t x K / L + 0.5) with K by version word, or (t x 60 + L / 2)
  // / L in integers; raised to `min_lines`, halved above `halve_above` (L doubled for
  // the write only), counted back from the base with margin `margin`.
  double clock_new = 60.0;
  double clock_old = 69.518;
  bool integer_lines = false;
  uint32_t min_lines = 6;
  uint32_t halve_above = 0xFFFF8;
  uint32_t margin = 6;
  uint32_t height_factor = 2;       // base = factor x H + 90 at index 0
  uint32_t binned_base = 2250;      // at index 1
  // Speeds below and from version 0x0500 (the same table where the clock does not
  // change them); `regain` re-applies the gain after a speed change from 0x0500.
  std::span<const SpeedLevel> speeds_old{};
  std::span<const SpeedLevel> speeds_new{};
  bool regain = false;
  // The region: full size, minimum size, and the side index 0's columns count from.
  int32_t full_width = 1920, full_height = 1080;
  int32_t min_width = 120, min_height = 64;
  bool columns_from_right = true;
  bool conversion_gain = true;      // else black level
  bool camera_cg = false;           // the conversion gain also at camera register 0x8400
  DoneWrite done = DoneWrite::kAnswered;  // the processor's 0xEE00
  bool mode_register = false;       // from 0x0500 the readout mode writes 0x2000 = index
  // The start and its sensor tables (words: register, value; 0xFFFF pauses).
  std::span<const Step> start{};
  std::span<const uint16_t> table_a{};       // the first table at index 0
  std::span<const uint16_t> table_a_half{};  // ... at index 1
  std::span<const uint16_t> table_b{};
  std::span<const uint16_t> table_c{};
  std::span<const uint16_t> mode_full{};
  std::span<const uint16_t> mode_half{};
  bool still = true;                    // the still switch changes the readout
  bool restart_still_from_new = false;  // from 0x0500 the still switch runs the whole start
};

extern const Row334b kOc03;
extern const Row334b kOc14;
extern const Row334b kOc15;

// ---- Arithmetic -----------------------------------------------------------------------

struct Timing334b {
  uint32_t lines = 0;
  uint32_t frame = 0;
  uint32_t shutter = 0;
  uint32_t line = 0;  // the line length written with them
  friend bool operator==(const Timing334b&, const Timing334b&) = default;
};

Timing334b Exposure334b(const Row334b& row, uint32_t time_us, uint32_t line_length, uint16_t version, uint8_t index,
                        uint32_t height);
// The ten pairs: opening write, shutter, frame length, line length, closing write.
HwList ExposureList334b(const SensorMap334b& map, const Timing334b& timing);
// The opening write, the line length's two bytes, the closing write.
HwList LineList334b(const SensorMap334b& map, uint32_t line_length);
uint32_t LineLength334b(const Row334b& row, uint16_t level, bool usb3, uint16_t version, uint8_t index, bool deep);

// The sensor's window pairs of a member at `index` (none at index 1) and the FPGA's crop.
HwList SensorWindow334b(Window334b form, uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t index);
HwList CameraWindow334b(Window334b form, uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t index,
                        uint16_t version, uint8_t revision);

// Rows on 4, columns on 24; at index 0 then the member's minimum inside its full size
// (all zero the whole frame), at index 1 the rounding alone.
RoiRect AlignRoi334b(const Row334b& row, const RoiRect& rect, uint8_t index);

// The black level's two bytes (0x3302, 0x3303) at 8 bits or high depth.
std::array<uint16_t, 2> BlackLevel334b(int32_t level, bool deep);

// ---- Driver ----------------------------------------------------------------------------

class COc03 : public uncooled_a::UncooledModel<COc03>, public StepHooks {
 public:
  COc03(const Row334b& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~COc03() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;

  // ---- Handle and anatomy ------------------------------------------------------------
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);
  HRESULT InitSensor();
  void ShutdownCamera();

  // The height kept, the sensor's and the FPGA's window, then the speed with force.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The index's mode table (a failed write ends it quietly), then its whole window.
  HRESULT WriteReadoutMode();

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row334b& row() const { return m_row; }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  bool in_range() const { return VersionInRange(m_row.processor, m_version); }

 private:
  HRESULT SendSensor(const HwList& list) { return SendSensorPairs(list); }
  const OstrelResolution& IndexSize() const;

  const Row334b& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine334b};
  std::atomic<uint32_t> m_window_h;
};

}  // namespace ostrel::models::onboard_isp
