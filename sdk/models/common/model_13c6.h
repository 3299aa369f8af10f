// Cameras 13C6 (CPid13C6), 13B5 (CPid13B5) and 13D0 (CPid13D0), USB 2 twins 0x13C7, 0x13B6
// and 0x13D1: the 800 x 620 sensor on chip id 0x426A behind the FPGA's window registers
// 0x1002-0x1019, its hold at bank 0x1002 register 0x34. Lines at 74.25 MHz; the I/O
// block's exposure, offset and readout time in ticks of 50 a microsecond; frame memory,
// software and external trigger with frame counts, the exposure and gain sequencer, the
// on-chip thermometer. One readout (no binning, no still switch).
//
// The FPGA comes in two register maps (A: 13C6, 13D0; B: 13B5): the exposure, readout,
// output-window, line-packing and sequencer registers and the open's registers are the
// row's, as are the models' start tables, line-length bases, frame floor, exposure margin
// and trigger word, so a further board with this sensor is a further row.
//
// Arithmetic as free functions over the values they read (no register traffic): exposure,
// gain, line length, window, frame memory. Rules they keep: tick counts in 64 bits,
// saturated at the 32 bits their two registers carry; the frame length saturated at the
// sensor's 24 bits; no division by a precise value or a line length of 0 (the frame is
// then the shortest); a gain below 100 % counts as 100 %.
//
// Not a row of CModel120B, whose row kCModel1264 is the other 800 x 620 camera with its
// hold at 2:0x34: another chip id (0x426A) with its own start tables, exposure and gain
// functions, the I/O block at 50 ticks and two FPGA maps by row, where 1264 runs 120B's
// bodies at 48.001 MHz on the older interface.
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
#include <string_view>

#include "base/sensor/cio_usb.h"
#include "base/sensor/register_port.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_e {

inline constexpr double kSensorClock13c6 = 74.25;  // line clocks a microsecond
inline constexpr double kIoClock13c6 = 50.0;       // I/O block ticks a microsecond
inline constexpr uint32_t kOffsetUs13c6 = 5;       // the exposure the sensor adds itself
inline constexpr uint32_t kMaxFrame13c6 = 0xFFFFFF;  // VMAX's three bytes
inline constexpr uint32_t kReadoutExtra13c6 = 60;  // the readout time reads window height + this lines
inline constexpr uint32_t kWidth13c6 = 800;
inline constexpr uint32_t kHeight13c6 = 620;
inline constexpr uint32_t kCaps13c6 = 0x30000003;

// The FPGA registers of one register map.
struct Map13c6 {
  uncooled_a::TickRegisters exposure{{0xEC06, 0xEC10, 0}};    // the exposure's ticks
  uncooled_a::TickRegisters readout{{0xEC0C, 0xEC25, 0}};     // the readout time's ticks
  std::array<uint16_t, 4> output{0x0800, 0x0900, 0x0A00, 0x0B00};  // width / 4, height, 2, 30
  bool line_packing = false;  // packing per line (0x5C00 / 0x5E00), else of the whole frame (0x5A00 / 0x5C00)
};
inline constexpr Map13c6 kMapA13c6{};
inline constexpr Map13c6 kMapB13c6{.exposure = {{0xEC05, 0xEC06, 0}},
                                   .readout = {{0xEC24, 0xEC25, 0}},
                                   .output = {0xA200, 0xA400, 0xA600, 0xA800},
                                   .line_packing = true};

// The I/O block of each map: the software pulse and the sequencer's steps as one pair
// request; a continuous count leaves the sensor's trigger mode.
inline constexpr uncooled_a::IoLineRow kIoMapA13c6{.ticks_per_us = kIoClock13c6,
                                                   .form = uncooled_a::IoListForm::kPairs,
                                                   .continuous = uncooled_a::ContinuousRule::kLeaveTriggerMode};
inline constexpr uncooled_a::IoLineRow kIoMapB13c6{.ticks_per_us = kIoClock13c6,
                                                   .form = uncooled_a::IoListForm::kPairs,
                                                   .continuous = uncooled_a::ContinuousRule::kLeaveTriggerMode,
                                                   .step_exposure = {{0xEC41, 0xEC42, 0}},
                                                   .step_gain = 0xEC40};

// The line length at 100 %: {8-bit, deep} per record.
struct LineBases13c6 {
  std::array<uint32_t, 2> usb3{};
  std::array<uint32_t, 2> usb2{};
};

enum class Thermometer13c6 : uint8_t { k128A, k3E8A };

struct Row13c6 {
  FrameRow frame{};
  Map13c6 map{};
  uncooled_a::IoLineRow io{};
  uint32_t margin = 25;       // lines between the exposure's end and the frame's end
  uint32_t floor_extra = 120; // the VMAX floor: window height + this
  LineBases13c6 bases{};
  uint32_t initial_line = 134;   // HMAX and base before the first bandwidth set
  uint16_t trigger_word = 0x3061;  // bank 0x1004 register 0x30 off; + 2 in trigger mode
  bool sensor_depth = false;  // the sensor's depth rows follow the pixel format
  uncooled_a::PulseForm start_pulse = uncooled_a::PulseForm::kOneList;  // the start's software pulse
  Thermometer13c6 thermometer = Thermometer13c6::k128A;
  std::span<const Step> start{};  // InitSensor
  // From this firmware revision on the sensor runs at a quarter of its clock (74.25 / 4 MHz)
  // in every timing formula, and its line lengths at 100 % are `slow_bases`; 0: never.
  uint16_t slow_clock_from = 0;
  LineBases13c6 slow_bases{};
};

const Row13c6& RowCPid13C6();
const Row13c6& RowCPid13B5();
const Row13c6& RowCPid13D0();

