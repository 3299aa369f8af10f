// Cameras 10FF (ids 10FF and 1368), 10FE (ids 10FE and 1367) and 1219 (1219, 1369): the 1920 x 1080 sensor
// of chip id 0xB200 (16-bit registers, 8-bit values) behind a camera FPGA that owns the
// frame and line length, the output window, the frame memory and the frame output
// 0x0A00. Two FPGA generations: below version 0x300 (legacy) the host writes the sensor
// directly with the CMOS register request and reads its chip id at 0x301E; from 0x300 on
// (new) every sensor write goes through the FPGA's bridge registers 0x1002-0x1006 (the
// FPGA map and bridge of camera 14FF, whose arithmetic the new generation shares), the
// identity is FPGA 0xFFFF = 0x327A, the sample depth is announced by request 0x22, stops
// flush the frame memory and deep samples arrive with their nibbles turned. Only the
// second product id of each camera reads the version word (0xFEFF); the first always
// runs the legacy forms. Every operation that differs tests the version afresh.
//
// One class over three rows: 10FE differs from 10FF only in its open; 1219 always reads
// the version (0xFCFF under id 0x1219), knows its legacy FPGA by identity 0x290C, and
// has its own tables, clocks, line lengths, legacy window and alignment, depth switch and
// turns deep frames on both generations (the row's forms).
//
// Not a row of CModel14FF, whose FPGA map and bridge its newer generation shares: the
// legacy generation writes the sensor directly, tested at every operation.
//
// Threads: the camera object serialises open, start, stop and settings; ReadFrame runs
// on the grab thread while a trigger may come from the caller's. The fields the settings
// share (line length, window, realtime flag) are relaxed atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/sensor_bases/ccmos.h"
#include "models/common/cmos_fpga_map.h"
#include "models/frame/frame_row.h"
#include "models/frame/open_form.h"
#include "models/frame/pl_usb.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cmos_a {

// ---- Arithmetic ----------------------------------------------------------------------

inline constexpr uint16_t kChipId10FF = 0xB200;      // sensor 0x301E (legacy FPGA)
inline constexpr uint16_t kFpgaId10FF = 0x327A;      // FPGA 0xFFFF (new FPGA)
inline constexpr uint16_t kLegacyFpgaId1219 = 0x290C;  // camera 1219's legacy FPGA
inline constexpr uint16_t kNewFpga10FF = 0x0300;     // the first version of the new generation
inline constexpr uint32_t kWidth10FF = 1920;
inline constexpr uint32_t kHeight10FF = 1080;
inline constexpr uint32_t kStartLineLength10FF = 3400;

inline bool NewFpga10FF(uint16_t version) { return version >= kNewFpga10FF; }

struct Forms10FF;

// The exposure of `time_us` at `line_length` in a window `height` lines high on the FPGA
// generation: lines, the shutter counted from the frame's end and the frame length, and
// the rows (sensor hold, shutter bytes, FPGA frame length, release) in the generation's
// form (CMOS writes, or bridge writes as FPGA rows).
struct Exposure10FF {
  uint32_t lines = 0;
  uint32_t shutter = 0;
  uint32_t frame = 0;
  HwList rows = CmosRows();
};
Exposure10FF Exposure10FFOf(uint32_t time_us, uint32_t line_length, uint32_t height, const Forms10FF& forms,
                            bool new_fpga);

// The sensor's gain code (0.3 dB steps) for `percent`; unity and below give 0.
uint16_t GainCode10FF(uint16_t percent);

// The line length of speed level `level` on the FPGA generation, doubled for deep samples.
uint16_t LineLength10FF(uint16_t level, bool deep, bool new_fpga, const Forms10FF& forms);

// The black level as the sensor's 9-bit value: 16 times the value in 8-bit frames.
uint16_t BlackLevelValue10FF(uint32_t level, bool deep);

// The legacy window: eight sensor rows and the FPGA's output window at 0x8200-0x8800.
HwList LegacyWindow10FF(uint16_t width, uint16_t height, uint16_t x, uint16_t y, const Forms10FF& forms);

// The region the window takes: edges on multiples of 16 (new) or the legacy steps, at
// least 368 x 304, grown toward the side with room; all zero is the whole frame.
RoiRect AlignRoi10FF(const RoiRect& in, bool new_fpga, const Forms10FF& forms);

