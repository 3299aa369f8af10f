// Camera 13C8 (CPid13C8, 720 x 540, USB 2 twin 0x13C9): the 0x287A sensor behind the
// FPGA's window registers 0x1002-0x1012, its hold at bank 0x1002 register 0x08. Lines at
// 74.25 MHz; the I/O block's exposure, offset and frame time in ticks of 50 a
// microsecond; frame memory with a ring of whole frames, software and external trigger
// with frame counts, the exposure and gain sequencer, the on-chip thermometer.
//
// Arithmetic as free functions over the values they read (no register traffic): exposure,
// gain, line length, window, frame memory. The FPGA registers of the I/O block, the
// sequencer and the output window come from the row, so a board that keeps the same
// sensor programming on another register map is another row.
//
// Rules every function keeps: tick counts in 64 bits, saturated at the 32 bits their two
// registers carry; an exposure shorter than the sensor's 15 us offset counts as the offset
// (never a wrapped count); no division by a precise value or a line length of 0 (the
// frame is then the shortest); a gain below 100 % counts as 100 %.
//
// Not a row of CUa287a (chip_287a.h), the same 0x287A sensor: here the I/O-line design
// (ticks of 50 a microsecond, ring, trigger counts, sequencer) with the hold at 0x1002:0x08
// and lines at 74.25 MHz, where Ua02-Ua30 run a speed level at 74 clocks and count frames
// in 0x0A00.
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
#include "base/sensor/sensor_temperature.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"
#include "models/common/io_family_sensor_controls.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_e {

inline constexpr double kSensorClock13c8 = 74.25;  // line clocks a microsecond
inline constexpr double kIoClock13c8 = 50.0;       // I/O block ticks a microsecond
inline constexpr uint32_t kOffsetUs13c8 = 15;      // the exposure the sensor adds itself
inline constexpr uint32_t kShutterMargin13c8 = 15; // lines between exposure end and frame end
inline constexpr uint32_t kMaxFrame13c8 = 0xFFFFF; // the frame-length register's 20 bits
inline constexpr uint32_t kBlanking13c8 = 62;      // minimum frame = window height + this
inline constexpr uint32_t kReadoutExtra13c8 = 60;  // the frame time reads window height + this lines
inline constexpr uint32_t kCaps13c8 = 0x30000003;

// The FPGA registers of one register map.
struct Registers13c8 {
  uncooled_a::TickRegisters exposure{{0xEC06, 0xEC10, 0}};    // the exposure's ticks
  uint16_t offset = 0xEC26;                                   // the offset's ticks (15 us)
  uncooled_a::TickRegisters frame_time{{0xEC0C, 0xEC25, 0}};  // the readout time's ticks
  std::array<uint16_t, 4> output{0x0800, 0x0900, 0x0A00, 0x0B00};  // width / 4, height, 0, 10
  std::array<uint16_t, 2> packing{0x5A00, 0x5C00};                 // the line packing's two words
};

// How the line packing after the ring is counted.
enum class Packing13c8 : uint8_t {
  kRing64,  // the ring's own words: (n mod 64) << 8 and n / 64 (FrameMemoryOf1479)
  kBlocks,  // blocks of 1024 bytes: rest x 256 + whole blocks, then blocks x height (LinePacking)
};

constexpr HwTriple Pair13c8(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }

// ---- Start tables (the sensor maker's values, written unchanged) ----------------------------

// Table A (26 pairs), B (the sensor clocks, 4) and C (11).
inline constexpr HwTriple kTableA13c8[] = {
    Pair13c8(0x1002, 0x0D28), Pair13c8(0x1002, 0x104A), Pair13c8(0x1002, 0x1102), Pair13c8(0x1002, 0x7908),
    Pair13c8(0x1002, 0xAF0D), Pair13c8(0x1003, 0xC8F3), Pair13c8(0x1003, 0xD0F4), Pair13c8(0x1004, 0x1A00),
    Pair13c8(0x1004, 0x2602), Pair13c8(0x1009, 0x58A3), Pair13c8(0x1009, 0x5900), Pair13c8(0x1009, 0x5A85),
    Pair13c8(0x1009, 0x5B00), Pair13c8(0x100A, 0x32F5), Pair13c8(0x100A, 0x3300), Pair13c8(0x100A, 0xA2F6),
    Pair13c8(0x100A, 0xA300), Pair13c8(0x100C, 0x0080), Pair13c8(0x100F, 0x48A3), Pair13c8(0x100F, 0x4900),
    Pair13c8(0x100F, 0x4A85), Pair13c8(0x100F, 0x4B00), Pair13c8(0x1012, 0x141C), Pair13c8(0x1012, 0xC1F6),
    Pair13c8(0x1012, 0xC70F), Pair13c8(0x1012, 0xC800)};
static_assert(std::size(kTableA13c8) == 26);

inline constexpr HwTriple kTableB13c8[] = {Pair13c8(0x1002, 0x89B0), Pair13c8(0x1002, 0x8A0F),
                                           Pair13c8(0x1002, 0x8BB0), Pair13c8(0x1002, 0x8C0C)};

inline constexpr HwTriple kTableC13c8[] = {
    Pair13c8(0x1F01, 0x0001), Pair13c8(0x1F02, 0x0001), Pair13c8(0x1002, 0x0521), Pair13c8(0x1002, 0x0E01),
    Pair13c8(0x1002, 0x1B00), Pair13c8(0x1002, 0x1C30), Pair13c8(0x1002, 0x36C0), Pair13c8(0x1004, 0x5410),
    Pair13c8(0x1004, 0x5500), Pair13c8(0x1002, 0x22F0), Pair13c8(0x1004, 0x1208)};
static_assert(std::size(kTableC13c8) == 11);