// ---- Start tables -----------------------------------------------------------------------------

// The start-up's whole-window body, for the rows' own start-ups too.
inline constexpr uint16_t kBodyWindow13c6 = 1;

// Table B: the sensor's clocks.
inline constexpr ListTriple kTableB13c6[] = {step::Pair(0x1004, 0x2050), step::Pair(0x1004, 0x2116),
                                             step::Pair(0x1004, 0x2450), step::Pair(0x1004, 0x2516)};

// Table A: 108 rows (13C6) or 111 rows (13B5, 13D0), from bank 0x1002 to 0x1019.
std::span<const ListTriple> StartTableA13c6();
std::span<const ListTriple> StartTableA13b5();

// ---- Exposure ---------------------------------------------------------------------------

struct ExposureInputs13c6 {
  uint32_t time_us = 0;
  uint32_t line_length = 0;  // HMAX, sensor clocks
  uint32_t precise = 0;      // frames per second x 10; 0 before the first frame-rate set
  uint32_t min_frame = 0;    // the VMAX floor
  uint32_t window_h = 0;
  uint32_t margin = 25;
  double sensor_clock = kSensorClock13c6;  // line clocks a microsecond
};

struct Exposure13c6 {
  uint32_t rate_frame = 0;     // the frame rate's frame length, at least the floor
  uint32_t lines = 0;          // the exposure in lines, at least 1
  uint32_t frame = 0;          // VMAX
  uint32_t shutter = 0;        // SHS: VMAX - lines, or the margin when the exposure fills the frame
  uint32_t ticks = 0;          // (t - 5) x 50, saturated at 32 bits
  uint32_t readout_ticks = 0;  // HMAX x 50 x (H + 60) / 74.25, saturated at 32 bits
  friend bool operator==(const Exposure13c6&, const Exposure13c6&) = default;
};
Exposure13c6 ExposureOf13c6(const ExposureInputs13c6& in);
// The 13 pairs: shutter and frame length inside the hold, the exposure's ticks, the
// offset's 250 ticks, the readout time, on the map's registers.
HwList ExposureList13c6(const Map13c6& map, const Exposure13c6& e);
// A sequencer step's exposure: (t - 5) x 50 ticks.
HwList SequencerExposureList13c6(const uncooled_a::IoLineRow& io, uint32_t step, uint32_t time_us);
// The gain code (0.1 dB) at bank 0x1007 registers 0x14 (bits 0-7) and 0x15 (bit 8), held.
HwList GainList13c6(uint32_t gain_percent);

// ---- Line length, window, frame memory -------------------------------------------------------

// The sensor clock (MHz) of a row at firmware revision `version`.
double SensorClock13c6(const Row13c6& row, uint16_t version);
uint32_t LineLengthBase13c6(const Row13c6& row, bool usb3, bool deep, uint16_t version = 0);
// HMAX's two bytes at bank 0x1002 registers 0xD8 / 0xD9 inside the hold.
HwList LineLengthList13c6(uint32_t line_length);
// The sensor window (bank 0x1003: x, y, w + 12, ((h + 20) & ~15) + 16) and the FPGA's
// output window on the map's registers.
HwList WindowList13c6(const Map13c6& map, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

struct FrameMemory13c6 {
  uint16_t depth = 0;  // frames in the ring, kept for the real-time switch
  HwList ring;         // 0xB600-0xBE00, one pair request
  std::array<HwTriple, 2> packing{};  // two writes, the second one answers
};
FrameMemory13c6 FrameMemoryOf13c6(const Map13c6& map, uint32_t w, uint32_t h, bool deep, bool realtime);

// The region grid: 16 columns, 4 rows, at least 256 x 32.
inline constexpr RoiGrid kRoiGrid13c6{.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32};

// The on-chip thermometer at 0x3E8A (low byte) / 0x3E8B (high byte) after bank 0x1007
// register 0x88 is pulsed: (246.312 - raw x 0.304) x 10. The first failed transfer is
// answered and `out` left as it was.
HRESULT ReadTemp3E8A(RegisterPort& port, int16_t* out);

// ---- Driver -----------------------------------------------------------------------------------

class CPid13C6 : public uncooled_a::UncooledModel<CPid13C6>,
                 public CIoUsb,
                 public uncooled_a::IoLineDriver,
                 public StepHooks {
 public:
  CPid13C6(const Row13c6& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid13C6() override;

  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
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
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- Step hooks ---------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SwitchTrigger(on); }
  // Count 0: trigger mode left and entered again under the legacy stop, which is lifted
  // on every exit; the first failure is answered.
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // The sensor's trigger switch (standby, trigger mode, hold) and 0xEC00.
  HRESULT SwitchTrigger(bool on);
  // Window size kept, window lists, then the frame memory and the flush.
  void WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The ring of the window's frames (its depth kept) and the line packing.
  HRESULT WriteFrameMemory(uint32_t w, uint32_t h);

  const Row13c6& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint32_t reference_line_length() const { return m_reference_line.load(std::memory_order_relaxed); }
  uint16_t ring_depth() const { return m_ring_depth.load(std::memory_order_relaxed); }

 private:
  HRESULT SendPulse(uncooled_a::PulseForm form);
  double SensorClock() const { return SensorClock13c6(m_row, m_version); }

  const Row13c6& m_row;
  std::atomic<uint32_t> m_line_length;
  std::atomic<uint32_t> m_window_w{kWidth13c6};
  std::atomic<uint32_t> m_window_h{kHeight13c6};
  std::atomic<uint32_t> m_min_frame;
  std::atomic<uint32_t> m_reference_line;
  std::atomic<uint16_t> m_ring_depth{0};
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_e
