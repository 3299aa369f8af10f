// Cameras 1286 (USB 2 twin 0x1287), 148B (0x148C) and 1489 (colour, 0x148A): one 3200 x 2200
// sensor (chip id 0x428A) in two readouts, the full array and 1584 x 1100 binned 2 x 2 in
// the sensor, behind the group's FPGA (write ports 0x1002-0x1019, hold 0x3401 / 0x3400,
// standby 0x0001 / 0x0000, master stop and start 0x0C01 / 0x0C00) at 50 ticks a microsecond.
//
// Two FPGA generations as a column of one class:
// - 1286 writes single registers and lists of them, its exposure and gain as pair requests
//   (0xDA), halts the stream with the legacy steps 0 and 3 and grows by FPGA version: frame
//   slots from 0x0206 (in 16-bit words below 0x0700), the binning flag 0x2000 from 0x0700.
//   Its sensor clock is 74.25 MHz.
// - 148B and 1489 send every list as triples (request 0x22, waits inside the list), halt with
//   the stream pause, keep the window at 0x0800-0x0B00, the packing at 0x5A00 / 0x5C00, the
//   binning flag at 0x0400 and the sequencer's step at 0xEC44 / 0xEC46 / 0xEC43; their clock
//   is 74.0371 MHz and their exposure burst carries the strobe counted against the frame
//   timing. 1489 differs from 148B in its start-up end, stream start, cancel, video-mode
//   entry, the still (processor off, flush) and the processor state it answers.
//
// Arithmetic as free functions over the values they read (the shared group-F lists of
// model_128a.h where the rows are the same); the driver sends their lists. Every exposure,
// loop-period and bound formula takes a precise value or line length of 0 by the frame's
// rule, and every sequence that halts the stream starts it again on every exit.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes bandwidth, window,
// strobe or depth: the members those paths share are relaxed atomics, each read once.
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
#include "models/common/uncooled_model.h"
#include "models/uncooled_f/group_f_shared_128a.h"
#include "models/uncooled_f/model_128a.h"

