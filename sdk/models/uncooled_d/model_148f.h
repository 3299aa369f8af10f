// The 1600 x 1100 sensor family of this group: CPid148F (monochrome), CPid1402 (colour,
// its groups sent as register pairs, camera-side sharpening and denoise), CPid148D
// (colour, with the still switch) and CPid1404 (1402's design without the camera-side
// image processor: no processor start, the plain window width word, and a refused
// trigger sync ends a start in trigger mode). The sensor counts lines of a 74.0371 MHz clock and is
// written through the FPGA's page window (0x1000 + page, offset << 8 | data); the FPGA
// counts exposure, the wait before readout, the frame period, strobe and sequencer in
// ticks of its 50 MHz I/O clock. One class over its rows: what sets the members apart
// (triples or pairs, the wait's minimum lines, the window words, the line-block form,
// the start-up's ending, the stream pause, the trigger-sync word) is data.
//
// The arithmetic and the register lists are free functions over the values they need,
// so that the 1920 x 1080 family of this group, which runs the same bodies, calls them
// with its own numbers. The 1600 x 1100 bridge-triple camera of the previous group
// (model_150f) supplies the shutter, strobe, gain and line-length bodies these share.
//
// Rules every body keeps: tick counts in 64 bits, saturated at their 32-bit registers;
// no division by a precise value or a line length of 0 (the frame runs at its shortest,
// the vmaxMin frame, with that frame's period, until both are known); an exposure at or
// below the 5 us offset is 0 ticks and one line, never t - 5 wrapped.
//
// Not a row of CModel150F (common/model_150f.h, same sensor, whose shutter, strobe, gain
// and line-length bodies it calls): its exposure adds the wait before readout, and its
// rows' pair lists, camera processing, ISP state and still switch are paths 150F lacks.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes strobe, trigger,
// bandwidth or window: the members those paths share are relaxed atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/sensor/cio_usb.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/common/io_family_timing.h"
#include "models/common/onboard_isp.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"
#include "models/common/model_150f.h"

