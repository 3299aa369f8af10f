// CModel1457: the uncooled 3072 x 2048 colour camera whose sensor is written through
// the FPGA's sensor-register bridge (0x1000 + page, address << 8 | data, in bulk triple
// lists), whose frame timing and I/O block count a 27 MHz clock, and whose camera-side
// processor does white balance, colour matrix and Bayer interpolation. Two readouts: the
// full frame (the sensor crops a region) and 1536 x 1024 binned (the sensor reads its
// whole area, the FPGA crops). Bandwidth sets the line length (0x0700), the precise
// frame rate the frame length (0x0500 / 0x0600); software and external trigger with
// counts, the exposure and gain sequencer, a frame-memory ring sized by the window, and a
// 68-byte trailer with the frame counter and a 100 MHz tick count.
//
// Shared with the later classes of the same 27 MHz design: ExpoTimeToLines1 (exposure
// time to sensor lines) and the precise bounds MaxPrecise1457 / MinPrecise1457. They read
// only the values a caller passes, so any class holding the same members calls them.
//
// Not a row of CModel1268 (uncooled_c/model_1268.h), which runs this sensor's exposure,
// gain, regions and readout rows: here bulk bridge triples, the line length by bandwidth
// (0x0700) and the frame length by precise rate (0x0500 / 0x0600) with a ring, where 1268
// writes pairs and keeps 0x4000 / 0x5000 and 0x8000 with the gate 0x0A00.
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
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_c {

inline constexpr uint32_t kWidth1457 = 3072;
inline constexpr uint32_t kHeight1457 = 2048;
// The frame timing's clock: 27 ticks a microsecond; 270,000,000 = 27 MHz x 10,000,000 over
// the precise value (frames per second x 10).
inline constexpr double kClock1457 = 27.0;
inline constexpr uint32_t kPreciseNumerator1457 = 270000000;
// The capability bits the FPGA from version 0x0500 on adds (mixed trigger, the continuous
// count, the sequencer mirroring step 0).
inline constexpr uint32_t kCapsFpga0500 = 0x30000003;

// The I/O block of this design: 27 ticks a microsecond; a continuous count leaves
// trigger mode; the software pulse as three register writes.
inline constexpr uncooled_a::IoLineRow kIoLine1457{.ticks_per_us = kClock1457,
                                                   .continuous = uncooled_a::ContinuousRule::kLeaveTriggerMode,
                                                   .count_pulse = uncooled_a::PulseForm::kRegisterByRegister};

struct Row1457 {
  FrameRow frame{};  // the anatomy row of the class
};

extern const Row1457 kCModel1457;

// The sensor's start tables A (set-up, 39 rows) and B (timing, 47 rows), each ending in a
// 5 ms wait, on the bridge (0x1000 + page, address << 8 | data): the FPGA-timed cameras
// on the same sensor send the same rows on its own I2C addresses.
std::span<const HwTriple> StartTableA1457();
std::span<const HwTriple> StartTableB1457();

// ---- Shared conversion and bounds -------------------------------------------------------

// The exposure of `time_us` in sensor lines of `line_length` 27 MHz ticks: (t x 27 -
// offset) / L in double precision, truncated toward zero. The offset is 142 ticks at a
// binned readout (`resolution` not 0), else 151 in high depth and 235 at 8 bits. A short
// exposure gives 0 or less, which callers take as one line; a line length of 0 never
// divides and answers 0 (one line to the caller).
int64_t ExpoTimeToLines1(uint32_t time_us, uint32_t line_length, uint8_t resolution, bool deep);

// The conversion as a line count: below 1 is 1, past 32 bits 0xFFFFFFFF (a long exposure
// never comes out short).
uint32_t ExposureLines1(uint32_t time_us, uint32_t line_length, uint8_t resolution, bool deep);

// The fastest precise value: 270,000,000 / (vmaxMin x L); 0 when either is 0.
uint32_t MaxPrecise1457(uint32_t min_frame, uint32_t line_length);
// The slowest: 270,000,000 / (base line length x 131070) + 1; 1 for a base of 0.
uint32_t MinPrecise1457(uint32_t base_line);

// ---- Arithmetic -------------------------------------------------------------------------

struct ExposureInputs1457 {
  uint32_t time_us = 0;
  uint32_t line_length = 0;
  uint32_t precise = 0;
  uint32_t min_frame = 0;  // vmaxMin
  uint8_t resolution = 0;
  bool deep = false;
};

struct Exposure1457 {
  uint64_t clocks = 0;   // trunc(t x 27), saturated at 32 bits
  uint32_t lines = 0;    // at least 1
  uint32_t frame = 0;    // vmax
  uint32_t shutter = 0;  // shs
  uint64_t readout = 0;  // L x (vmax + 4528) - clocks, 0 when the exposure is longer
  friend bool operator==(const Exposure1457&, const Exposure1457&) = default;
};

// The frame the precise value asks for (its minimum for precise or line length 0); below
// vmax - 7 lines the shutter counts back from it, otherwise vmax = lines + 8 (saturated)
// with the shutter at 8.
Exposure1457 ExposureOf1457(const ExposureInputs1457& in);
// The 14 triples of one exposure: shutter into sensor page 2 (0x34-0x36) inside the
// hold 0x07, vmax at 0x0500 / 0x0600, the exposure ticks at 0xEC06 / 0xEC10, the shutter
// at 0xEC30 (low) / 0xEC31, the 48-bit read-out at 0xEC24 / 0xEC0C / 0xEC25.
HwList ExposureList1457(const Exposure1457& e);
// Sequencer step `step`: its index at 0xEC52, ticks at 0xEC44 / 0xEC46, shutter bit 16 at
// 0xEC47 and bits 0-15 at 0xEC48, vmax at 0xEC49 / 0xEC4A, L x shutter at 0xEC40 / 0xEC41.
HwList SequencerExposureList1457(uint32_t step, const Exposure1457& e, uint32_t line_length);

// The code at sensor page 2 addresses 0x1F / 0x20 inside the hold at page 2 address
// `hold` (0x70 on this camera, 0x07 on the FPGA-timed members of the design).
HwList GainList1457(uint32_t gain_percent, uint8_t hold = 0x70);

// The line length at 100 %: USB 3 205 binned, else 430 deep and 230 at 8 bits; USB 2
// 580 binned, else 2400, doubled deep in both readouts.
uint32_t BaseLine1457(bool usb3, uint8_t resolution, bool deep);
// vmaxMin: the window height + 80; 2200 binned.
uint32_t MinFrame1457(uint8_t resolution, uint32_t window_height);

// The readout's seven rows: the FPGA's readout switch `mode_register` (0x0400 here, 0x2000
// on the FPGA-timed members) = 1 binned, else 0, and the sensor's mode rows.
HwList ReadoutModeList1457(uint8_t resolution, bool deep, uint16_t mode_register = 0x0400);
// The sensor's part of the window (10 rows on page 3): 0xA5 / 0xA4 = 1, then at the full
// frame its crop at (x, y) with w + 34 columns and h + 16 rows, binned its whole area.
HwList& SensorCropRows1457(HwList& list, uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The window's 14 triples: the sensor's crop rows, and the FPGA's output size 0x0800
// (w / 4) / 0x0900 and crop start 0x0A00 / 0x0B00.
HwList SensorWindowList1457(uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The frame-memory ring of a w x h window: the five ring rows (0xB600 the frame count, 0
// in realtime mode; 0xB800 / 0xBA00 the slot, 0xBC00 / 0xBE00 the ring bytes) and the
// three transfer words written apart, 0x5A00 = (u mod 64) x 256, 0x5C00 / 0x5E00 = u / 64,
// with u = bytes / 8 deep, bytes / 16 at 8 bits, + 4.
struct DdrFrames1457 {
  uint16_t count = 0;
  HwList ring;
  std::array<std::array<uint16_t, 2>, 3> transfer{};
};
DdrFrames1457 ConfigDdrFrames1457(uint32_t w, uint32_t h, bool deep, bool realtime);

// Rows rounded to 4, columns to 16 (top and left down, bottom and right up); at the full
// frame all zero is the whole sensor and a region grows to 256 x 32 away from the nearer
// edge. Binned only the rounding.
RoiRect AlignRoi1457(const RoiRect& rect, uint8_t resolution);

// The window a region writes: all zero (or a region off the frame) the whole readout; x
// from the sensor's right edge at the full frame (3072 - right), from the left binned.
struct Window1457 {
  uint32_t w = 0, h = 0, x = 0, y = 0;
  friend bool operator==(const Window1457&, const Window1457&) = default;
};
Window1457 RoiWindow1457(const RoiRect& rect, uint8_t resolution);

// The black level at page 2 addresses 0x15 (bits 0-7) and 0x16 (bits 8-11), x 16 unless
// deep.
std::array<uint16_t, 2> BlackLevelWords1457(uint32_t level, bool deep);

// ---- Driver -----------------------------------------------------------------------------

class CModel1457 : public uncooled_a::UncooledModel<CModel1457>, public CIoUsb, public uncooled_a::IoLineDriver {
 public:
  CModel1457(const Row1457& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1457() override;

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
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerNumber(uint32_t count) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- Model routines ------------------------------------------------------------------
  // The readout rows of the current index, then its whole window.
  void WriteReadoutMode();
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The ring rows (not answered), then the transfer words, the first failed one answered.
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);
  // On: the stream stopped, flushed, trigger off, the stream in trigger form, trigger
  // on; off: flushed, the stream free-running, trigger off. The first failure ends it.
  HRESULT SetTriggerSync(uint8_t on);

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SetTriggerSync(on ? 1 : 0); }
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t base_line() const { return m_base_line.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count; }

 private:
  ExposureInputs1457 Inputs(uint32_t time) const;

  std::atomic<uint32_t> m_line_length{212};
  std::atomic<uint32_t> m_window_w{kWidth1457};
  std::atomic<uint32_t> m_window_h{kHeight1457};
  std::atomic<uint32_t> m_min_frame{2128};
  std::atomic<uint32_t> m_base_line{212};
  uint16_t m_ring_count = 0;
};

}  // namespace ostrel::models::uncooled_c
