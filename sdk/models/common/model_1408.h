// Camera 1408 (CPid1408, 3072 x 2048 colour, USB 2 twin 0x1409) and uncooled_f's 1223 and
// 1221, rows of the same class: the sensor of camera
// 1457 on its own I2C addresses (0x3000 and up, 8-bit values), the frame timing made by
// the FPGA in 27 MHz clocks (frame length 0x4000 / 0x5000, line length 0x8000), the
// window cut by the sensor at the full frame (columns counted from the right edge) and by
// the FPGA in both readouts (full and 1536 x 1024 binned). Software and external trigger
// with counts, the exposure and gain sequencer, the strobe.
//
// The firmware revision word read at open decides much of it: from 264 the camera offers
// reload; from 1792 it keeps a frame-memory ring, takes the mixed trigger and has the
// sequencer, takes the exposure offset at 0xEC2B / 0xEC2A (below: 0xEC42), counts its
// frame period without the burst count and stamps frames at 100 MHz (below: 103.846).
// GetCapsRev1792 and DdrRealtimeRev1792 are shared with models of other groups.
//
// Arithmetic as free functions over the values they read (no register traffic), with the
// rules of camera 1386: ticks saturated at their registers' width, no division by a
// precise value or line length of 0, gains below 100 % counted as 100 %.
//
// The rows differ by their start lists (1223 sets the sensor's clocks and the readout
// select 3 first and writes its sensor rows step by step, its full-frame readout rows
// one by one; 1221 adds the camera's Bayer processing; 1408 writes the mode rows only
// once the FPGA took the select), the kept black level (1221), the FPGA's crop start and
// the full-frame line length.
//
// Not a row of CPid1386 (model_1386.h), the 0x178B camera with the same open, start rows
// and trigger switch: two readouts windowed by sensor and FPGA and the revision word's
// choices above; 1386 reads one 4 x 4 readout. CModel1457 drives this sensor through bridge
// triples.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes bandwidth, window or
// depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/sensor/capability.h"
#include "base/sensor/register_port.h"
#include "models/frame/frame_row.h"
#include "models/frame/step_list.h"
#include "models/common/io_family_timing.h"
#include "models/common/model_1457.h"
#include "models/common/model_1386.h"

