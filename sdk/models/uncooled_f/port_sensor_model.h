// The group-F cameras whose sensor the FPGA reaches through its write ports 0x1002-0x1019
// (sensor offset << 8 | data byte; 0x1002 = 0x3401 holds the timing registers, 0x3400
// releases them) at 50 ticks a microsecond: one driver, CPortSensorModel, over a row per
// camera.
// - 128A and 1288 (colour): the 1600 x 1100 sensor (chip id 0x432A) at 74.25 MHz
//   (model_128a.h).
// - 1286, 1284 (colour), 148B and 1489 (colour): the 3200 x 2200 sensor (0x428A) in its
//   full and 2 x 2 binned readouts (model_1286.h).
//
// The three FPGA generations differ in how a list reaches the camera, and with it in what
// a window, packing and exposure answer (PortFpga). A row gives the start-up, video mode,
// trigger mode, cancel and depth switch as step lists over the bodies below; the readouts,
// the FPGA map and the version words from which frame slots, byte counts and the binning
// flag hold; how the stream start primes a trigger mode and ends; the processor the camera
// carries; and the sensor's own functions (exposure, frame-rate bounds, line lengths,
// readout wait, shortest frame, window list). What stays computed here is the same for all.
//
// Cameras 122F and 1231 (model_122f.h) reach the same ports on a board of none of the
// three forms (one pair request per list, no frame slots, only the packing answered), with
// an exposure burst of their own without strobe counts: they keep their class.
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
#include "models/common/denoise_map.h"
#include "models/common/uncooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/io_line_design.h"
#include "models/uncooled_f/group_f_shared_128a.h"
#include "models/uncooled_f/model_1286.h"
#include "models/uncooled_f/model_128a.h"

