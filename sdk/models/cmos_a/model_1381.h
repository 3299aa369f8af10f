// The CCmos cameras with directly addressed sensor registers: 1381 (the richest member,
// four resolutions on two FPGA generations), 13C3 (its sensor in two resolutions), 1107,
// 110F, 1106, 1208, 128C and 1108. The sensor has 8-bit registers at 16-bit addresses,
// written with the CMOS write request (0x0B) one at a time or as lists; the FPGA that times
// the sensor and forms the frames is programmed with bWriteFPGA (cmos_fpga_map.h).
//
// One class serves the eight; a model is a row: resolutions, the exposure conversion and
// its clock, the frame length and margin, shutter and gain registers, the line-length table
// by FPGA generation, speed level and resolution, the region rules, the output-window map,
// the sensor-ready wait and the start-up as a step list. Where the members compute a window
// or a mode differently, free functions answer the register rows by member.
//
// Faults mended against the documented behaviour:
// - the sensor-ready wait of the start-up gave up silently and programmed a sensor that
//   never became ready: after the last try the start ends with 0x8007001F and the
//   time-out line, nothing written after it;
// - exposure, gain and speed answered only their last write: every write runs and the
//   first failure is answered (the group hold is released whatever failed before);
// - gains below 100 % count as 100 % (the logarithm has no answer there);
// - a line length of 0 counts one line in both conversions.
//
// Register tables whose values the camera maker keeps (base, timing, array and mode
// tables) carry the rows known verbatim (first and last rows, sizes, place in the
// sequence); the rows between are placeholders on sensor addresses 0x3600 and up, which no
// write of this driver touches otherwise. Replace them with the maker's values when a
// real camera is at hand.
//
// Not the class of cameras 1430, 1345 and 10B9 (CModel1430, same register style): none
// of its exposure orders checks the shutter list after an unchecked frame length, it
// writes the frame memory's rows and 0xB600 one by one where 1430 sends a list and leaves
// real time to the base, its stop answers its form and its still forms have no set-up
// step; it has neither a black level nor a software trigger.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: the
// line length and the window height are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor_bases/ccmos.h"
#include "models/common/cmos_fpga_map.h"
#include "models/common/frame_row_named.h"
#include "models/frame/frame_row.h"
#include "models/frame/gain_codes.h"
#include "models/frame/pl_usb.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cmos_a {

enum class Direct : uint8_t { k110F, k1106, k1107, k1381, k13C3, k1208, k128C, k1108 };

struct DirectSize {
  uint16_t width = 0, height = 0;
};

enum class Conversion : uint8_t { kDouble, kInteger };

// How the exposure is written.
enum class ShutterOrder : uint8_t {
  kFrameFirst,     // hold, frame length, shutter bytes, release
  kShutterFirst,   // hold, shutter bytes, frame length, release
  kListThenFrame,  // hold, shutter bytes, release as one list (a failure ends it), frame length
};

// The frame length of a resolution: h_mult x window height + add, or with `less_vred` the
// full frame height less the vertical reduction (110F).
struct FrameRule {
  uint8_t h_mult = 1;
  uint32_t add = 0;
  bool less_vred = false;
};

// The sensor's gain law and where its code goes.
struct GainForm {
  DecibelGain law = kTenthDbGain;
  uint16_t hold = 0x3001;  // 0: none
  uint16_t low = 0x3014;
  uint16_t high = 0x3015;  // 0: the whole value goes to `low`
  uint16_t high_mask = 0xFF;
};

// Line lengths by FPGA generation (0 older, 1 new), speed level (0, 1, 2) and resolution
// (0-3, then any other).
using LineTable = std::array<std::array<std::array<uint16_t, 5>, 3>, 2>;

// The region rules: rounding grids, the minimum size and the resolutions the all-zero and
// minimum-size rules apply in (bit r); `centred`: the window is then centred vertically.
struct RegionRule {
  int32_t grid_x = 16, grid_y = 16;
  int32_t min_w = 368, min_h = 304;
  uint8_t rule_mask = 0x0F;
  bool centred = false;
};

// The sensor-ready wait of the start-up: `reg` reads `value` (request 0x0A, three bytes).
struct ReadyWait {
  uint16_t reg = 0;  // 0: none
  uint16_t value = 0;
  uint16_t tries = 30;
  uint16_t pause_ms = 30;
};

struct DirectRow {
  const FrameRow* frame = nullptr;  // this group's frame row of the class
  Direct member = Direct::k1381;
  std::array<DirectSize, 4> sizes{};
  uint8_t resolutions = 1;
  // Construction.
  uint32_t line = 1000, height = 0, width = 0;
  // Exposure.
  Conversion conversion = Conversion::kDouble;
  std::array<double, 4> clock{};  // k by resolution
  bool clock_by_skip = false;     // 110F: k / 2 skipping, k / 4 binning in the reduced resolution
  std::array<FrameRule, 4> frame_rule{};
  ShutterMargin margin{};
  ShutterOrder order = ShutterOrder::kFrameFirst;
  uint16_t hold = 0x3001;
  uint16_t shutter = 0x301E;  // three bytes from here
  uint16_t shutter_top_mask = 1;
  GainForm gain{};
  // Speed.
  LineTable lines{};
  uint8_t above_level2 = 2;  // the level row of levels past 2
  uint8_t hred_factor = 0;   // at resolution 0 the line length less this x Hred
  // Window and region.
  FpgaWindowMap window = kWindow8200;
  RegionRule region{};
  // Start-up.
  ReadyWait ready{};
  std::span<const Step> init{};
  std::span<const Step> still{};  // the still routine (SwitchResolution); empty: none
  bool still_rescales = false;    // the still's exposure x 4 from a binned preview, / 4 from the full one
  bool frame_memory = false;      // flush, real-time switch and frame size in the FPGA
  bool reads_version = false;     // the FPGA version word by bReadFPGA(0xFEFF)
  uint16_t new_fpga = 0x0103;     // the first version of the new FPGA
};


