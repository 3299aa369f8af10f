// Cameras 122F (monochrome, USB 2 twin 0x1230) and 1231 (colour, twin 0x1232): one
// 6464 x 4852 sensor (chip id 0x342A) in two readouts, the full array (index 0) and its
// 2 x 2 binned mode of 3216 x 2426 (index 1), behind an FPGA that reaches it through the
// write ports 0x1002-0x1019. Port 0x1002 = 0x3401 holds the sensor's timing registers and
// 0x3400 releases them, 0x0001 / 0x0000 put it into standby and out. The sensor counts its
// line in clocks of 74.25 MHz: a frame of V lines of H clocks at precise P (frames per
// second x 10) is V = 742,500,000 / (H x P); the FPGA counts exposure and readout in ticks
// of 50 per microsecond.
//
// One class over two rows: 1231 starts its colour processor and enters a trigger mode
// again inside the start-up (answering their failures), switches depth under the legacy
// stop, writes the binned window as one list and carries on past a failed flush in the
// cancel; 122F grants the mixed trigger and the sequencer from FPGA 0x0200.
//
// Arithmetic as free functions over the values they read; the driver sends their lists.
// Every exposure and bound formula takes a precise value or a line length of 0 by the
// frame's rule (the shortest frame, a bound of 0), and every sequence that halts the
// stream starts it again on every exit.
//
// Not a row of CPortSensorModel (port_sensor_model.h: the same write ports, hold and
// 50-tick FPGA): none of its three FPGA forms is this board's, which sends its lists as
// one pair request but answers its packing's last write and no window, and has no frame
// slots; its exposure is its own burst (13 pairs: the 31 us offset, readout from 2500 or
// 4910 lines, no strobe counts) where that driver builds 1286's with the strobe; the
// binned region is rounded with no minimum (the shared grid widens to 256 x 32); the
// standby has no 10 ms wait; the thermometer is read at 0x148E / 0x148F (that driver's
// at 0x128A / 0x128B or 0x3E8A), the sequencer's exposure counts the 31 us offset and the
// count pulse goes as host pairs. As a row, each would be a switch or function of that
// driver's.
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
#include "base/sensor/sensor_temperature.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"
#include "models/uncooled_f/group_f_shared_122f.h"