namespace ostrel::models::uncooled_d {

inline constexpr double kSensorClock148F = uncooled_c::kPixelClock150F;  // 74.0371 MHz
inline constexpr uint32_t kFrameNumerator148F = uncooled_c::kFrameNumerator150F;
inline constexpr uint32_t kCaps148F = 0x30000043;
inline constexpr uint32_t kOffsetUs148F = 5;
inline constexpr uint32_t kMargin148F = 12;
// From this FPGA version on the line blocks are counted over the whole frame.
inline constexpr uint16_t kWholeFrameBlocks148F = 0x0802;

// How a member's start-up ends: one group with the camera's 25 ms pause; single writes
// with the camera-side processor started before 0xEE00 and 0xEC32; single writes
// without the processor, 0xEC32 before 0xEE00.
enum class StartEnding148F : uint8_t { kGroup, kSingleWithIsp, kSingleNoIsp };

struct Row148F {
  std::string_view label;                       // the roster's frame row
  uncooled_a::IoLineRow io = uncooled_a::kIoLine541a;  // its form: triples, or pairs by 0xDA
  uint32_t wait_lines = 17;                     // W: the shortest wait before readout, lines
  uint8_t window_w_add = 8;                     // sensor horizontal size = w + this
  uint8_t window_units_add = 0;                 // 0x0800 = w / 4 + this
  uint16_t window_b = 0x22;                     // 0x0B00
  bool old_blocks_only = false;                 // line blocks by line whatever the FPGA
  bool sequencer_gain_clear = true;             // 0xEC42 = 0 before the step's gain code
  StartEnding148F ending = StartEnding148F::kGroup;
  onboard_isp::IspCodes isp{};
  bool sync_readout_word = false;               // page 4 0x30 = 0x31 + 2 x on in the trigger sync
  bool legacy_hold = false;                     // bLegacyInit(0) / (3) where the others Pause(1) / (0)
  bool sync_on_every_trigger_mode = false;      // trigger sync on entering modes 1 and 2 from any mode
  bool start_sync_failure_ignored = false;      // a refused trigger sync does not end the start
  uint16_t caps_extra_from = 0;                 // 0x28 joins the feature word from this version; 0: never
  bool isp_state = false;                       // two entries, both set
  bool still_switch = false;                    // the processor off for a still, flushed
  bool camera_processing = false;               // sharpening 0x2A00 / 0x2B00, denoise 0x8000 ... 0x9C00
};

extern const Row148F kCUd12;  // CPid148F
extern const Row148F kCUd13;  // CPid1402
extern const Row148F kCUd14;  // CPid148D
extern const Row148F kCUd11;  // CPid1404

// The roster's frame row of `row` (open form O1, chip id 0x432A, trailer F1, stop S1).
const FrameRow& FrameRowOf(const Row148F& row);

// ---- Arithmetic --------------------------------------------------------------------------

struct ExposureInputs148F {
  uint32_t time_us = 0;
  uint32_t line_length = 640;   // L
  uint32_t precise = 0;         // frames per second x 10; 0 before the first frame-rate set
  uint32_t vmax_min = 1172;
  uint32_t window_h = 1100;
  uint32_t wait_lines = 17;     // W
  bool trigger = false;
  uint32_t strobe_delay = 0;    // us, as last requested
  uint32_t strobe_duration = 0;
  double io_clock = 50.0;
};

struct Exposure148F {
  uint32_t lines = 0;        // at least 1
  uint32_t rate_frame = 0;   // the frame length the precise value asks (logged), at least vmaxMin
  uint32_t vmax = 0;         // lines + 12 past the frame, at most 24 bits
  uint32_t shs = 0;
  uint64_t expo_ticks = 0;   // (t - 5) x K
  uint64_t five_ticks = 0;   // 5 us
  uint64_t wait_ticks = 0;   // readout time less the exposure, at least W lines
  uint64_t period_ticks = 0; // 10,000,000 / precise us; precise 0: the vmaxMin frame's time
  uint64_t delay_ticks = 0;  // strobe delay as the new frame places it
  uint64_t duration_ticks = 0;
  friend bool operator==(const Exposure148F&, const Exposure148F&) = default;
};
Exposure148F ExposureOf148F(const ExposureInputs148F& in);

// The exposure's writes: the shutter and frame length inside the hold, the engine
// (exposure, 5 us, wait, period, shutter line), then the strobe delay and the duration.
// One group in the triple form; the pair form sends them as three (17, 2, 2 rows).
struct ExposureLists148F {
  HwList timing;  // 17 rows
  HwList delay;   // 0xEC1C / 0xEC1D
  HwList duration;  // 0xEC20 / 0xEC21
};
ExposureLists148F ExposureListsOf148F(const Exposure148F& e);

// The window group: page 3 mode 0x03, x (13 bits), y (12), w + `window_w_add` (13),
// h + 8 (12), low byte first; then 0x0800 = w / 4 (+ 1 on one member), 0x0900 = h,
// 0x0A00 = 1, 0x0B00.
HwList SensorWindow148F(const Row148F& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The frame-memory ring (five rows, one group) and the line blocks written one by one:
// per line (0x5A00 = rest x 256 + whole 1024-byte blocks, 0x5C00 = blocks x h) before
// FPGA 0x0802 or on a member that always does so, else over the frame (0x5A00, 0x5C00,
// 0x5E00 from (w x h / 16, deep / 8) + 4 units of 64).
Ring DdrFrames148F(const Row148F& row, uint32_t w, uint32_t h, bool deep, bool realtime, uint16_t fpga_version);

// What a bandwidth percentage sets: vmaxMin = window height + 76, the line length at
// 100 % (USB 3: 640; USB 2: 3320, 6640 deep) and the line length (even, 2 to 0xFFFE).
struct Bandwidth148F {
  uint32_t vmax_min = 0;
  uint32_t base = 0;
  uint32_t line_length = 0;
  friend bool operator==(const Bandwidth148F&, const Bandwidth148F&) = default;
};
Bandwidth148F BandwidthOf148F(uint32_t window_h, bool usb3, bool deep, uint8_t percent);

// The trigger sync group: standby, stop, inside the hold the sensor's trigger operation
// (and on the colour members the readout word 0x31 + 2 x on), standby off, 0xEC00 = on,
// a 10 ms camera pause.
HwList TriggerSyncList148F(const Row148F& row, bool on);

// Precise bounds (frames per second x 10). In trigger mode one readout of window height +
// 100 lines follows another, and the slowest is 65535 lines plus 15 s.
uint32_t MaxPrecise148F(bool trigger, uint32_t window_h, uint32_t line_length, uint32_t vmax_min);
uint32_t MinPrecise148F(bool trigger, uint32_t line_length, uint32_t base);

// The sequencer step's gain: the step, 0xEC42 = 0 where the member clears it, 0xEC43 =
// the gain code + 1.
HwList SequencerGainList148F(const Row148F& row, uint32_t step, uint32_t gain_percent);

// ---- Start-up tables -----------------------------------------------------------------------

// Table A: 164 sensor rows, the rows the cameras are known to receive first and last
// verbatim and between them placeholders (offsets 0xF0-0xFF of pages 0x02-0x19, never a
// register the driver writes).
std::span<const HwTriple> StartTable148F();
// The eleven rows after the clocks, the sample depth first.
HwList StartFixedList148F(bool deep);

// ---- Driver ------------------------------------------------------------------------------

class CPid148F : public uncooled_a::UncooledModel<CPid148F>, public CIoUsb, public uncooled_a::IoLineDriver {
 public:
  CPid148F(const Row148F& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid148F() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t mode) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetRealtime(uint8_t mode) override;
  IspStateList GetIspState() override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT SetSharpen(int32_t strength) override;
  HRESULT SetDenoise(uint8_t strength) override;

  // ---- I/O mix-in ----------------------------------------------------------------------
  HRESULT SetStrobeDelayTime(int32_t microseconds) override;
  HRESULT SetStrobeDuration(int32_t microseconds) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SetTriggerSync(on); }
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // Own operations.
  HRESULT SetTriggerSync(bool on);
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  void ConfigDdrFrames(uint32_t w, uint32_t h);

  const Row148F& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t line_length_base() const { return m_line_length_base.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t vmax_min() const { return m_vmax_min.load(std::memory_order_relaxed); }
  uint32_t vmax() const { return m_vmax.load(std::memory_order_relaxed); }
  uint32_t shs() const { return m_shs.load(std::memory_order_relaxed); }
  uint32_t strobe_delay() const { return m_strobe_delay.load(std::memory_order_relaxed); }
  uint32_t strobe_duration() const { return m_strobe_duration.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count.load(std::memory_order_relaxed); }

 private:
  class Steps;
  // One group in the member's form: triples with their camera pauses, or the rows as one
  // pair request followed by the pauses on the host.
  HRESULT SendGroup(const HwList& list);
  // A 32-bit tick count at `high` (bits 16-31) and `high` + 1, saturated, as one group.
  HRESULT SendTicks(uint16_t high, uint64_t ticks);
  const OstrelResolution& RowSize() const;

  const Row148F& m_row;
  std::atomic<uint32_t> m_line_length{640};
  std::atomic<uint32_t> m_line_length_base{640};
  std::atomic<uint32_t> m_window_w{1600};
  std::atomic<uint32_t> m_window_h{1100};
  std::atomic<uint32_t> m_vmax_min{1172};
  std::atomic<uint32_t> m_shs{12};
  std::atomic<uint32_t> m_vmax{0};
  std::atomic<uint32_t> m_strobe_delay{0};
  std::atomic<uint32_t> m_strobe_duration{0};
  std::atomic<uint16_t> m_ring_count{0};
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_d
