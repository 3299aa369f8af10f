// Cameras 1519 (CPid1519), 14C4 (CPid14C4, colour) and 1431 (CPid1431, colour), USB 2
// twins 0x151A, 0x14C5 and 0x1432: 3840 x 2160 sensors with a 1920 x 1080 readout, on their
// own 16-bit sensor-bus addresses, while the FPGA makes the line and frame timing from a
// 24 MHz clock: line length (0x0700), frame length (0x0500 / 0x0600), the exposure and the
// readout go to FPGA registers, the sensor takes the shutter line, gain, window, black
// level and conversion gain. 1519 and 14C4 (chip id 0x678E) send their lists as bulk
// triples; 1431 (chip id 0x585A) drives another sensor of that size with the same logic,
// sensor lists as one 0xDB pair request and FPGA lists as 0xDA pairs. What the three
// differ in is the row (OpenUSB678E is this family's open, 1431 takes OpenUSB585A), and so
// are the FPGA's register map, its timing clock and what its line lengths count, how lists
// travel, and whether conversion gain, bandwidth and start write the gain again.
//
// Arithmetic as free functions over the values they read (no register traffic): the
// exposure's lines, frame, shutter and tick counts, gain codes, line length, window and
// readout-mode rows, the region grid.
//
// Rules every function keeps: tick counts in 64 bits, saturated at the width of their
// registers (the rest of the frame never below 0); no division by a precise value or a line
// length of 0 (the frame is then the shortest one, the lines 0 counted as 1); a gain below
// 100 % counts as 100 %. Every sequence that halts the stream starts it again on every
// exit (the step lists' closing sections).
//
// Not a row of Cm2807Driver (cm2807_driver.h), whose 0x585A sensor 1431 drives at the same
// 24 MHz: these rows choose the FPGA map, list transport and gain re-writes over this
// family's exposure, window and readout rows, where the CM2807 pair runs the group-2 set-up
// with its own tables, ring and sequencer entry.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes bandwidth, window or
// depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"
#include "models/common/service_aliases.h"