namespace ostrel::models::uncooled_f {

// Sources and bodies the rows' step lists name.
namespace port_step {
inline constexpr uint8_t kSrcMode = 1;   // the trigger mode
inline constexpr uint8_t kSrcEnter = 2;  // 1: modes 1 and 2 coming from video mode
inline constexpr uint16_t kBodyWindow = 1;      // the whole window of the current readout
inline constexpr uint16_t kBodyLines = 2;       // the line-length table of the current readout
inline constexpr uint16_t kBodyTriggerOn = 3;   // the sensor's trigger mode on
inline constexpr uint16_t kBodyTriggerOff = 4;  // and off
inline constexpr uint16_t kBodySoftware = 5;    // the software source (5), kept
inline constexpr uint16_t kBodyMixed = 6;       // 0xEC29 = the mixed flag
inline constexpr uint16_t kBodyKeptSource = 7;  // the trigger source the I/O part keeps
inline constexpr uint16_t kBodyOneFrame = 8;    // a count of 1, kept
inline constexpr uint16_t kBodyBandwidth = 9;   // the kept bandwidth with the frame rate again
inline constexpr uint16_t kBodyIspByVersion = 10;  // the processor: Bayer 1, demosaic 8 below 0x0400, else 1
inline constexpr uint16_t kBodyIsp = 11;           // the processor: Bayer 4, demosaic 2
inline constexpr uint16_t kBodyExposure100 = 12;   // a 100 us exposure
}  // namespace port_step

// How lists reach the camera. 128A's FPGA takes every list as one pair request (0xDA) and
// answers the window, frame slots and the trigger burst's master start; 1286's writes
// lists register by register (0xFFFF rows sleep, the first failure ends it) and exposure
// and gain as pair requests, answering only the packing's last write; the later FPGA takes
// triples (request 0x22, waits inside the list). The pair forms halt the stream with the
// legacy steps; 1286's exposure burst carries no strobe and it keeps the I/O part's.
enum class PortFpga : uint8_t { kPairs, kSingles, kTriples };
// How the stream start primes a trigger mode: not at all (the sensor base's start), with
// three short software-triggered frames and the kept count (kThreeFrames), or with one
// software pulse (kOnePulse).
enum class TriggerPrime : uint8_t { kNone, kThreeFrames, kOnePulse };
// The camera-side processor: none; sharpen and denoise (1288); the still taken with the
// processor off and its state answered (1489).
enum class PortProcessor : uint8_t { kNone, kSharpenDenoise, kStillAndState };
// Where a region's offsets count from: the sensor's right edge (x), or its bottom (y) in
// the full readout only.
enum class RoiOrigin : uint8_t { kRightEdge, kBottomOfFull };

// What the sensor's exposure and bounds read from the driver.
struct PortTimingInputs {
  uint32_t time_us = 0;
  uint32_t line_length = 0;  // H
  uint32_t precise = 0;      // P; 0: the shortest frame, no loop period
  uint32_t min_frame = 0;    // Vmin
  uint32_t window_height = 0;
  uint32_t base = 0;          // the line length at 100 %
  bool binned = false;        // the binned readout
  bool trigger = false;       // a trigger mode
  bool loop_trigger = false;  // the camera grants the loop-trigger bit
};

struct PortSensorRow {
  FrameRow frame{};
  PortFpga fpga = PortFpga::kPairs;
  // The sensor: its readouts (the full array, and the binned one where there is one), the
  // clock the exposure's trace reports, the shortest frame before the first bandwidth.
  std::span<const OstrelResolution> readouts{};
  double pixel_mhz = 74.25;
  uint32_t numerator = 742500000;  // C x 10,000,000
  double wait_divisor = 0;         // 128A's D of the shortest frame wait
  uint32_t initial_min_frame = 0;
  RoiOrigin origin = RoiOrigin::kRightEdge;
  // The board: its map, I/O block and capability bits; the versions from which frame
  // slots hold (past 0xFFFF: never), count bytes rather than 16-bit words, and the
  // start-up writes the binning flag.
  FpgaMap1286 map{};
  uncooled_a::IoLineRow io{};
  std::span<const CapsFromVersion> caps{};
  uint32_t slots_from = 0x10000;
  uint16_t bytes_from = 0;
  uint16_t binning_from = 0;
  bool thermometer_3e8a = false;  // the sensor's reading at 0x3E8A / 0x3E8B, else 0x128A / 0x128B
  // Stream start: the trigger priming; 0xEE00 = 1 after it answered (kChecked), not written
  // (kNone) or not looked at (kUnchecked); whether a failed restore of the source answers.
  TriggerPrime prime = TriggerPrime::kNone;
  StreamEnable1286 stream_enable = StreamEnable1286::kNone;
  bool source_checked = false;
  bool ec00_in_trigger_burst = false;  // 128A's FPGA: 0xEC00 inside the sensor-trigger burst, else after
  PortProcessor processor = PortProcessor::kNone;
  const DenoiseMap* denoise = nullptr;  // kSharpenDenoise's weights
  // The step lists: InitSensor, trigger mode 0, modes 1, 2 and any other, the cancel
  // (count 0), the depth switch (empty: the sensor base's hold and depth).
  std::span<const Step> start{};
  std::span<const Step> video{};
  StepList trigger{};
  StepList rearm{};
  std::span<const Step> depth{};
  // The sensor's own functions.
  Exposure128A (*exposure)(const PortSensorRow& row, const PortTimingInputs& in) = nullptr;
  uint32_t (*precise_max)(const PortSensorRow& row, const PortTimingInputs& in) = nullptr;
  uint32_t (*precise_min)(const PortSensorRow& row, const PortTimingInputs& in) = nullptr;
  uint32_t (*line_base)(bool usb3, bool binned, bool deep) = nullptr;
  uint16_t (*readout_wait)(bool usb3, bool deep) = nullptr;
  uint32_t (*min_frame)(bool binned, uint32_t window_height) = nullptr;
  HwList (*window)(const PortSensorRow& row, bool binned, uint32_t w, uint32_t h, uint32_t x, uint32_t y) = nullptr;
};
inline const FrameRow& FrameRowOf(const PortSensorRow& row) { return row.frame; }
const PortSensorRow& RowCPid128A();  // records 916-917
const PortSensorRow& RowCPid1288();  // records 918-919
const PortSensorRow& RowCPid1286();  // records 930-931
const PortSensorRow& RowCPid148B();  // records 932-933
const PortSensorRow& RowCPid1284();  // records 934-935
const PortSensorRow& RowCPid1489();  // records 936-937

// ---- Driver -------------------------------------------------------------------------------

class CPortSensorModel : public uncooled_a::UncooledModel<CPortSensorModel>,
                         public CIoUsb,
                         public uncooled_a::IoLineDriver,
                         public StepHooks {
 public:
  CPortSensorModel(const PortSensorRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPortSensorModel() override;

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
  HRESULT SetSharpen(int32_t strength) override;
  HRESULT SetDenoise(uint8_t strength) override;
  IspStateList GetIspState() override;

  // ---- Strobe: counted against the frame timing, but on 1286's FPGA the I/O part's ------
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
  // The window (w x h kept), then the frame geometry and, with frame slots, the flush; on
  // 128A's FPGA the first failure is answered, on the others none is looked at.
  HRESULT WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // Frame slots where the FPGA has them (a failure answered on 128A's FPGA only), then the
  // line packing (its last write answered, not on 128A's FPGA).
  HRESULT WriteFrameGeometry(uint32_t w, uint32_t h);

  const PortSensorRow& row() const { return m_row; }
  bool FrameSlots() const { return m_version >= m_row.slots_from; }
  bool Binned() const { return m_row.readouts.size() > 1 && m_resolution == 1; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint32_t frame_length() const { return m_frame_length.load(std::memory_order_relaxed); }
  uint32_t shutter_line() const { return m_shutter.load(std::memory_order_relaxed); }
  uint16_t frame_slots() const { return m_slots.load(std::memory_order_relaxed); }

 private:
  using Base = uncooled_a::UncooledModel<CPortSensorModel>;
  // A list in the generation's form (PortFpga).
  HRESULT SendList(const HwList& list);
  // Exposure and gain: a pair request, on the later FPGA triples.
  HRESULT SendBurst(const HwList& list);
  uncooled_a::IoLineRow IoRow();
  PortTimingInputs Inputs(uint32_t time) const;
  StrobeTimingF StrobeTiming() const;
  const OstrelResolution& Readout() const { return m_row.readouts[Binned() ? 1 : 0]; }
  HRESULT WriteLineLengthTable();
  void ChangeDepth();

  const PortSensorRow& m_row;
  uint8_t m_previous_mode = 0;  // SetTriggerMode's argument, for its step list
  std::atomic<uint32_t> m_line_length{640};
  std::atomic<uint32_t> m_window_w;
  std::atomic<uint32_t> m_window_h;
  std::atomic<uint32_t> m_min_frame;
  std::atomic<uint32_t> m_base{640};
  std::atomic<uint32_t> m_frame_length{0};
  std::atomic<uint32_t> m_shutter{12};
  std::atomic<uint32_t> m_pre_delay{0};
  std::atomic<uint32_t> m_delay{0};
  std::atomic<uint16_t> m_slots{0};
};

}  // namespace ostrel::models::uncooled_f
