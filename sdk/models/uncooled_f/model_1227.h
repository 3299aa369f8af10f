// Cameras 1227 (USB 2 twin 0x1228) and 1225 (colour, twin 0x1226): the 5440 x 3648 sensor
// (chip id 0x183A) in three readout modes, one per resolution index (full, half and third
// height), behind an FPGA that forwards sensor writes through the ports 0x1000, 0x1003,
// 0x1005 and 0x1006 (sensor offset << 8 | data byte) and keeps line length (0x8000), frame
// length (0x4000 / 0x5000) and the exposure counters itself. Line time counts in clocks of
// 49.005 MHz: a frame of V lines of H clocks at precise P (frames per second x 10) is
// V = 490,050,000 / (H x P).
//
// One class over two rows: 1225 splits its start-up around the readout mode, sets up the
// camera's Bayer processing, takes other vertical window offsets and sends a third of the
// sharpen strength. A still is read twice; the first frame is dropped.
//
// Arithmetic as free functions over the values they read; the driver sends their lists.
// Every exposure and bound formula takes a precise value or a line length of 0 by the
// frame's rule (the shortest frame, one line, a bound of 0), a gain below 100 % counts as
// 100 %, and a sequence that halts the stream starts it again on every exit.
//
// Not a row of uncooled_b's CModel11A0 (same sensor): the FPGA's write ports in place of
// the page window, the frame made from the precise value at 49.005 MHz, and the I/O block's
// trigger, strobe, sequencer and bandwidth, which that board has none of.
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
#include "models/common/family_5440_io.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/uncooled_f/group_f_shared_128a.h"

namespace ostrel::models::uncooled_f {

inline constexpr double kClock1227 = cooled_b::kIoClock5440;  // sensor clocks and I/O ticks per microsecond
inline constexpr uint32_t kStartUpRows1227 = 46;
inline constexpr uint32_t kStartUpFirstPart1225 = 29;  // 1225's rows before the readout mode

// The sensor's readout modes, exposure, gain, line-length bases and frame-rate bounds are
// those of the 5440 sensor on the I/O block's boards (common/family_5440_io.h): what
// this board adds is its register map, its window offsets, start-up and trigger forms.
struct Row1227 {
  FrameRow frame{};
  std::span<const CapsFromVersion> caps{};
  uint8_t y_offset_full = 41;       // vertical window offset at index 0
  uint8_t y_offset_binned = 15;     // at indices 1 and 2 below `binned_later_from`
  uint8_t y_offset_binned_later = 13;
  uint16_t binned_later_from = 0x0601;
  uint8_t sharpen_divisor = 1;      // the sharpen registers take strength / divisor
  bool sharpen_8bit = false;        // ... truncated to 8 bits
  std::span<const Step> start{};    // the start-up after pipeline step 1
};
inline const FrameRow& FrameRowOf(const Row1227& row) { return row.frame; }
const Row1227& RowCPid1227();  // records 920-921
const Row1227& RowCPid1225();  // records 922-923

// The vertical window offset of `row` at `index` on FPGA version `version`.
uint32_t YOffset1227(const Row1227& row, uint8_t index, uint16_t version);

// ---- Exposure -------------------------------------------------------------------------

// The 11 pairs: the shutter line at sensor 0x0B / 0x0C of port 0x1000, the frame length,
// the exposure count, line length x shutter and the minimum frame period (48 bits).
HwList ExposureList1227(const cooled_b::Exposure5440& e, uint32_t line_length, uint32_t min_frame);
// A sequencer step: 0xEC52 = step, T at 0xEC41 / 0xEC42, S at 0xEC43, V at 0xEC45 / 0xEC44,
// line length x shutter at 0xEC38 / 0xEC39.
HwList SequencerExposureList1227(uint32_t step, const cooled_b::Exposure5440& e, uint32_t line_length);

// ---- Readout, window, bandwidth ------------------------------------------------------------

std::span<const ListTriple> StartUpTable1227();
// The six pairs of `index` (other indices: index 0's).
std::span<const ListTriple> ReadoutModeTable1227(uint8_t index);
// 0xA200 = w / 4, 0xA400 = h, 0xA600 = (x + x offset) / 4, 0xA800 = y + y offset.
HwList WindowList1227(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint32_t x_offset, uint32_t y_offset);
// The readout wait 0xEC28: 2 / 1500 deep on USB 3, 13000 / 31000 on USB 2.
uint16_t ReadoutWait1227(bool usb3, bool deep);

// ---- Denoise ------------------------------------------------------------------------------

// The 29 pairs of a denoise level: 22 range and 6 spatial weights, then 0x4100 = the mode
// word (8 for level 0, else 0).
HwList DenoiseList1227(uint8_t strength);

// ---- Driver -------------------------------------------------------------------------------

class CPid1227 : public uncooled_a::UncooledModel<CPid1227>,
                 public CIoUsb,
                 public uncooled_a::IoLineDriver,
                 public StepHooks {
 public:
  CPid1227(const Row1227& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid1227() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  void SetHighBitDepth(bool deep) override;
  void SetPixelFormat(uint8_t previous) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT SetSharpen(int32_t strength) override;
  HRESULT SetDenoise(uint8_t strength) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SetSensorTrigger(on); }
  // Count 0: the FPGA's trigger mode left and entered again under the legacy stop; the
  // stream starts again whichever step fails, and the failure is answered.
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  // The readout table of the current index, its full window, the bandwidth, exposure and
  // gain again; answers the last.
  HRESULT WriteReadoutMode();
  HRESULT SetSensorTrigger(bool on);
  // The window (w x h kept), then the frame memory and line packing, whose result answers.
  HRESULT WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The frame memory's slots (from FPGA 0x0500, not looked at) and the line packing,
  // whose result answers.
  HRESULT WriteFrameMemory(uint32_t w, uint32_t h);

  uint8_t index() const { return this->m_resolution; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t line_base() const { return m_base.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint16_t ring_depth() const { return m_ring.load(std::memory_order_relaxed); }

 private:
  cooled_b::Timing5440 Timing(uint32_t line_length, uint32_t min_frame) const;
  HRESULT VideoModeWrites();

  const Row1227& m_row;
  std::atomic<uint32_t> m_line_length{690};
  std::atomic<uint32_t> m_window_w{5440};
  std::atomic<uint32_t> m_window_h{3648};
  std::atomic<uint32_t> m_min_frame{3728};
  std::atomic<uint32_t> m_base{690};
  std::atomic<uint16_t> m_ring{0};
};

// One class over both rows.
using CPid1225 = CPid1227;

}  // namespace ostrel::models::uncooled_f
