// Camera 1455's arithmetic: the 2448 x 2048 sensor behind an FPGA that takes every
// timing write as a bridge triple (FPGA register or a sensor write port 0x1002-0x1012),
// with the strobe timed from the sensor's shutter in video mode. Sensor lines count at
// 74.25 MHz, the FPGA at 50 ticks a microsecond.
//
// Free functions over the values they need, on the shared bodies of the bridge-triple
// family (the exposure computation of camera 150F, the strobe rules of the I/O family,
// gain form D12, the frame ring form D, the line length rule and the region grid):
// - the exposure and its 17-triple timing bulk;
// - the strobe delay and duration in ticks;
// - gain, line length, frame-rate bounds, frame memory, sensor window and region.
//
// No formula divides by a precise value or a line length of 0 (the shortest frame
// answers until both are known); an exposure at or below the 14 us offset is one line
// and 0 ticks, never t - 14 wrapped round.
//
// Not a row of CModel150F (model_150f.h), whose exposure computation it runs: the sensor
// takes its timing writes through the write ports 0x1002-0x1012 as bridge triples, its
// strobe follows the shutter in video mode, with gain form D12 and ring form D.
//
// Rows of this class: 1455 itself (kCModel1455), uncooled_e's 13D4, 140A and 13D2
// (model_13d4.h) and uncooled_f's 131A (model_131a.h), cameras of the same sensor on
// other FPGAs. What they do differently is row data: how the lists reach the FPGA, the
// FPGA's register map and crop row, the I/O block, start-up, thermometer, image block,
// later capability bits, the strobe's tick rule (named as a free function), whether a
// refused timing list ends the exposure, and the depth switch with or without the legacy
// stop.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cam.h"
#include "base/sensor/cio_usb.h"
#include "base/sensor/register_port.h"
#include "models/common/family_2048.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"
#include "models/common/model_150f.h"

