// Camera 1284 (colour, USB 2 twin 0x1285): the 3200 x 2200 sensor (chip id 0x428A) of the
// first-generation FPGA in two readouts, the full array (index 0) and its 2 x 2 binned
// mode of 1584 x 1100 (index 1), reached through the write ports 0x1002-0x1019 with the
// hold 0x3401 / 0x3400, standby 0x0001 / 0x0000 and master stop / start 0x0C01 / 0x0C00
// on port 0x1002. The sensor counts its line in clocks of 74.25 MHz; the FPGA counts in
// ticks of 50 per microsecond. Registers go one at a time, the exposure as one pair
// request.
//
// The FPGA version decides: frame slots (and the flush after a window, 0xB600 as the
// realtime word) from 0x0206, the frame memory counted in 16-bit words below 0x0700, the
// readout mode word 0x2000 and the 100 MHz time stamp from 0x0700.
//
// The class is the first-generation form of the 0x428A sensor as a row: a model of the
// same sensor differs in its row (label, ids, the end of the start-up, the stream start).
// Every exposure and bound formula takes a precise value or a line length of 0 by the
// frame's rule, and every sequence that halts the stream starts it again on every exit.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes bandwidth, window or
// depth: the members those paths share are relaxed atomics, each read once.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/uncooled_a/io_line_design.h"
#include "models/uncooled_a/uncooled_a_common.h"
#include "models/uncooled_f/group_f_shared_122f.h"

namespace ostrel::models::uncooled_f {

inline constexpr double kTicks1284 = 50.0;
inline constexpr uint32_t kWidth1284 = 3200;
inline constexpr uint32_t kHeight1284 = 2200;
inline constexpr uint32_t kBinnedWidth1284 = 1584;
inline constexpr uint32_t kBinnedHeight1284 = 1100;
inline constexpr uint16_t kSlotsFrom1284 = 0x0206;
inline constexpr uint16_t kByteMemoryFrom1284 = 0x0700;
inline constexpr uint32_t kSetUpWrites1284 = 152;

struct Row1284 {
  FrameRow frame{};
  std::span<const Step> start{};  // the sensor start-up
};
inline const FrameRow& FrameRowOf(const Row1284& row) { return row.frame; }
const Row1284& RowCPid1284();  // records 934-935

// ---- Exposure -------------------------------------------------------------------------

struct ExposureInputs1284 {
  uint32_t time_us = 0;
  uint32_t line_length = 0;  // H
  uint32_t precise = 0;      // P; 0: the shortest frame
  uint32_t min_frame = 0;
  uint32_t window_height = 0;
  bool binned = false;
};
struct Exposure1284 {
  uint32_t lines = 0;     // L' = max(trunc((t - 5) x 74.25 / H + 0.5), 1)
  uint32_t frame = 0;     // V
  uint32_t shutter = 0;   // S
  uint32_t exposure = 0;  // T5 = trunc((t - 5) x 50)
  uint32_t wait = 0;      // W = Tread - trunc(t x 50) when more than Tmin is left, else Tmin
  friend bool operator==(const Exposure1284&, const Exposure1284&) = default;
};
// Tread = trunc((h + 60) x H x 50 / 74.25), Tmin = trunc(H x m x 50 / 74.25) with m 19 binned,
// else 17. From V - 12 lines on the frame stretches to lines + 12 (0xFFFFFF from 0xFFFFF3
// lines) with the shutter at the readout's margin (14 binned, else 12).
Exposure1284 ExposureOf1284(const ExposureInputs1284& in);
// The 13 pairs: shutter and frame inside the sensor hold, exposure, offset 250, wait.
HwList ExposureList1284(const Exposure1284& e);

// ---- Window, frame memory, bandwidth ----------------------------------------------------

// Full readout: 0x1003 = 0x0403, the sensor window, w / 4, h, 2, 0x14 at 0xA200-0xA800.
// Binned: 0x1003 = 0x0400, 0x0500, then w / 4, h, x / 4 + 2, y + 16.
HwList WindowList1284(bool binned, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

struct FrameSlots1284 {
  uint32_t frame_units = 0;  // below 0x0700 16-bit words w x h (/ 2 in 8 bits) + 2056, else bytes + 4096
  uint16_t slots = 0;        // memory / units - 1
  friend bool operator==(const FrameSlots1284&, const FrameSlots1284&) = default;
};
FrameSlots1284 FrameSlotsOf1284(uint32_t w, uint32_t h, bool deep, uint16_t version);

// The shortest frame: window height + 56, 1156 binned.
uint32_t MinFrame1284(bool binned, uint32_t window_height);
// The line length at 100 %: USB 3 640 (1280 deep) full, 480 (632 deep) binned; USB 2 6580
// full, 3568 binned, doubled deep.
uint32_t LineLengthBase1284(bool binned, bool usb3, bool deep);
// The readout wait 0xEC28: 40 / 1000 deep on USB 3, 2000 / 4000 on USB 2.
uint16_t ReadoutWait1284(bool usb3, bool deep);

// Standby, master stop, hold, 0x1006 = on, 0x1004 = 0x3031 | on x 2, release, standby off,
// 10 ms, master start, 0xEC00 = on.
HwList SensorTriggerList1284(bool on);

std::span<const ListTriple> SetUpTable1284();

// ---- Driver -------------------------------------------------------------------------------

class CPid1284 : public uncooled_a::UncooledModel<CPid1284>,
                 public CIoUsb,
                 public uncooled_a::IoLineDriver,
                 public StepHooks {
 public:
  CPid1284(const Row1284& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid1284() override;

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
  HRESULT GetTemperature(int16_t* temperature) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SetSensorTrigger(on); }
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  HRESULT SetSensorTrigger(bool on);
  // The trigger-mode switch's name for the sensor's trigger writer.
  HRESULT SetTriggerSync(bool on) { return SetSensorTrigger(on); }
  // The window (w x h kept) for the current readout, the frame geometry and, with frame
  // slots, the flush; nothing is looked at.
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // Frame slots where the FPGA has them (not looked at), then the line packing; the last
  // packing write's result.
  HRESULT WriteFrameGeometry(uint32_t w, uint32_t h);

  bool Binned() const { return m_resolution == 1; }
  bool FrameSlots() const { return m_version >= kSlotsFrom1284; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint16_t frame_slots() const { return m_slots.load(std::memory_order_relaxed); }

 private:
  const Row1284& m_row;
  std::atomic<uint32_t> m_line_length{640};
  std::atomic<uint32_t> m_window_w{kWidth1284};
  std::atomic<uint32_t> m_window_h{kHeight1284};
  std::atomic<uint32_t> m_min_frame{2256};
  std::atomic<uint32_t> m_base{640};
  std::atomic<uint16_t> m_slots{0};
};

}  // namespace ostrel::models::uncooled_f
