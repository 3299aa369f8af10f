// The frame-memory sensor family: cameras that pair a sensor of 16-bit register
// addresses and 8-bit values (bulk target 0x0134) with the FPGA and its frame memory.
// Frames pass through a ring of slots sized for the window (bypassed in realtime
// mode), the frame count at 0x0100 doubles as the trigger (0 stop, 0xFFFF free-running,
// n frames), the exposure is a frame length at 0x0500 / 0x0600 with a shutter start in
// sensor lines, and every frame ends in the 68-byte trailer of the roster row.
//
// One driver class, CFrameMemory, serves every member: what differs between members
// (timing constants, line lengths, window words, start and readout tables, the
// conversion-gain lists, the region's minimum) is the member's FrameMemoryRow. A new
// member is a row and the few member functions the row points at; the bodies here
// stay as they are:
// - `exposure`, `line_length`, `window`, `readout` and `conversion_gain` are pure
//   functions of their inputs (tested as tables);
// - the start is the family's sequence over the row's tables and flags, or the member's
//   own list of checked steps (`start_steps`) where its camera starts otherwise;
// - flags choose between the members' small variations (the 0x0C00 write at start, the
//   start table sent again after the window, the exposure push after a trigger switch,
//   the flush and forced speed inside the conversion-gain switch).
// A later member whose camera does more than the row can say (its own trailer rate is
// already its roster row's) adds a field to FrameMemoryRow whose default keeps today's
// members as they are, and a test of both settings, rather than a copy of a body.
//
// Runs on it: CFrameMemory2210 (model_14d0.h, whose header says why it is a subclass) and
// uncooled_b's CModel146F and CModel1495.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window:
// line length and window size are relaxed atomics.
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
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_b {

using uncooled_a::ShutterTiming;

// FPGA registers of the family.
namespace fm_reg {
inline constexpr uint16_t kFrameCount = 0x0100;  // 0 stop, 0xFFFF free-running, n frames
inline constexpr uint16_t kDepth = 0x0200;
inline constexpr uint16_t kReadoutMode = 0x0400;
inline constexpr uint16_t kFrameHigh = 0x0500;
inline constexpr uint16_t kFrameLow = 0x0600;
inline constexpr uint16_t kLineLength = 0x0700;
inline constexpr uint16_t kConversionGainMode = 0x0C00;
inline constexpr uint16_t kFlush = 0xB200;
inline constexpr uint16_t kRingCount = 0xB600;
inline constexpr uint16_t kStreamReady = 0xEE00;
}  // namespace fm_reg

inline constexpr uint16_t kFreeRunning = 0xFFFF;

struct FrameMemorySize {
  uint16_t width = 0;
  uint16_t height = 0;
};

// What a member's exposure law reads.
struct FmExposureInputs {
  uint32_t time_us = 0;
  uint32_t line_length = 0;
  uint32_t window_height = 0;
  uint8_t index = 0;
  bool hdr = false;
  bool trigger = false;
};

// What a member's line length reads.
struct FmLineInputs {
  uint16_t level = 0;
  bool usb3 = false;
  uint8_t index = 0;
  bool deep = false;
  bool hdr = false;
};

struct FrameMemoryRow {
  FrameRow frame{};                             // the roster's row
  std::array<FrameMemorySize, 2> sizes{};       // index 0 full, 1 binned 2 x 2
  uint32_t initial_line = 0;                    // constructor defaults
  uint32_t initial_window_h = 0;
  ShutterTiming (*exposure)(const FmExposureInputs&) = nullptr;
  uint32_t (*line_length)(const FmLineInputs&) = nullptr;
  // The sensor window and FPGA window words of a w x h window at (x, y).
  HwList (*window)(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) = nullptr;
  // The readout table of an index (one bulk write before the window).
  HwList (*readout)(uint8_t index, bool deep) = nullptr;
  // The conversion-gain list of `cg` (2: HDR, else the normal list).
  HwList (*conversion_gain)(int32_t cg, uint8_t index, bool deep) = nullptr;
  std::span<const HwTriple> start_table{};      // the sensor's start-up table
  std::span<const HwTriple> start_close{};      // the release from standby after the readout
  std::array<uint8_t, 2> standby_timing{};      // sensor 0x3014, 0x3015 at start
  std::array<uint8_t, 2> hdr_black{};           // 0x30DC, 0x30DD in HDR
  RoiGrid full_grid{};                          // region rules at index 0
  RoiGrid binned_grid{};                        // and at index 1
  bool start_sets_cg_mode = false;              // 0x0C00 = HDR ? 2 : 0 after the release
  bool start_table_after_window = false;        // the start table again after the readout's window
  bool exposure_after_trigger_switch = false;   // the trigger switch ends with the exposure pushed
  bool cg_flushes_and_speeds = false;           // the conversion-gain switch flushes first and forces the speed

  // Members whose operations take another form than the family's; each default keeps
  // the family's form.
  // The start as a step list in place of the family's sequence. Its bodies are
  // step_body::kTableStep (the start table) and kResolutionRoutine (WriteResolutionTable);
  // step_src::kDepth answers 1 in high depth.
  std::span<const Step> start_steps{};
  // The frame length and shutter rows of a timing (null: ExposureListFrameMemory).
  HwList (*exposure_list)(const ShutterTiming&) = nullptr;
  // The gain rows of a gain in percent (null: GainListFrameMemory with the high-gain
  // factor), one bulk write, or written one register at a time when `gain_by_writes`.
  HwList (*gain_list)(uint32_t gain_percent) = nullptr;
  bool gain_by_writes = false;
  // The black level as one bulk write (null: the family's 0x30DC / 0x30DD, one by one).
  HwList (*black_level_list)(int32_t level, bool deep) = nullptr;
  // The depth switch: sensor rows after 0x0200 (null: none), then the gain and the
  // exposure pushed where set, before the forced speed.
  HwList (*depth_list)(bool deep) = nullptr;
  bool depth_pushes_gain = false;
  bool depth_pushes_exposure = false;
  // A camera without `conversion_gain` has no conversion-gain switch (the base's
  // answer); with `cg_list_alone` the switch is that list alone, written one register
  // at a time and answered (no pushes, no FPGA mode).
  bool cg_list_alone = false;
};

// ---- Family arithmetic ------------------------------------------------------------------

// The frame ring of a w x h window (16-bit operands) and its transfer words: the eight
// FPGA rows 0xB600-0xBE00 and 0x5A00-0x5E00 (0xB600 = 0 in realtime mode) and the ring
// count the camera holds. Counts come from the frame's FrameRing (512,000,000 bytes,
// 4096-byte slot margin).
struct FrameRingPlan {
  uint16_t count = 0;
  HwList list;
};
FrameRingPlan FrameRingOf(uint32_t width, uint32_t height, bool deep, bool realtime);

// The gain code at 0x3070 / 0x3071: trunc(log10(g x f / 100) x 200 / 3), f = 1.67 at
// high conversion gain, the gain floored at 100 % before the factor.
uint16_t GainCodeFrameMemory(uint32_t gain_percent, bool high_cg);
HwList GainListFrameMemory(uint32_t gain_percent, bool high_cg);

// The frame length halves and the shutter start between the sensor's hold (0x3001);
// 0x3052 carries the shutter's bits 16 and up masked with `top_mask` (0: always 0).
HwList ExposureListFrameMemory(const ShutterTiming& timing);
HwList ExposureListFrameMemory(const ShutterTiming& timing, uint16_t top_mask);
// The members whose shutter goes out first: between the hold, the shutter's three bytes
// from `shutter_reg` (the top one masked with `top_mask`), then the frame length halves.
HwList ShutterFirstList(const ShutterTiming& timing, uint16_t shutter_reg, uint16_t top_mask);

// 0x30DC / 0x30DD: deep v >> 6, 8-bit v << 2, each as a low byte and two bits; HDR the
// member's pair.
std::array<uint16_t, 2> BlackLevelFrameMemory(int32_t level, bool deep, bool hdr, std::array<uint8_t, 2> hdr_black);

// A sensor window pair: value & 0xFF, (value >> 8) & 0x1F.
HwList& SensorPairFrameMemory(HwList& list, uint16_t low_reg, uint32_t value);

// Where a start table's placeholder rows go: the sensor's bus target, the first register
// of a bank no driver body of the sensor writes, and the seed of the values (tables of
// one sensor that differ only in rows to come differ in their seed).
struct PlaceholderBank {
  uint16_t target = kTargetSensor34;
  uint16_t first = 0x3100;
  uint16_t seed = 11;
};

// Placeholder rows of a start table the sensor maker's settings will replace: trim
// writes into the bank's even registers (by default the 0x31xx-0x33xx banks of the
// 0x0134 sensors); the simulator takes any value.
template <size_t N>
constexpr std::array<HwTriple, N> FrameMemoryTable(std::span<const HwTriple> head, std::span<const HwTriple> tail,
                                                   PlaceholderBank bank = {}) {
  std::array<HwTriple, N> t{};
  size_t w = 0;
  for (const HwTriple& r : head) t[w++] = r;
  for (size_t i = 0; w < N - tail.size(); ++i)
    t[w++] = {bank.target, uint16_t(bank.first + i * 2), uint16_t((i * 37 + bank.seed) & 0xFF)};
  for (const HwTriple& r : tail) t[w++] = r;
  return t;
}
constexpr HwTriple Fm(uint16_t reg, uint16_t value) { return {kTargetSensor34, reg, value}; }

// Rows and steps of a member's start list (FrameMemoryRow::start_steps). Every step is
// checked: the first failure ends the start, so a sensor left in standby is never
// reported as streaming.
namespace fm_step {
constexpr ListTriple Row(uint16_t reg, uint16_t value) { return {kTargetSensor34, reg, value}; }
constexpr ListTriple FpgaRow(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }
constexpr Step Fpga(uint16_t reg, uint16_t value, uint8_t src = step_src::kNone) {
  return {.kind = StepKind::kWrite, .reg = reg, .value = value, .src = src, .fail = OnFail::kReturn};
}
constexpr Step Sensor(uint16_t reg, uint16_t value) {
  return {.kind = StepKind::kSonyI2c, .reg = reg, .value = value, .fail = OnFail::kReturn};
}
constexpr Step Rows(std::span<const ListTriple> rows) { return step::Triples(rows, OnFail::kReturn); }
inline constexpr Step kDepth = Fpga(fm_reg::kDepth, 0, step_src::kDepth);
inline constexpr Step kStartTable = step::Body(step_body::kTableStep, OnFail::kReturn);
inline constexpr Step kReadout = step::Body(step_body::kResolutionRoutine, OnFail::kReturn);
// Frames free-running outside a trigger mode (the next step only in video mode).
inline constexpr Step kInVideo = step::When(step_src::kVideo, Cond::kNonZero, 0, 1);
}  // namespace fm_step

// ---- Driver -------------------------------------------------------------------------------

class CFrameMemory : public uncooled_a::UncooledModel<CFrameMemory>, public StepHooks {
 public:
  CFrameMemory(const FrameMemoryRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CFrameMemory() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t level) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // The frame count after a pulse of the memory's stream; the first failure ends it.
  HRESULT TriggerFrames(uint16_t count);
  // The readout table (not checked), the index's whole window, and for members that
  // want it the start table again (answered).
  HRESULT WriteResolutionTable();
  // The window (its size kept), then the forced speed, which answers.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // ---- StepHooks of a member's start list ----------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const FrameMemoryRow& row() const { return m_row; }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  bool Hdr() const { return PlbGetCG() == 2; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count.load(std::memory_order_relaxed); }
  bool realtime() const { return m_realtime.load(std::memory_order_relaxed); }

 protected:
  // For members whose speed does more than set the line length: the ring of the current
  // window and depth (its count kept, its writes not checked), and the line length kept
  // for the exposure.
  void ConfigFrameRing();
  void StoreLineLength(uint32_t l) { m_line_length.store(l, std::memory_order_relaxed); }
  // For members with their own window writer: the size the ring and the exposure read.
  void StoreWindowSize(uint32_t w, uint32_t h) {
    m_window_w.store(w, std::memory_order_relaxed);
    m_window_h.store(h, std::memory_order_relaxed);
  }

 private:
  FrameMemorySize Size(uint8_t index) const { return m_row.sizes[index < 2 ? index : 0]; }

  const FrameMemoryRow& m_row;
  std::atomic<uint32_t> m_line_length;
  std::atomic<uint32_t> m_window_w;
  std::atomic<uint32_t> m_window_h;
  std::atomic<uint16_t> m_ring_count{0};
  std::atomic<bool> m_realtime{false};
};

}  // namespace ostrel::models::uncooled_b