namespace ostrel::models::uncooled_e {

// ---- Shared with models of other groups ---------------------------------------------------

inline constexpr uint16_t kReloadRevision1792 = 264;  // from here the camera offers reload
inline constexpr uint16_t kRevision1792 = 1792;       // frame memory, mixed trigger, sequencer

// The capability word: 0x800, plus 0x1 (reload) from revision 264, plus 0x30000002 (the
// sequencer, the serial port, mixed trigger) from 1792; plus the USB base's bits (0x10000
// from model flag bit 56, 0x20000 from a capability byte of 56 or more).
constexpr uint32_t GetCapsRev1792(uint16_t revision, uint64_t model_flags, uint8_t feature_level) {
  uint32_t caps = 0x800;
  if (revision >= kReloadRevision1792) caps |= 0x1;
  if (revision >= kRevision1792) caps |= 0x30000002;
  return caps | UsbDefaultCaps(model_flags, feature_level);
}

// The realtime switch: below revision 1792 0xB000 = on; from it the ring's frame count
// 0xB600 = 0 when on, else the count. The write's result.
HRESULT DdrRealtimeRev1792(RegisterPort& port, uint16_t revision, uint8_t on, uint16_t frame_count);

// The frame memory of the 3072 x 2048 cameras of chip id 0x178B: from revision 1792 the
// ring of w x h frames (row by row, not answered; its frame count kept in `frame_count`),
// then the line packing, whose last write answers.
HRESULT FrameMemory1792(RegisterPort& port, uint32_t w, uint32_t h, bool deep, bool realtime, uint16_t revision,
                        uint16_t& frame_count);

// A list's rows one by one, sensor rows by WriteSonyI2C and FPGA rows by WriteRegister;
// every result but the last is ignored (the exposure's order on these cameras).
HRESULT SendRowsOneByOne178b(CUsb& usb, const HwList& list);

// Their bandwidth after the frame memory (whose result is `frame_memory`): the minimum
// frame of the window, the line length of `base` at `percent` and the transfer word kept
// and written. Every write goes out; the first refused one is answered and the frame rate
// is then left as it was, else applied again when `apply` is set.
template <class D>
HRESULT Bandwidth3072(D& d, HRESULT frame_memory, uint32_t base, uint16_t transfer, uint8_t percent, bool apply) {
  const uint32_t line = LineLengthFor(base, percent);
  d.KeepLineTiming(uncooled_c::MinFrame1457(d.index(), d.window_height()), base, line);
  HRESULT hr = frame_memory;
  for (const HRESULT r : {WriteRegister(&d, 0x8000, uint16_t(line)), WriteRegister(&d, 0xEC28, transfer)}) {
    if (SUCCEEDED(hr)) hr = r;
  }
  if (FAILED(hr)) return hr;
  if (apply) (void)d.SetPrecise(d.m_precise);
  return S_OK;
}

// ---- Camera 1408 ---------------------------------------------------------------------------

inline constexpr uint32_t kWidth1408 = 3072;
inline constexpr uint32_t kHeight1408 = 2048;

// The I/O block at 27 ticks a microsecond; the pulse as three writes; a continuous count
// leaves trigger mode; the mixed trigger at 0xEC30 (0xEC29 is a word of the frame period).
inline constexpr uncooled_a::IoLineRow kIoLine1408{.ticks_per_us = kClock178b,
                                                   .continuous = uncooled_a::ContinuousRule::kLeaveTriggerMode,
                                                   .count_pulse = uncooled_a::PulseForm::kRegisterByRegister,
                                                   .mixed = 0xEC30,
                                                   .step_gain = 0xEC53};

// Where the FPGA's crop starts: at the full frame the first column 1 and row `full_row`
// (the sensor crops); binned (x + `binned_column`) / 4 and y + `binned_row`.
struct Crop1408 {
  uint16_t full_row = 20;
  uint16_t binned_column = 8;
  uint16_t binned_row = 10;
};

// The bodies a row's start list names (step::Body ids).
namespace body1408 {
inline constexpr uint16_t kTableA = 1;
inline constexpr uint16_t kTableB = 2;
inline constexpr uint16_t kTableC = 3;            // with the kept black level where the row keeps one
inline constexpr uint16_t kReadoutRowsApart = 4;  // select not looked at; full frame: two rows one by one
inline constexpr uint16_t kReadoutGated = 5;      // the mode rows only once the select went through
inline constexpr uint16_t kIsp = 6;               // Bayer code 4, demosaic code 2
inline constexpr uint16_t kTriggerOn = 7;
inline constexpr uint16_t kKeptSource = 8;        // the trigger source the I/O part keeps
inline constexpr uint16_t kStartTail = 9;         // the sensor operating, output free running, frames on
}  // namespace body1408

struct Row1408 {
  FrameRow frame{};
  std::span<const Step> start{};  // InitSensor, over the bodies above
  bool table_a_wait = false;      // 5 ms before table A (after the sensor's clock set-up)
  bool black_level = false;       // table C and SetBlackLevel write the kept black level (0x3015 / 0x3016)
  Crop1408 crop{};
  uint32_t full_line = 212;       // the line length at 100 % on USB 3 at the full frame, 8 bits (doubled deep)
};
extern const Row1408 kRow1408;  // records 606-607
inline const FrameRow& FrameRowOf(const Row1408& row) { return row.frame; }

// The line length at 100 %: on the USB 3 record 205 binned, else 424 deep and 212 at 8
// bits; on the USB 2 record 580 binned and 2400 at the full frame, doubled deep.
uint32_t BaseLine1408(bool usb3, uint8_t resolution, bool deep);
// The same with the row's full-frame line on USB 3 (doubled deep).
uint32_t RowBaseLine1408(const Row1408& row, bool usb3, uint8_t resolution, bool deep);
// 0xEC28: 2 (USB 3) or 9000 (USB 2) at 8 bits, 1000 or 21000 deep.
uint16_t TransferWord1408(bool usb3, bool deep);

struct ExposureInputs1408 {
  uint32_t time_us = 0;
  uint32_t line_length = 0;
  uint32_t precise = 0;  // 0 before the first frame-rate set
  uint32_t min_frame = 0;
  uint8_t resolution = 0;
  bool deep = false;
  uint16_t revision = 0;
  uint16_t burst_count = 0;
};
// Lines by camera 1457's conversion (offset 142 binned, 151 deep, 235); the period below
// revision 1792 the burst time, from it L x (V + 4528) - ticks (never below 0).
Exposure178b ExposureOf1408(const ExposureInputs1408& in);
// The exposure's rows in the order they go out one by one (sensor rows by their target):
// the shutter inside the hold with V between, the ticks, S at 0xEC2B / 0xEC2A (0xEC42
// below revision 1792), the period at 0xEC24 / 0xEC29 / 0xEC25.
HwList ExposureList1408(const Exposure178b& e, uint16_t revision);
// A sequencer step: 0xEC52 = step, the ticks at 0xEC41 / 0xEC42, S at 0xEC43 / 0xEC46 (bit
// 16), V at 0xEC45 / 0xEC44, L x S (saturated at 32 bits) at 0xEC38 / 0xEC39.
HwList SequencerExposureList1408(uint32_t step, const Exposure178b& e, uint32_t line_length);

// The sensor start tables as camera 1457's bridge rows on the sensor's addresses: A (41
// rows, after a 5 ms wait where the row has one), B (48, the last a 5 ms wait).
HwList SensorTableA1408(const Row1408& row);
HwList SensorTableB1408();
// The sensor start table C (7 rows): the hold on, clocks and black level.
HwList SensorTableC1408();
// Table C of a row: where the row keeps its black level, the first 5 rows only.
HwList SensorTableCOf1408(const Row1408& row);
// The readout mode's sensor rows (camera 1457's mode list without its FPGA select).
HwList ReadoutRows1408(uint8_t resolution, bool deep);

// The FPGA window: 0xA200 = w / 4, 0xA400 = h, the crop's column and row.
HwList OutputList1408(const Crop1408& crop, uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

class CPid1408 : public uncooled_a::UncooledModel<CPid1408>,
                 public CIoUsb,
                 public uncooled_a::IoLineDriver,
                 public StepHooks {
 public:
  CPid1408(const Row1408& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid1408() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  // The first failed write (frame memory, line length, transfer word) is answered and the
  // frame rate left as it was.
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- I/O part: the frames per trigger, kept; below revision 1792 the exposure again
  // (the frame period counts the burst there), not answered.
  HRESULT SetBurstCount(uint16_t count) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  // The mixed trigger takes software pulses from revision 1792 on only.
  bool IoLineMixed() override {
    return m_version >= kRevision1792 && m_mixed_trigger.load(std::memory_order_relaxed) != 0;
  }
  HRESULT IoLineTriggerWriter(bool on) override { return TriggerSwitch178b(*this, on); }
  HRESULT IoLineRearm() override { return Rearm178b(*this); }
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  // The window kept, the sensor's crop and the FPGA's window (not answered), then the
  // frame memory, whose result answers.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The ring from revision 1792 (row by row, not answered) and the packing.
  HRESULT WriteFrameMemory(uint32_t w, uint32_t h);

  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint32_t base_line() const { return m_base_line.load(std::memory_order_relaxed); }
  uint16_t frame_count() const { return m_frame_count; }
  const Row1408& row() const { return m_row; }
  void KeepLineTiming(uint32_t min_frame, uint32_t base, uint32_t line) {
    m_min_frame.store(min_frame, std::memory_order_relaxed);
    m_base_line.store(base, std::memory_order_relaxed);
    m_line_length.store(line, std::memory_order_relaxed);
  }

 private:
  ExposureInputs1408 Inputs(uint32_t time) const;
  // The readout mode's select and sensor rows in the row's form, then the window of the
  // whole readout.
  void WriteReadoutRowsApart();
  void WriteReadoutGated();

  const Row1408& m_row;
  std::atomic<uint32_t> m_line_length{207};
  std::atomic<uint32_t> m_window_w{kWidth1408};
  std::atomic<uint32_t> m_window_h{kHeight1408};
  std::atomic<uint32_t> m_min_frame{2128};
  std::atomic<uint32_t> m_base_line{212};
  uint16_t m_frame_count = 0;
};

}  // namespace ostrel::models::uncooled_e