// The frame row a driver row names.
inline const FrameRow& FrameRowOf(const DirectRow& row) { return *row.frame; }

extern const DirectRow kCModel110F;
extern const DirectRow kCModel1106;
extern const DirectRow kCModel1107;
extern const DirectRow kCModel1381;
extern const DirectRow kCModel13C3;
extern const DirectRow kCModel1208;
extern const DirectRow kCModel128C;
extern const DirectRow kCModel1108;

// ---- Arithmetic ------------------------------------------------------------------------

// What the window and exposure rules read of the camera's state.
struct DirectState {
  uint8_t resolution = 0;
  bool new_fpga = true;
  bool skip = false;        // the pipeline's bin/skip mode (non-zero: skip)
  uint32_t line = 0;        // L
  uint32_t height = 0;      // h
  uint32_t full_height = 1100;  // 110F: F
  uint32_t vred = 0, hred = 0;
};

// The lines, frame length and shutter of `time_us`, and the rows that write them.
struct DirectExposure {
  uint32_t lines = 0;
  ShutterTiming timing{};
  HwList list = CmosRows();  // a list a failing row ends (and the operation with it)
  HwList rows = CmosRows();  // then these, every one written
};
DirectExposure ExposureOf(const DirectRow& row, const DirectState& s, uint32_t time_us);

// The gain's rows.
HwList GainRows(const GainForm& form, uint16_t gain_percent);

// The line length of speed `level` (16-bit, Hred taken off at resolution 0 where the row says).
uint16_t LineLengthOf(const DirectRow& row, const DirectState& s, uint16_t level);

// The region aligned to the current resolution.
RoiRect AlignRoiOf(const DirectRow& row, uint8_t resolution, const RoiRect& rect);

// The window rows of `member` for W x H at (x, y), and what they leave in the state
// (h, w, Hred, Vred): the sensor rows, then the FPGA window.
struct DirectWindow {
  HwList rows = CmosRows();
  DirectState state{};
};
DirectWindow WindowOf(const DirectRow& row, const DirectState& s, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// ProgramMode's rows around the window: single writes first, the silent table (stops at
// a failing row, not reported), single writes, then the window of the resolution, then the
// readout-mode select whose result ProgramMode answers (where there is one).
struct DirectMode {
  HwList before = CmosRows();
  HwList table = CmosRows();
  HwList rows = CmosRows();
  HwList tail = CmosRows();
};
DirectMode ModeOf(const DirectRow& row, const DirectState& s);
// LoadModeTable's rows (1381, 1107; empty for the others).
HwList ModeTableOf(const DirectRow& row, const DirectState& s);

// ---- Driver ----------------------------------------------------------------------------

// Named bodies of the start-up and still lists.
namespace direct_body {
inline constexpr uint16_t kReady = 1;          // the sensor-ready wait
inline constexpr uint16_t kTable = 2;          // the step's table, row by row (0xFFFF waits)
inline constexpr uint16_t kModeTable = 3;      // LoadModeTable
inline constexpr uint16_t kProgramMode = 4;    // ProgramMode
inline constexpr uint16_t kFullWindow = 5;     // ProgramWindow(resolution size, 0, 0)
inline constexpr uint16_t kRequest22 = 6;      // vendor request 0x22, value 1, no data
inline constexpr uint16_t kReadoutRows = 7;    // 110F: the reduced resolution's bin or skip rows
inline constexpr uint16_t kTakeTime = 8;       // the still routine: the exposure time and old index
inline constexpr uint16_t kSetIndex = 9;       // the still routine: the new index
inline constexpr uint16_t kEnterStill = 10;    // the still's line length and exposure
inline constexpr uint16_t kSpeedForced = 11;   // SetSpeed(current level, forced)
}  // namespace direct_body

class CModel1381 : public CCmos, public PlUsb<CModel1381>, public StepHooks {
 public:
  CModel1381(const DirectRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1381() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBinSkipMode(int32_t mode) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- Model routines ------------------------------------------------------------------
  HRESULT InitSensor();
  HRESULT ProgramWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ProgramMode();
  HRESULT LoadModeTable();

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const DirectRow& row() const { return m_row; }
  uint32_t line_length() const { return m_line.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_height.load(std::memory_order_relaxed); }
  uint16_t fpga_version() const { return m_version; }
  DirectState State() const;

 private:
  HRESULT WriteExposure(uint32_t time);
  void Keep(const DirectState& s);

  const DirectRow& m_row;
  int m_resolution_link = 0;
  std::atomic<uint32_t> m_line;
  std::atomic<uint32_t> m_height;
  uint32_t m_width;
  uint32_t m_full_height = 1100;
  uint32_t m_vred = 0, m_hred = 0;
  uint16_t m_version = 0;
  // The still switch's arguments and the time the still routine took.
  uint8_t m_still_index = 0, m_old_index = 0;
  bool m_still_on = false;
  uint32_t m_still_time = 0;
  uint8_t m_realtime_flag = 0;
};

}  // namespace ostrel::models::cmos_a
