// Cooled family A6: one cooled camera (chip id 0x294A) whose sensor reads 4128 x 2808,
// 4096 x 2160 and, binned, 2048 x 1080 and 1360 x 720; the resolution index is the
// sensor mode. This unit holds what the family shares (its constant sensor tables, the
// mode tables, the line-length table, the black level) and both board generations.
//
// The fourth board revision, CTecA6MonoRev4 and CTecA6ColorRev4: every write travels
// as bulk triples (target 0x0120 the sensor, 0x02BA the FPGA), the FPGA keeps a frame
// memory, counts triggered frames in 0x0100 and drives the frame length itself, and the
// cooler is of the second generation. The two classes differ only in the cooler
// switch-off.
//
// The first board, CTecA6Mono (8176 x 5616 all-pixel readout as resolution 0),
// CTecA6Color (3704 x 2778, never reads its version word) and CTecA6ColorRev2: the
// sensor on the I2C bridge one register at a time or as pair tables in one bulk
// request, FPGA registers one by one, the first cooler generation. The FPGA version
// word picks an older (below 0x400) or newer window and packing layout. There is no
// frame counter: a trigger reruns the start-up, and each triggered frame stops the
// sensor again.
//
// CTecA6Rev4 is not a row of CTb4128Io (family_4128_io.h), the same sensor tables: it
// counts triggered frames in 0x0100 with no I/O engine and has its own taillight.
// CTecA6First is not a row of CTb4128 (cooled_b/family_4128.h), which sends the same A6
// tables and exposure and restarts for a trigger in nearly the same steps: CTb4128 runs
// on the group-B base, its cooling, flush, real time, reload, tone curve and sequencer by
// the group-B row, where CTecA6First has the first cooler generation with a heater-off
// register of its own and a fail-fast thermometer, the all-pixel board's own flush (none
// on the old layout), real time in 0xB600 and no tail light. And it computes otherwise:
// the FPGA version word picks the window and packing layout at run time (0xEE00 set once
// the new layout streams; CTb4128 fixes them per row), the second colour revision packs
// in family A3's form, the line lengths are the family table (CTb4128's by speed level
// per row), the gain takes the board's stages over no factor or limit, each board starts
// up with its own first steps, and the start applies the black level.
//
// Threads: not locked; the camera object serialises the settings. The exposure may run
// on the pipeline's thread (auto exposure) while the caller changes speed or window:
// the members those paths share are relaxed atomics.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/cooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/common/family_a_timing.h"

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

// ---- First board -----------------------------------------------------------------------

enum class A6Board : uint8_t { kMono, kColor, kColorRev2 };
// The sensor readouts of the first board: full-frame ones with a sensor window, and the
// two binned ones.
enum class A6Readout : uint8_t { kAll8176, kFull4128, kFull3704, kFull4096, kBinned2048, kBinned1360 };
inline constexpr uint16_t kA6NewLayout = 0x0400;

struct A6Size {
  uint32_t width, height;
};
// The class's frame at a resolution index, its sensor mode (the monochrome board swaps
// 0 and 1) and the readout of that mode.
A6Size A6FirstResolution(A6Board board, uint8_t index);
uint8_t A6FirstMode(A6Board board, uint8_t index);
A6Readout A6FirstReadout(A6Board board, uint8_t mode);
A6Size A6ReadoutSize(A6Readout readout);
constexpr bool A6Binned(A6Readout r) { return r == A6Readout::kBinned2048 || r == A6Readout::kBinned1360; }

// The mode table of a readout (pairs on the sensor), and the fixed sensor settings the
// board sends (145 rows; the monochrome board's 227 with its extension).
std::span<const HwTriple> A6FirstModeTable(A6Readout readout, bool deep);
std::span<const HwTriple> A6FirstSensorTable(A6Board board);
std::span<const HwTriple> A6StreamOnTable();  // waits as camera waits

// Lines, frame length, shutter and long-exposure multiplier of `time_us`.
struct A6FirstExposure {
  uint32_t lines = 0;
  uint32_t frame_length = 0;
  uint32_t shutter = 0;
  uint32_t multiplier = 0;
  friend bool operator==(const A6FirstExposure&, const A6FirstExposure&) = default;
};
A6FirstExposure A6FirstExposureOf(A6Board board, A6Readout readout, uint32_t time_us, uint32_t line_length,
                                  uint32_t window_height);
