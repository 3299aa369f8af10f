// Camera 1467 (CPid1467, USB 2 twin 0x1468): the 800 x 600 sensor on chip id 0x1605, read in
// full or binned by two (400 x 300). The camera's own registers carry everything, the
// sensor's byte registers included (bank 0x1000-0x11DC), as bulk triple lists; lines,
// frames and the I/O block's exposure, offset and readout times are counted in ticks of
// 48 MHz (frame length x line length x precise = 480,000,000); the frame output 0x0100
// runs (0xFFFF), stops (0) or is armed for triggers (0 then 1); a frame memory sized from
// the window with the transfer packed in 1024-byte blocks.
//
// The sensor is the cooled group-C camera's (common/sensor_800.h): its exposure rule,
// gain step, line bases, minimum frame, window rows, sequencer step and gain and start-up
// pulses serve here as they are; the capability word and frame-rate bounds are that
// group's shared bodies. This camera's own: its 382-row sensor table, the exposure list's
// 14 rows, the HDR gain pair, its frame memory (uncooled group C's ConfigDdrFrames5), the
// start and trigger sequences.
//
// Rules every function keeps: tick counts in 64 bits, saturated at the 48 bits of their
// registers; no division by a precise value or a line length of 0 (the frame is then the
// shortest); a gain below 100 % counts as 100 %.
//
// Not a row of CCooledC01 (common/sensor_800.h, the cooled camera on this sensor): the
// uncooled base without its cooler, and the sensor table, exposure list, HDR gain pair,
// frame memory and start and trigger sequences named above as its own.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes bandwidth, window or
// depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/common/io_line_design.h"
#include "models/common/sensor_800.h"
#include "models/common/uncooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"

namespace ostrel::models::uncooled_e {

inline constexpr double kClock1467 = 48.0;  // ticks a microsecond
inline constexpr uint32_t kCaps1467 = 0x30004803;
inline constexpr uint16_t kFrameOutput1467 = 0x0100;  // 0xFFFF running, 0 stopped, 0 then 1 armed

struct Row1467 {
  FrameRow frame{};
  // The I/O block: lists as triples; a continuous count stops the trigger engine and runs
  // the frame output.
  uncooled_a::IoLineRow io{.ticks_per_us = kClock1467, .continuous = uncooled_a::ContinuousRule::kLeaveTriggerMode};
};

const Row1467& RowCPid1467();

// ---- Arithmetic ------------------------------------------------------------------------------

// The sensor table: 381 rows over 0x1000-0x11DC ascending, then 0x116E a second time.
std::span<const ListTriple> SensorTable1467();

// The 14 rows of one exposure (cooled_c::ExposureOf800's values): the exposure offset's
// four sensor bytes, the frame length, the exposure ticks (48 bits), the offset in ticks
// (L x S, 32 bits) and the minimum frame period (M x L, 48 bits).
HwList ExposureList1467(const cooled_c::Exposure800& e, uint32_t line_length, uint32_t min_frame);
// The gain pair 0x111F / 0x1120: the gain step of cooled_c::GainOf800, (62, 2) with the
// HDR conversion gain.
HwList GainList1467(uint32_t gain_percent, bool hdr);

// The region grid: 16 columns, 4 rows, at least 128 x 32.
inline constexpr RoiGrid kRoiGrid1467{.column_step = 16, .row_step = 4, .min_width = 128, .min_height = 32};

// ---- Driver -----------------------------------------------------------------------------------

class CPid1467 : public uncooled_a::UncooledModel<CPid1467>,
                 public CIoUsb,
                 public uncooled_a::IoLineDriver,
                 public StepHooks {
 public:
  CPid1467(const Row1467& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid1467() override;

  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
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
  // On: the re-arm chain; off: the flush, the frame output running, the engine off.
  HRESULT IoLineTriggerWriter(bool on) override;
  // Count 0: armed again under the stream pause, which is lifted on every exit; the first
  // failure is answered.
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // Window size kept, window rows, then the frame memory and the flush; nothing answered.
  void WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The ring of the window's frames (its depth kept) and the line packing; the last
  // packing word's write answers.
  HRESULT WriteFrameMemory(uint32_t w, uint32_t h);

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint32_t line_base() const { return m_line_base.load(std::memory_order_relaxed); }
  uint16_t ring_depth() const { return m_ring_depth.load(std::memory_order_relaxed); }

 private:
  uint8_t Index() const { return m_resolution == 1 ? 1 : 0; }
  uint32_t ResolutionWidth() const;
  uint32_t ResolutionHeight() const;

  const Row1467& m_row;
  std::atomic<uint32_t> m_line_length{1600};
  std::atomic<uint32_t> m_window_w{800};
  std::atomic<uint32_t> m_window_h{600};
  std::atomic<uint32_t> m_min_frame{600};
  std::atomic<uint32_t> m_line_base{800};
  std::atomic<uint16_t> m_ring_depth{0};
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_e