namespace ostrel::models::uncooled_c {

inline constexpr double kPixelClock1455 = 74.25;             // sensor line clocks a microsecond
inline constexpr uint32_t kFrameNumerator1455 = 742500000;   // pixel clock in Hz x 10
inline constexpr double kIoClock1455 = 50.0;                 // FPGA ticks a microsecond
inline constexpr uint32_t kMaxFrameLines1455 = 0xFFFFF;      // the sensor's 20-bit frame length
inline constexpr uint32_t kOffsetUs1455 = 14;                // the engine's exposure offset
inline constexpr uint32_t kMarginLines1455 = 15;             // lines between shutter and frame end
inline constexpr uint32_t kShutterLines1455 = 10;            // the shortest shutter start
inline constexpr uint32_t kLargestFrame1455 = 0xFFFFE;       // the slowest frame of the video mode
inline constexpr uint32_t kRingMargin1455 = 4096;

// One readout of the resolution table: 2448 x 2048 full, 1216 x 1018 binned.
struct Readout1455 {
  uint16_t width, height;
  bool binned;
};
inline constexpr Readout1455 kReadouts1455[] = {{2448, 2048, false}, {1216, 1018, true}};
// The readout of resolution `index` (others as 0).
const Readout1455& ReadoutOf1455(uint8_t index);

// Lines of one triggered readout: the window's height + 60, 1080 binned.
uint32_t TriggerFrameLines1455(uint32_t window_height, bool binned);
// The shortest frame of the window: its height + 46, 1070 binned.
uint32_t VmaxMin1455(uint32_t window_height, bool binned);

// The FPGA registers this sensor's programming writes, by role. Cameras of the same sensor
// on another FPGA number some of them differently and carry their own map.
struct FpgaMap1455 {
  uint16_t ticks_high = 0xEC06, ticks_low = 0xEC10;      // exposure ticks E
  uint16_t readout_high = 0xEC0C, readout_low = 0xEC25;  // readout ticks R
  uint16_t seq_step = 0xEC52;                            // the sequencer step written to
  uint16_t seq_ticks_high = 0xEC44, seq_ticks_low = 0xEC46;
  uint16_t seq_gain_high = 0xEC42, seq_gain_low = 0xEC43;  // a high register of 0: no high row
  std::array<uint16_t, 4> crop{0x0800, 0x0900, 0x0A00, 0x0B00};  // width / 4, height, column / 4, row
  uint16_t crop_column_full = 1;  // the crop's column word in the full readout
  uint16_t crop_column_bias = 4;  // binned: the column word is (x + this) / 4
  std::array<uint16_t, 2> packing{0x5A00, 0x5C00};               // remainder and blocks, blocks x height
  // The frame memory's unit: bytes (slots of image bytes + kRingMargin1455 in the 512 MB
  // memory), or on an FPGA that counts 16-bit words, slots of image words + `ring_margin`
  // in `ring_memory` words.
  bool ring_words = false;
  uint32_t ring_margin = kRingMargin1455;
  uint32_t ring_memory = 0;
};
inline constexpr FpgaMap1455 kFpgaMap1455{};

// The exposure of t us at line length L and the precise value (the shared computation
// with this sensor's clock, offset, margin and 20-bit frame length).
Exposure150F ExposureOf1455(uint32_t time_us, uint32_t line_length, uint32_t precise, uint32_t vmax_min,
                            uint32_t trigger_frame_lines);
// The timing bulk: shutter and frame length inside the sensor's hold, then the engine's
// exposure, offset, readout, loop period and shutter line (17 triples).
HwList TimingList1455(const Exposure150F& e, const FpgaMap1455& map = kFpgaMap1455);

// The strobe delay: in trigger mode the delay itself; in video mode counted back from the
// exposure start (shutter + 4 lines), 1 tick when the delay reaches past it.
uint32_t StrobeDelayTicks1455(bool trigger, uint32_t delay_us, uint32_t shs, uint32_t line_length);
// The strobe duration: in video mode at most the frame less one microsecond.
uint32_t StrobeDurationTicks1455(bool trigger, uint32_t duration_us, uint32_t vmax, uint32_t line_length);
// A tick count at `high` (bits 16-31) and the next register's partner `low` (bits 0-15).
HwList StrobeList1455(uint16_t high, uint16_t low, uint32_t ticks);

// The gain code 200 x log10(g / 100) (g below 100 as 100) on port 0x1004 inside the hold
// (4 triples).
HwList GainList1455(uint32_t gain_percent);
// The sequencer's step `index`: exposure ticks of t - 14 us (3 triples), gain code + 1
// (3 triples).
HwList SequencerExposureList1455(uint16_t index, uint32_t time_us, const FpgaMap1455& map = kFpgaMap1455);
HwList SequencerGainList1455(uint16_t index, uint32_t gain_percent, const FpgaMap1455& map = kFpgaMap1455);

// Line length at 100 %: 996 full / 792 binned on a USB 3 link, else 5200 / 2600 doubled
// deep; and the one a bandwidth asks (even, 2..0xFFFE).
uint32_t LineLengthBase1455(bool usb3, bool binned, bool deep);
uint32_t LineLength1455(uint32_t base, uint8_t percent);
// The line length inside the hold at 0x14 / 0x15 of port 0x1002 (4 triples).
HwList LineLengthList1455(uint32_t line_length);

// Frame-rate bounds (frames per second x 10).
uint32_t MaxPrecise1455(bool trigger, uint32_t trigger_frame_lines, uint32_t line_length, uint32_t vmax_min);
uint32_t MinPrecise1455(bool trigger, uint32_t line_length, uint32_t line_length_base);

// The frame memory of a w x h window: the ring rows (one bulk) and the transfer packing
// in 1024-byte blocks (0x5A00, 0x5C00, written one by one).
struct Ring1455 {
  uint16_t count = 0;
  HwList ring;
  HwList packing;
};
Ring1455 RingOf1455(uint32_t w, uint32_t h, bool deep, bool realtime, const FpgaMap1455& map = kFpgaMap1455);

// The sensor window and the FPGA crop: binned only the crop (4 triples), full the
// sensor window on port 0x1005 and the crop at (1, `crop_row`) (12 triples). The binned
// crop starts at row y + `crop_row`. Cameras of the same sensor on another FPGA crop at
// row 10.
HwList SensorWindowList1455(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool binned, uint32_t crop_row = 9,
                            const FpgaMap1455& map = kFpgaMap1455);

// The region aligned in resolution `index`: 16 columns, at least 256 x 32, no rows.
RoiRect AlignRoi1455(const RoiRect& in, uint8_t index);

// ---- Driver --------------------------------------------------------------------------------

inline constexpr uint32_t kCaps1455 = 0x30000043;
inline constexpr uint16_t kCapsVersion1455 = 0x0500;  // 0x28 joins the word from this revision on rows that say so

// How the FPGA takes the lists. kBridgeTriples: every list as one bulk triple request.
// kBulkPairs: every list as register pairs in one bulk pair request (0xDA). kRegisterList:
// the window, ring, line-length, trigger-switch and sequencer lists one WriteRegister a
// row (pause rows as host sleeps, the first failure ending it), the timing, gain and
// denoise lists still as one pair request.
enum class ListForm1455 : uint8_t { kBridgeTriples, kBulkPairs, kRegisterList };

using Thermometer1455 = HRESULT (*)(RegisterPort& port, int16_t* tenths);
// Strobe ticks of `time_us` in trigger or video mode from the line count it is timed
// against (the shutter for the delay, the frame length for the duration).
using StrobeTicks1455 = uint32_t (*)(bool trigger, uint32_t time_us, uint32_t lines, uint32_t line_length);

// A camera of this sensor: its frame row, FPGA, I/O block and start-up.
struct Row1455 {
  const FrameRow* frame = nullptr;  // open, trailer, capability word, stop form
  const uncooled_a::IoLineRow* io = &kIoLine150F;
  ListForm1455 lists = ListForm1455::kBridgeTriples;
  std::span<const Step> start{};    // empty: 1455's own start-up
  FpgaMap1455 timing{};
  uint32_t crop_row = 9;            // the crop's row word (binned: y + this)
  Thermometer1455 thermometer = nullptr;
  StrobeTicks1455 strobe_delay = StrobeDelayTicks1455;
  StrobeTicks1455 strobe_duration = StrobeDurationTicks1455;
  bool revision_caps = false;       // 0x28 joins the capability word from revision 0x0500
  bool legacy_depth = true;         // the depth switch inside bLegacyInit 0 and 3
  // A refused timing list ends the exposure before the strobe is written again; else the
  // strobe follows the new shutter whatever the list answered.
  bool timing_failure_ends = false;
  // In the register-list form the line-length list ends with 0xEC28 = {USB 3, USB 2}
  // value and is not answered; {0, 0}: no such row.
  std::array<uint16_t, 2> line_pace{};
  // The image block's sharpen and denoise registers; nullptr: the camera has none.
  const cooled_d::RegisterMap* image = nullptr;
  // The denoise list's last pair: the level at this register, or (0) the control value
  // CalcDenoiseCoef answers at the image block's control register.
  uint16_t denoise_level = 0;
  bool colour = false;     // kSrcColour1455 of a start-up that asks: 0x8000 = 8
  bool processor = false;  // kSrcProcessor1455: the camera-side processor set up at start
};

// The row "CModel1455" with the camera's capability word.
extern const Row1455 kCModel1455;

// The 29 denoise pairs of `level` on the row's image block: 28 weights, then the row's
// last pair.
HwList DenoiseList1455(const Row1455& row, uint8_t level);

// The start-up as the camera receives it: standby, depth, the clocks, the 194-row set-up
// in one bulk, the fixed rows, the readout mode, the window, the run rows, the image
// processor, then the trigger switch in a trigger mode and the flush.
std::span<const Step> StartList1455();

// Driver sources and bodies of the rows' start-ups and of the trigger-mode switch and the
// cancel's re-arm under the legacy stop.
inline constexpr uint8_t kSrcMode1455 = 1;         // the trigger mode kept
inline constexpr uint8_t kSrcMixed1455 = 2;        // 1 with the mixed trigger
inline constexpr uint8_t kSrcColour1455 = 3;       // the row's colour flag
inline constexpr uint8_t kSrcProcessor1455 = 4;    // the row's processor flag
inline constexpr uint16_t kBodyWindow1455 = 1;     // the window of the current readout at 0, 0
inline constexpr uint16_t kBodySyncOn1455 = 2;     // the sensor's trigger switch on
inline constexpr uint16_t kBodySyncOff1455 = 3;
inline constexpr uint16_t kBodySource1455 = 4;     // the trigger source kept
inline constexpr uint16_t kBodySoftware1455 = 5;   // the software trigger source
inline constexpr uint16_t kBodyIsp1455 = 6;        // the image processor, Bayer 4, interpolation 2
inline constexpr uint16_t kBodyCount1455 = 7;      // one frame per trigger
std::span<const Step> TriggerModeList1455();
const StepList& RearmList1455();

// Threads: the exposure, strobe and window values are relaxed atomics, so a reader on
// another thread (the temperature, the bounds) never tears them; the camera object
// serialises the setters.
class CModel1455 : public uncooled_a::UncooledModel<CModel1455>,
                   public CIoUsb,
                   public uncooled_a::IoLineDriver,
                   public StepHooks {
 public:
  CModel1455(const Row1455& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1455() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSharpen(int32_t strength) override;
  HRESULT SetDenoise(uint8_t level) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- I/O mix-in ----------------------------------------------------------------------
  HRESULT SetStrobeDelayTime(int32_t microseconds) override;
  HRESULT SetStrobeDuration(int32_t microseconds) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SetTriggerSync(on); }
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  // The sensor's trigger bytes, 5 ms, the sensor running again and 0xEC00 = on. As bridge
  // triples the bytes are not answered and the first failure of the last two is; as pairs
  // the rows before the pause go in one pair request and each row after it alone, the
  // first failure answered; as a register list every row in turn.
  HRESULT SetTriggerSync(bool on);
  // The window (w x h kept) with its frame ring and a flush; nothing answered.
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The ring in one list (not answered), then the packing words one by one.
  void ConfigDdrFrames(uint32_t w, uint32_t h);

  const Row1455& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t line_length_base() const { return m_line_base.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t vmax_min() const { return m_vmax_min.load(std::memory_order_relaxed); }
  uint32_t vmax() const { return m_vmax.load(std::memory_order_relaxed); }
  uint32_t shs() const { return m_shs.load(std::memory_order_relaxed); }
  uint32_t trigger_frame_lines() const { return m_trigger_frame_lines.load(std::memory_order_relaxed); }
  uint32_t strobe_delay() const { return m_strobe_delay.load(std::memory_order_relaxed); }
  uint32_t strobe_duration() const { return m_strobe_duration.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count.load(std::memory_order_relaxed); }

 private:
  uint8_t index() const { return uint8_t(m_resolution_link); }
  bool binned() const { return index() == 1; }
  HRESULT WriteStrobeDelayNow();
  HRESULT WriteStrobeDurationNow();
  // The timing, gain and denoise lists, and the other lists, in the row's form.
  HRESULT SendBulk(const HwList& list);
  HRESULT SendList(const HwList& list);

  const Row1455& m_row;
  std::atomic<uint32_t> m_line_length{996};
  std::atomic<uint32_t> m_line_base{996};
  std::atomic<uint32_t> m_window_w{2448};
  std::atomic<uint32_t> m_window_h{2048};
  std::atomic<uint32_t> m_vmax_min{2094};
  std::atomic<uint32_t> m_shs{kShutterLines1455};
  std::atomic<uint32_t> m_vmax{0};
  std::atomic<uint32_t> m_trigger_frame_lines{2108};
  std::atomic<uint32_t> m_strobe_delay{0};
  std::atomic<uint32_t> m_strobe_duration{0};
  std::atomic<uint16_t> m_ring_count{0};
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_c