namespace ostrel::models::uncooled_f {

inline constexpr double kTicks1286 = 50.0;
inline constexpr uint32_t kWidth1286 = 3200;
inline constexpr uint32_t kHeight1286 = 2200;
inline constexpr uint32_t kSetUpRows1286 = 152;
inline constexpr uint16_t kSlotsFrom1286 = 0x0206;  // frame slots and the flush after a window
inline constexpr uint16_t kBytesFrom1286 = 0x0700;  // the ring in bytes, the binning flag

// Where the two generations keep their window, packing and binning flag.
struct FpgaMap1286 {
  uint16_t width = 0xA200, height = 0xA400, x = 0xA600, y = 0xA800;
  uint16_t packing_word = 0x5C00, packing_rows = 0x5E00;
  uint16_t binning = 0x2000;
};

// How the stream start ends after the trigger priming: 0xEE00 = 1 answered (1286), not
// written (148B) or not looked at (1489); then the flush.
enum class StreamEnable1286 : uint8_t { kChecked, kNone, kUnchecked };

struct Row1286 {
  FrameRow frame{};
  bool triples = false;            // the later FPGA: triples, the stream pause, strobe in the burst
  double pixel_mhz = 74.25;        // C
  uint32_t numerator = 742500000;  // C x 10,000,000
  FpgaMap1286 map{};
  uncooled_a::IoLineRow io{};
  std::span<const CapsFromVersion> caps{};
  uint16_t slots_from = 0;        // frame slots from this version
  uint16_t bytes_from = 0;        // the ring in bytes from this version, 16-bit words below
  uint16_t binning_from = 0;      // the start-up's binning flag from this version
  bool thermometer_3e8a = false;  // the sensor's reading at 0x3E8A / 0x3E8B, else 0x128A / 0x128B
  StreamEnable1286 stream_enable = StreamEnable1286::kChecked;
  bool source_checked = false;    // the stream start answers a failed restore of the source
  bool isp = false;               // 1489: processor set-up at start, still, processor state
  std::span<const Step> start{};  // InitSensor
  std::span<const Step> video{};  // trigger mode 0
  StepList trigger{};             // trigger modes 1, 2 and any other
  StepList rearm{};               // the cancel (count 0)
};
inline const FrameRow& FrameRowOf(const Row1286& row) {
  return row.frame;
}
const Row1286& RowCPid1286();  // records 930-931
const Row1286& RowCPid148B();  // records 932-933
const Row1286& RowCPid1489();  // records 936-937

// ---- Exposure -------------------------------------------------------------------------

struct ExposureInputs1286 {
  uint32_t time_us = 0;
  uint32_t line_length = 0;  // H
  uint32_t precise = 0;      // P; 0: the shortest frame, no loop period
  uint32_t min_frame = 0;    // Vmin
  uint32_t window_height = 0;
  bool binned = false;       // resolution index 1: margin 14, 19 lines of wait
  double pixel_mhz = 74.25;  // C
  uint32_t numerator = 742500000;
};
// V = C x 10,000,000 / (H x P), at least Vmin; a divisor of 0 answers Vmin.
uint32_t FrameLength1286(const ExposureInputs1286& in);
// L' = max(trunc((t - 5) x C / H + 0.5), 1) (t below 5 counts as 5); from V - 12 lines on
// the frame stretches to lines + 12 (0xFFFFFF from 0xFFFFF3 lines) with the shutter at the
// margin (14 binned, else 12). Counts: T5 = trunc((t - 5) x 50), Tread = trunc((h + 60) x H
// x 50 / C), Tmin = trunc(H x (19 binned, else 17) x 50 / C), W = Tread - trunc(t x 50)
// when that leaves more than Tmin, else Tmin; Tloop = trunc((10,000,000 / P) x 50).
Exposure128A ExposureOf1286(const ExposureInputs1286& in);
// The burst: 1286's 13 pairs (shutter and frame under the hold, exposure, offset 250,
// wait), the later FPGA's 21 with loop period, shutter line and both strobe counts.
HwList ExposureList1286(const Exposure128A& e, bool strobe, uint32_t pre_delay_ticks,
                        uint32_t delay_ticks);

// ---- Window, frame memory, bandwidth --------------------------------------------------------

// Index 0: the sensor window at (x, y), 16 columns and 8 rows larger, the output w / 4 x h at
// offset (2, 0x14). Index 1 (the sensor reads its binned array, the FPGA crops): the output
// at (x / 4 + 2, y + 16).
HwList WindowList1286(const FpgaMap1286& map, bool binned, uint32_t w, uint32_t h, uint32_t x,
                      uint32_t y);

// Frame slots: in 16-bit words (w x h halved for 8-bit samples, + 2056, of 256,000,000)
// or in bytes (w x h, doubled deep, + 4096, of 512,000,000).
FrameSlots128A FrameSlotsOf1286(uint32_t w, uint32_t h, bool deep, bool words);

// The line length at 100 %: USB 3 640 (1280 deep) full and 480 (632 deep) binned; USB 2
// 6580 full and 3568 binned, doubled deep.
uint32_t LineLengthBase1286(bool usb3, bool binned, bool deep);
// 1286's readout wait 0xEC28: 40 / 1000 deep on USB 3, 2000 / 4000 on USB 2.
uint16_t ReadoutWait1286(bool usb3, bool deep);
// The shortest frame: the window height + 56, 1156 binned whatever the window.
uint32_t MinFrame1286(bool binned, uint32_t window_height);

// The sensor's trigger mode: 1286's ten single writes (the seven of the group, 10 ms,
// master start, 0xEC00) or the later FPGA's eleven triples (10 ms, the seven, 0xEC00,
// 10 ms, master start).
HwList SensorTriggerList1286(bool on, bool triples);

struct FrameBounds1286 {
  bool trigger = false;  // a trigger mode on the later FPGA (its loop-trigger bit is fixed)
  uint32_t window_height = 0;
  uint32_t line_length = 0;
  uint32_t min_frame = 0;
  uint32_t base = 0;
  uint32_t numerator = 742500000;
  double pixel_mhz = 74.25;
};
uint32_t PreciseMax1286(const FrameBounds1286& b);
uint32_t PreciseMin1286(const FrameBounds1286& b);

std::span<const ListTriple> SetUpTable1286();

// ---- Driver -------------------------------------------------------------------------------

class CPid1286 : public uncooled_a::UncooledModel<CPid1286>,
                 public CIoUsb,
                 public uncooled_a::IoLineDriver,
                 public StepHooks {
 public:
  CPid1286(const Row1286& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid1286() override;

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
  IspStateList GetIspState() override;

  // ---- Strobe: 1286 keeps the I/O part's; the later FPGA counts it against the frame ------
  HRESULT SetStrobeDelayTime(int32_t microseconds) override;
  HRESULT SetStrobePreDelay(uint32_t microseconds);
  HRESULT SetStrobeDelay(uint32_t microseconds);

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SetSensorTrigger(on); }
  // Count 0: the sensor's trigger mode left and entered under the stream halt; the stream
  // starts again whichever step fails, and the failure is answered.
  HRESULT IoLineRearm() override { return RunSteps(*this, *this, m_row.rearm); }
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  HRESULT SetSensorTrigger(bool on);
  // The window (w x h kept) as a list, not looked at; the frame geometry and, with frame
  // slots, the flush, not looked at either.
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // Frame slots (where the FPGA has them; not looked at), then the line packing, whose
  // last write answers.
  HRESULT WriteFrameGeometry(uint32_t w, uint32_t h);

  bool FrameSlots() const { return m_version >= m_row.slots_from; }
  bool Binned() const { return m_resolution == 1; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint32_t frame_length() const { return m_frame_length.load(std::memory_order_relaxed); }
  uint32_t shutter_line() const { return m_shutter.load(std::memory_order_relaxed); }
  uint16_t frame_slots() const { return m_slots.load(std::memory_order_relaxed); }

 private:
  // A list in the generation's form: 1286 register by register (0xFFFF rows and waits
  // sleep, the first failure ends it), the later FPGA as one triple request.
  HRESULT SendList(const HwList& list);
  // Exposure and gain: 1286 as one pair request, the later FPGA as triples.
  HRESULT SendBurst(const HwList& list);
  uncooled_a::IoLineRow IoRow();
  ExposureInputs1286 Inputs(uint32_t time) const;
  StrobeTimingF StrobeTiming() const;
  HRESULT WriteLineLengthTable();

  const Row1286& m_row;
  uint8_t m_previous_mode = 0;  // SetTriggerMode's argument, for its step list
  std::atomic<uint32_t> m_line_length{640};
  std::atomic<uint32_t> m_window_w{kWidth1286};
  std::atomic<uint32_t> m_window_h{kHeight1286};
  std::atomic<uint32_t> m_min_frame{2256};
  std::atomic<uint32_t> m_base{640};
  std::atomic<uint32_t> m_frame_length{0};
  std::atomic<uint32_t> m_shutter{12};
  std::atomic<uint32_t> m_pre_delay{0};
  std::atomic<uint32_t> m_delay{0};
  std::atomic<uint16_t> m_slots{0};
};

// One class over the three rows.
using CPid148B = CPid1286;
using CPid1489 = CPid1286;

}  // namespace ostrel::models::uncooled_f