HwList A6FirstExposureList(const A6FirstExposure& e);

// The gain code and coarse step of `percent` (below 100 % as 100 %); the colour boards
// double the gain at high or HDR conversion gain; the second revision has no steps.
struct A6FirstGain {
  uint16_t code = 0;
  uint8_t step = 0;
  friend bool operator==(const A6FirstGain&, const A6FirstGain&) = default;
};
A6FirstGain A6FirstGainOf(A6Board board, uint16_t percent, int32_t conversion_gain);
HwList A6FirstGainList(A6Board board, const A6FirstGain& gain);

// The line length rows: the value three times inside the register hold.
HwList A6FirstLineList(uint32_t line_length);

// What the window writer sends for w x h at (x, y): the sensor window (full-frame
// readouts), the FPGA output window 0xA200-0xA800 and the size the line packing gets.
struct A6FirstWindow {
  HwList sensor{kTargetSensorA6};
  std::array<uint16_t, 4> output{};  // 0xA200, 0xA400, 0xA600, 0xA800
  uint32_t pack_width = 0, pack_height = 0;
};
A6FirstWindow A6FirstWindowOf(A6Board board, A6Readout readout, bool new_layout, uint32_t w, uint32_t h, uint32_t x,
                              uint32_t y);

// The line packing: the packing word (remainder units << 8 | blocks) and the block total
// of `h` lines of `w` pixels; 512-byte blocks in 8-byte units in the old layout,
// 1024 in 16 in the new.
struct A6Packing {
  uint16_t word = 0;
  uint32_t total = 0;
  friend bool operator==(const A6Packing&, const A6Packing&) = default;
};
A6Packing A6PackingOf(uint32_t w, uint32_t h, bool deep, bool new_layout);

// The region a request becomes at `readout`: edges on 24 columns (8 binned) and 4 rows;
// full-frame readouts take all zero as the whole frame and grow to at least 120 columns
// and the readout's minimum height.
RoiRect A6FirstAlignRoi(A6Board board, A6Readout readout, const RoiRect& rect);

// The wait before the fan write that ends the start-up.
uint32_t A6FirstStartWaitMs(A6Board board, uint8_t mode, uint16_t level, bool deep, bool usb3);

struct A6FirstRow {
  FrameRow frame;
  A6Board board = A6Board::kMono;
};
extern const A6FirstRow kCTecA6Mono;
extern const A6FirstRow kCTecA6Color;
extern const A6FirstRow kCTecA6ColorRev2;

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

// The first board and its second revision: one class over three rows.
class CTecA6First : public CooledModel<CTecA6First> {
 public:
  CTecA6First(const A6FirstRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTecA6First() override;

  // ---- What the cooled anatomy takes from the family -----------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  BoardControls Controls() const;

  // ---- Cam slots ---------------------------------------------------------------------
  int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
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
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;

  // The window writer (also the region's): window, packing, then a forced speed.
  HRESULT SetWindowA6(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // What tests read back.
  const A6FirstRow& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_height.load(std::memory_order_relaxed); }
  bool NewLayout() const { return m_row.board != A6Board::kColor && m_version >= kA6NewLayout; }

 private:
  uint8_t Mode() const { return A6FirstMode(m_row.board, m_resolution < 4 ? m_resolution : 0); }
  A6Readout Readout() const { return A6FirstReadout(m_row.board, Mode()); }
  HRESULT LoadSensorModeA6();
  HRESULT SendI2cList(const HwList& list);
  HRESULT PlayI2c(std::span<const HwTriple> rows, bool stop_on_failure);
  void StopForTrigger();
  HRESULT Restart(bool trigger);

  const A6FirstRow& m_row;
  std::atomic<uint32_t> m_line_length{2320};
  std::atomic<uint32_t> m_window_height{2808};
  uint8_t m_restarting = 0;
};

}  // namespace ostrel::models::cooled_a