struct Row13c8 {
  std::string_view label;
  const FrameRow* frame = nullptr;  // ids, open, trailer; null: camera 13C8's own
  Registers13c8 regs{};
  // The I/O block: the software pulse as one pair request, a continuous count leaves
  // the sensor's trigger mode; the sequencer's step registers.
  uncooled_a::IoLineRow io{.ticks_per_us = kIoClock13c8,
                           .form = uncooled_a::IoListForm::kPairs,
                           .continuous = uncooled_a::ContinuousRule::kLeaveTriggerMode};
  // The sensor's depth words (bank 0x1002 registers 0x0C and 0x16): written by the start
  // and the depth switch for the samples' depth, or fixed in table A, the depth switch
  // then writing only 0x0200.
  bool depth_in_tables = false;
  std::span<const HwTriple> table_a = kTableA13c8;
  std::span<const HwTriple> table_c = kTableC13c8;
  uncooled_a::PulseForm start_pulse = uncooled_a::PulseForm::kOneList;  // the trigger start's pulse
  Packing13c8 packing = Packing13c8::kRing64;
  uint32_t blank_lines = kBlanking13c8;  // the minimum frame is the window height + this
  // Line lengths at 100 %: {8 bits, high depth} on the USB 3 and the USB 2 record.
  std::array<uint32_t, 2> usb3_base{235, 379};
  std::array<uint32_t, 2> usb2_base{1497, 3000};
  SensorTemperatureTable thermometer = kOnChipTemperature1002;
};

inline constexpr Row13c8 kRow13c8{.label = "CPid13C8"};

// ---- Start tables ---------------------------------------------------------------------------

// Camera 13C8's tables A, B and C.
std::span<const HwTriple> StartTableA13c8();
std::span<const HwTriple> StartTableB13c8();
std::span<const HwTriple> StartTableC13c8();

// ---- Exposure ---------------------------------------------------------------------------

struct ExposureInputs13c8 {
  uint32_t time_us = 0;
  uint32_t line_length = 0;  // sensor clocks
  uint32_t precise = 0;      // frames per second x 10; 0 before the first frame-rate set
  uint32_t min_frame = 0;    // lines
  uint32_t window_h = 0;
};

struct Exposure13c8 {
  uint32_t rate_frame = 0;   // the frame rate's frame length, at least the minimum
  uint32_t lines = 0;        // the exposure in lines, at least 1
  uint32_t frame = 0;        // VMAX
  uint32_t shutter = 0;      // SHS: VMAX - lines, or the margin when the exposure fills the frame
  uint32_t ticks = 0;        // (t - 15) x 50, saturated at 32 bits
  uint32_t frame_ticks = 0;  // L x 50 x (H + 60) / 74.25, saturated at 32 bits
  friend bool operator==(const Exposure13c8&, const Exposure13c8&) = default;
};
Exposure13c8 ExposureOf13c8(const ExposureInputs13c8& in);
// The 13 pairs: shutter and frame length inside the hold, the exposure's ticks, the
// offset's 750 ticks, the frame time.
HwList ExposureList13c8(const Row13c8& row, const Exposure13c8& e);
// A sequencer step's exposure: (t - 15) x 50 ticks.
HwList SequencerExposureList13c8(const Row13c8& row, uint32_t step, uint32_t time_us);

// ---- Line length --------------------------------------------------------------------------

// The line length at 100 %: USB 3 235 (379 deep), USB 2 1497 (3000 deep) on camera 13C8.
uint32_t LineLengthBase13c8(bool usb3, bool deep);
uint32_t LineLengthBase13c8(const Row13c8& row, bool usb3, bool deep);
// The line length's two bytes at bank 0x1002 registers 0x14 / 0x15 inside the hold.
HwList LineLengthList13c8(uint32_t line_length);

// ---- Window, frame memory ------------------------------------------------------------------

// The sensor window (bank 0x1005: x, y, w + 20, h + 12) and the FPGA's output window.
HwList WindowList13c8(const Row13c8& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The line packing's two words for the window in the row's form.
HwList PackingList13c8(const Row13c8& row, uint32_t w, uint32_t h, bool deep);

// The region grid: 16 columns, 4 rows, at least 256 x 32.
inline constexpr RoiGrid kRoiGrid13c8{.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32};

// ---- Driver -----------------------------------------------------------------------------------

const FrameRow& FrameRowOf(const Row13c8& row);

class CPid13C8 : public uncooled_a::UncooledModel<CPid13C8>, public CIoUsb, public uncooled_a::IoLineDriver {
 public:
  CPid13C8(const Row13c8& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid13C8() override;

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

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SwitchTrigger(on ? 1 : 0); }
  // Count 0: trigger mode left and entered again under the legacy stop, which is lifted
  // on every exit; the first failure is answered.
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // The sensor's trigger switch (standby, trigger mode a, master start) and 0xEC00 = a.
  HRESULT SwitchTrigger(uint8_t a);
  // Window size kept, window lists, then the frame memory and the flush.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The ring of the window's frames (its period kept) and the line packing.
  HRESULT WriteFrameMemory(uint32_t w, uint32_t h);

  const Row13c8& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint32_t reference_line_length() const { return m_reference_line.load(std::memory_order_relaxed); }
  uint16_t ring_period() const { return m_ring_period.load(std::memory_order_relaxed); }

 private:
  const OstrelResolution& FullSize() const;

  const Row13c8& m_row;
  std::atomic<uint32_t> m_line_length{1470};
  std::atomic<uint32_t> m_window_w{720};
  std::atomic<uint32_t> m_window_h{540};
  std::atomic<uint32_t> m_min_frame{630};
  std::atomic<uint32_t> m_reference_line{1470};
  std::atomic<uint16_t> m_ring_period{0};
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_e