// Table A in the sensor's own form ({register, value}, register 0xFFFF a wait) and in the
// bridge form of the new FPGA; tables B (new), C and D (legacy); camera 1219's tables E,
// F (new), G and H (legacy).
std::span<const uint16_t> TableA10FF(bool new_fpga);
std::span<const uint16_t> TableB10FF();
std::span<const uint16_t> TableC10FF();
std::span<const uint16_t> TableD10FF();
std::span<const uint16_t> Tables1219(char name);

// ---- Rows ----------------------------------------------------------------------------

// How a camera of the family differs from 10FF (the defaults).
struct Forms10FF {
  double legacy_clock = 66.5;     // legacy lines per microsecond of line clock
  bool new_lines_double = false;  // new FPGA: lines in double precision (else 64-bit integers)
  uint8_t new_shutter_high = 1;   // new FPGA: the bits of 0x3022 (bit 16, or bits 16-17)
  std::span<const uint16_t> new_lines{};     // line lengths by level, the last for every higher
  std::span<const uint16_t> legacy_lines{};
  bool depth_request_always = false;    // request 0x22 on both generations (no FPGA 0x0200)
  bool legacy_trigger_checked = false;  // legacy: a failed output stop ends the trigger
  bool gain_mode_from_argument = false;  // conversion gain from the argument on both generations
  int32_t legacy_column_step = 4;
  bool legacy_window_in_groups = false;  // legacy 0x8200 in 4-pixel groups, 0x8600 = 1
  bool rotate_always = false;            // deep frames turned on both generations
  bool version_always = false;           // the version query answers on both generations
};

struct Row10FF {
  std::string_view label;  // the frame row's label in this folder's frame rows
  // The version word: read at `version_reg` under product id `version_pid`, at
  // `other_version_reg` under the others (0: none read).
  uint16_t version_pid = 0;
  uint16_t version_reg = 0xFEFF;
  uint16_t other_version_reg = 0;
  uint16_t legacy_fpga_id = 0;  // 0: the legacy FPGA's identity is the sensor's chip id
  const char* legacy_tag = "OpenUSB";  // the time-out line's tag on each generation
  const char* new_tag = "OpenUSB";
  Forms10FF forms{};
  std::span<const Step> start_new{};
  std::span<const Step> start_legacy{};
};
const Row10FF& RowCModel10FF();  // record 774
const Row10FF& RowCModel10FE();  // record 775
const Row10FF& RowCModel1219();  // records 776 and 777

// ---- Driver --------------------------------------------------------------------------

class CModel10FF : public CCmos, public PlUsb<CModel10FF>, private StepHooks {
 public:
  CModel10FF(const Row10FF& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel10FF() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t mode) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT St4PlusGuide(uint32_t direction, uint32_t duration) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  void WriteRoiRegisters(const RoiRect& rect) override;

  // The sensor and FPGA window, then the speed (line length, frame size) and, on the new
  // FPGA, a flush. Failures are not looked at.
  void SetSensorWindow(uint16_t width, uint16_t height, uint16_t x, uint16_t y);

  // What tests read back.
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_width.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_height.load(std::memory_order_relaxed); }
  uint16_t fpga_version() const { return m_version; }
  bool new_fpga() const { return NewFpga10FF(m_version); }
  const Row10FF& row() const { return m_row; }

 private:
  HRESULT InitSensor();
  HRESULT DepthRequest(uint16_t value, uint16_t index);
  // A sensor register in the current generation's form.
  HRESULT SensorWrite(uint16_t reg, uint8_t value);
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row10FF& m_row;
  const FrameRow& m_frame;
  int m_resolution_link = 0;
  uint16_t m_version = 0;  // written by the open only
  std::atomic<uint32_t> m_width{kWidth10FF};
  std::atomic<uint32_t> m_height{kHeight10FF};
  std::atomic<uint32_t> m_line_length{kStartLineLength10FF};
  std::atomic<uint8_t> m_realtime{0};
};

// One class over the rows.
using CModel10FE = CModel10FF;
using CModel1219 = CModel10FF;

}  // namespace ostrel::models::cmos_a