namespace ostrel::models::uncooled_f {

inline constexpr double kPixelMhz122F = 74.25;
inline constexpr uint32_t kNumerator122F = 742500000;
inline constexpr double kTicks122F = 50.0;
inline constexpr uint32_t kWidth122F = 6464;
inline constexpr uint32_t kHeight122F = 4852;
inline constexpr uint32_t kBinnedWidth122F = 3216;
inline constexpr uint32_t kBinnedHeight122F = 2426;
inline constexpr uint32_t kExposureOffset122F = 31;  // us the FPGA adds to every exposure
inline constexpr uint32_t kLongestFrame122F = 0xFFFFFF;
inline constexpr uint32_t kSetUpRows122F = 44;
inline constexpr SensorTemperatureTable kThermometer122F = {0x1007, 0x8C31, 0x1007, 0x8C30, 0x148E, 0x148F};

struct Row122F {
  FrameRow frame{};
  std::span<const CapsFromVersion> caps{};
  std::span<const Step> start{};  // the sensor start-up
  StepList cancel{};              // the count-0 cancel
  uint16_t window_a800 = 8;       // 0xA800 of the full window
  bool binned_window_as_list = false;  // index 1's four window writes as one list
  bool depth_under_legacy_stop = false;  // the depth switch between bLegacyInit(0) and (3)
};
inline const FrameRow& FrameRowOf(const Row122F& row) { return row.frame; }
const Row122F& RowCPid122F();  // records 946-947
const Row122F& RowCPid1231();  // records 948-949

// ---- Exposure -------------------------------------------------------------------------

struct ExposureInputs122F {
  uint32_t time_us = 0;
  uint32_t line_length = 0;  // H
  uint32_t precise = 0;      // P; 0: the shortest frame
  uint32_t min_frame = 0;    // Vmin
  bool binned = false;       // resolution index 1
};

struct Exposure122F {
  uint32_t lines = 0;     // L = max(trunc((t - 31) x 74.25 / H + 0.5), 1); t below 31 counts as 31
  uint32_t frame = 0;     // V
  uint32_t shutter = 0;   // S
  uint32_t exposure = 0;  // E = trunc((t - 31) x 50)
  uint32_t readout = 0;   // R = trunc(H x 50 x n / 74.25), n 2500 binned, else 4910
  friend bool operator==(const Exposure122F&, const Exposure122F&) = default;
};
// From V - margin lines on (26 binned, else 14) the frame stretches to lines + margin
// (0xFFFFFF from 0xFFFFFF - margin lines) with the shutter at the margin.
Exposure122F ExposureOf122F(const ExposureInputs122F& in);
// The 13 pairs: shutter and frame inside the sensor hold, exposure, offset 1550, readout.
HwList ExposureList122F(const Exposure122F& e);

// ---- Window, region, bandwidth, trigger -------------------------------------------------

// The full readout's window: the sensor window 16 columns and 8 rows larger than the
// output at port 0x1003 offsets 0x20-0x27, the output at 0xA200 (w / 4) and 0xA400, then
// 0xA600 = 2 and 0xA800 = `a800`.
HwList WindowList122F(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint16_t a800);
// The binned readout's crop in the FPGA: w / 4, h, (x + 8) / 4, y + 10.
HwList BinnedWindowList122F(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// Edges on 16 columns and 4 rows; in the full readout at least 32 x 32 and all zero the
// whole sensor; the binned readout takes the rounded rectangle as it stands.
RoiRect AlignRoi122F(const RoiRect& rect, bool binned);

// The shortest frame: window height + 52, 2494 binned.
uint32_t MinFrame122F(bool binned, uint32_t window_height);
// The line length at 100 %: 1251 full, 645 binned; x 12 on USB 2; x 2 deep.
uint32_t LineLengthBase122F(bool binned, bool usb3, bool deep);
// The readout wait 0xEC28: 20 / 1400 deep on USB 3, 2000 / 16000 on USB 2.
uint16_t ReadoutWait122F(bool usb3, bool deep);

// Standby, 0x1001, hold, 0x1004 = 0x3019 + 2 x on, 0x1006 = on, release, standby off,
// 30 ms, 0x1002 = 0x1000, 0xEC00 = on.
HwList SensorTriggerList122F(bool on);

std::span<const ListTriple> SetUpTable122F();

// ---- Driver -------------------------------------------------------------------------------

class CPid122F : public uncooled_a::UncooledModel<CPid122F>,
                 public CIoUsb,
                 public uncooled_a::IoLineDriver,
                 public StepHooks {
 public:
  CPid122F(const Row122F& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid122F() override;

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
  HRESULT GetTemperature(int16_t* temperature) override;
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
  HRESULT IoLineTriggerWriter(bool on) override { return SetSensorTrigger(on); }
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  HRESULT SetSensorTrigger(bool on);
  // The window (w x h kept) for the current readout, then the line packing; nothing is
  // looked at.
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The line packing 0x5C00 / 0x5E00; the last write's result.
  HRESULT WriteFrameGeometry(uint32_t w, uint32_t h);

  bool Binned() const { return m_resolution == 1; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }

 private:
  void ChangeDepth();

  const Row122F& m_row;
  std::atomic<uint32_t> m_line_length{1251};
  std::atomic<uint32_t> m_window_w{kWidth122F};
  std::atomic<uint32_t> m_window_h{kHeight122F};
  std::atomic<uint32_t> m_min_frame{2256};
  std::atomic<uint32_t> m_base{645};
};

// One class over both rows.
using CPid1231 = CPid122F;

}  // namespace ostrel::models::uncooled_f