namespace ostrel::models::uncooled_e {

inline constexpr double kClock1519 = 24.0;               // timing clock, MHz: line lengths and FPGA ticks
inline constexpr uint32_t kNumerator1519 = 240000000;    // the clock x 10 (precise is frames per second x 10)
inline constexpr uint32_t kCaps1519 = 0x30000803;        // GetCaps30000803: no loop trigger
inline constexpr uint32_t kWidth1519 = 3840;
inline constexpr uint32_t kHeight1519 = 2160;
inline constexpr uint32_t kShutterMargin1519 = 6;        // the exposure's lines between shutter and frame end
inline constexpr uint32_t kStepMargin1519 = 8;           // a sequencer step's
inline constexpr uint32_t kStepFrameMax1519 = 0xFFFFF;   // a sequencer step's frame, at most
inline constexpr uint16_t kThermometerFrom1519 = 1024;   // revisions from here read the sensor's thermometer

// The open of the 0x678E boards: the chip-id poll at 0xFF00, the capability byte (request
// 0x10), the revision word at 0xFE00, whose read answers the open.
inline constexpr uncooled_d::ServiceOpen OpenUSB678E{0x678E, uncooled_d::kOpenFf00ByteFe00};

// How a row's lists reach the camera.
enum class ListForm1519 : uint8_t {
  kTriples,   // one bulk triple request (0x22) with sensor, FPGA and wait rows
  kPairs,     // sensor rows as one 0xDB pair request, FPGA rows as one 0xDA pair request
  kRowByRow,  // sensor rows one by one (request 0x26), then FPGA rows one by one; the first
              // failed write ends its part, a failed sensor part ends the list
};

// Where a row's FPGA keeps the stream, readout mode, timing, window, exposure and packing.
struct Map1519 {
  uint16_t stream = 0x0100;                                 // 0 stopped, 0xFFFF running
  uint16_t mode = 0x0400;                                   // the readout mode index
  uint16_t line_length = 0x0700;
  std::array<uint16_t, 2> frame{0x0500, 0x0600};            // V, bits 16-31 and 0-15
  std::array<uint16_t, 4> window{0x0800, 0x0900, 0x0A00, 0x0B00};  // w / 4, h, x, y
  std::array<uint16_t, 2> ticks{0xEC06, 0xEC10};            // X
  std::array<uint16_t, 2> start{0xEC30, 0xEC31};            // L x s
  std::array<uint16_t, 3> rest{0xEC24, 0xEC0C, 0xEC25};     // U, bits 32-47, 16-31, 0-15
  std::array<uint16_t, 2> line_packing{0x5A00, 0x5C00};     // per-line packing word, rows
  // A sequencer step's ticks (high, low), offset, frame (high, low) and L x offset (high, low).
  std::array<uint16_t, 7> step{0xEC44, 0xEC46, 0xEC48, 0xEC49, 0xEC4A, 0xEC40, 0xEC41};
};

// A row's timing clock and what its line lengths and frame rest count.
struct Timing1519 {
  double clock = 24.0;                                      // MHz
  uint32_t numerator = 240000000;                           // the clock x 10
  std::array<uint32_t, 3> usb3_lines{240, 480, 179};        // 100 %: full readout, deep, second readout
  std::array<uint32_t, 2> usb2_lines{2700, 1342};           // full, second readout; doubled deep
  std::array<uint32_t, 2> rest_frame{4650, 3570};           // K of the rest of the frame by mode
  bool rest_less_exposure = true;                           // U = (V + K) L - L s - X, else (V + K) L
  uint32_t step_margin = 8;                                 // a sequencer step's lines past V
  uint32_t step_frame_max = 0xFFFFF;                        // a sequencer step's frame, at most
};

struct Row1519 {
  FrameRow frame{};
  ListForm1519 form = ListForm1519::kTriples;
  uncooled_a::IoLineRow io{};
  std::span<const Step> start{};                          // InitSensor
  std::array<std::span<const uint16_t>, 2> modes{};       // readout-mode sensor pairs by mode
  uint16_t gain_reg = 0x3070;                             // the gain code's low byte; bits 8-10 at + 1
  bool gain_follows_cg = true;                            // the conversion gain's factor 1.67 in the gain
  uint16_t crop_x = 1;                                    // the window's x word at the full readout
  uint32_t line_packing_below = 0;                        // revisions below this pack per line; 0: none
  bool still_switch = true;
  IspStateList isp_state{};
  Map1519 map{};
  Timing1519 timing{};
  uint16_t cg_reg = 0x3030;                               // the conversion-gain switch
  bool cg_rewrites_gain = true;                           // the gain written again after it (answers)
  bool bandwidth_rewrites_gain = true;                    // SetBandwidth ends with the gain (answers)
  bool start_reapplies = true;                            // StartSensor: exposure, gain and flush
  uint32_t thermometer_from = kThermometerFrom1519;       // revisions from here: the sensor's; 0x10000: never
};
inline const FrameRow& FrameRowOf(const Row1519& row) { return row.frame; }
const Row1519& RowCPid1519();  // records 612-613
const Row1519& RowCPid1431();  // records 614-615
const Row1519& RowCPid14C4();  // records 616-617
// 1373: another 3840 x 2160 sensor with its own start and gain rows, its FPGA timing at
// 30 MHz on another register map, lists row by row; the same class runs it.
const Row1519& RowCPid1373();  // records 821-822

// ---- Exposure -------------------------------------------------------------------------

struct ExposureInputs1519 {
  uint32_t time_us = 0;
  uint32_t line_length = 0;  // L
  uint32_t precise = 0;      // frames per second x 10; 0: the shortest frame
  uint32_t min_frame = 0;
  uint8_t mode = 0;          // the readout mode (K of the rest of the frame)
  Timing1519 timing{};       // the row's clock and frame rest
};

struct Exposure1519 {
  uint32_t ticks = 0;     // X, saturated at 32 bits
  uint32_t lines = 0;     // n, at least 1
  uint32_t frame = 0;     // V
  uint32_t shutter = 0;   // s
  uint32_t start = 0;     // L x s, the registers' 32 bits
  uint64_t rest = 0;      // U = (V + K) x L - L x s - X, at least 0, saturated at 48 bits
  friend bool operator==(const Exposure1519&, const Exposure1519&) = default;
};

// The frame the precise value asks for (clock x 10 / (P x L)), at least the minimum.
uint32_t FrameLength1519(uint32_t line_length, uint32_t precise, uint32_t min_frame, const Timing1519& timing = {});
// X = t x clock; n = X / L + 0.5 (0 past 32 bits and for L 0), at least 1; past V - 6 lines
// the frame is n + 6 (32 bits at most) with the shutter at 6.
Exposure1519 ExposureOf1519(const ExposureInputs1519& in);
// A sequencer step: the same lines, past V - margin the frame n + margin (at most the row's
// step frame) with the offset at the margin (1519: 8 and 0xFFFFF).
Exposure1519 StepExposureOf1519(const ExposureInputs1519& in);
// The 14 rows: the shutter inside the sensor hold, the FPGA frame, ticks, L x s and U.
HwList ExposureList1519(const Exposure1519& e, const Map1519& map = {});
// A step's 8 rows: the step, ticks, offset, frame and L x offset.
HwList SequencerExposureList1519(uint32_t step, const Exposure1519& e, const Map1519& map = {});

// ---- Gain, line length, window ----------------------------------------------------------

// The code's two bytes at `reg` and `reg` + 1 inside the sensor hold.
HwList GainList1519(uint16_t reg, uint16_t code);
// The line length at 100 % by record, mode and depth, and the shortest frame by mode.
uint32_t LineLengthBase1519(bool usb3, uint8_t mode, bool deep, const Timing1519& timing = {});
uint32_t MinFrame1519(uint8_t mode, uint32_t window_h);
// The mode's sensor rows.
HwList ReadoutModeList1519(const Row1519& row, uint8_t mode);
// Full readout: the sensor window (x, w + 48, y, h + 48) and the FPGA words (crop x of the
// row, row 21); the 1920 x 1080 readout: the FPGA crop alone.
HwList WindowList1519(const Row1519& row, uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The region grid: 16 columns, 4 rows, at least 304 x 372 at the full readout; the other
// readout only rounds.
RoiRect AlignRoi1519(uint8_t mode, const RoiRect& rect);
// The mode's full size.
uint32_t ModeWidth1519(uint8_t mode);
uint32_t ModeHeight1519(uint8_t mode);
// The sensor thermometer's raw word in tenths: raw x 175 / 65535 - 45 degrees.
int16_t SensorTenths1519(uint16_t raw);

// The start lists.
std::span<const ListTriple> StartTableS1();
std::span<const uint16_t> StartTableS2();

// ---- Driver ---------------------------------------------------------------------------------

class CPid1519 : public uncooled_a::UncooledModel<CPid1519>,
                 public CIoUsb,
                 public uncooled_a::IoLineDriver,
                 public StepHooks {
 public:
  CPid1519(const Row1519& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid1519() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetPixelFormat(uint8_t previous) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  // From the revision threshold on the sensor's thermometer, below it the board's; a
  // reading at or below absolute zero is refused with E_FAIL, the value untouched.
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  IspStateList GetIspState() override { return m_row.isp_state; }

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  // The rows without a still switch answer 0 and write nothing.
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  // On: 0x0100 = 0 (stream stopped), the flush, 0xEC00 = 1; off: the flush, 0x0100 =
  // 0xFFFF, 0xEC00 = 0. The first failure ends it.
  HRESULT IoLineTriggerWriter(bool on) override;
  // Count 0: the trigger off and on again under the legacy stop; the stream is started
  // again whichever step fails, and the failure is answered.
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  // Own operations. A list in the row's form: the FPGA rows' result where there are any.
  HRESULT SendList(const HwList& list);
  // The mode's sensor rows (not answered), 0x0400 = mode, the mode's whole window.
  void ApplyReadoutMode();
  // The window kept, its rows (not answered), the frame memory.
  void ProgramWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The ring (not answered), its count kept, then the packing words; the last one answers.
  HRESULT ProgramFrameRing(uint32_t w, uint32_t h);

  const Row1519& row() const { return m_row; }
  uint8_t mode() const { return uint8_t(m_resolution) == 1 ? 1 : 0; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t reference_line() const { return m_reference_line.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count.load(std::memory_order_relaxed); }

 private:
  ExposureInputs1519 Inputs(uint32_t time) const;
  bool HighConversionGain() const;
  void ChangeDepth();

  const Row1519& m_row;
  std::atomic<uint32_t> m_line_length{240};
  std::atomic<uint32_t> m_reference_line{240};
  std::atomic<uint32_t> m_window_w{kWidth1519};
  std::atomic<uint32_t> m_window_h{kHeight1519};
  std::atomic<uint32_t> m_min_frame{2250};
  std::atomic<uint16_t> m_ring_count{0};
  std::atomic<uint8_t> m_realtime_on{0};
  // The still switch's arguments, for its step list's bodies.
  uint8_t m_still_index = 0;
  bool m_still_entering = false;
  bool m_still_raw = false;
};

}  // namespace ostrel::models::uncooled_e
