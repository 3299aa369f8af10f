// Cameras 1268 (CModel1268, product ids 0x1268 and its USB 2 twin 0x1269) and 126A (the
// same class over its own row, 0x126A and 0x126B, with a camera-side image processor):
// the 3072 x 2048 sensor of camera 1457 (chip id 0x178A) written through the FPGA's sensor
// write ports as register pairs, whose frame timing the FPGA generates itself: the frame
// length at 0x4000 / 0x5000, the line length at 0x8000, both in periods of the 27 MHz
// clock that also counts the FPGA's exposure, read-out and strobe ticks. Two readouts: the
// full frame (the sensor crops, its columns counted from the right) and 1536 x 1024 binned
// (the sensor reads its whole area, the FPGA crops). The trigger gate is the FPGA's 0x0A00
// (0xFFFF free-running, 0 triggered, 2 on FPGAs up to version 0x0500).
//
// The two cameras differ by their row's columns, never in code paths of their own: the
// initial line length, whether the pipeline's black level reaches the sensor (126A; 1268
// starts with fixed black-level rows), the processor set-up at the end of the start-up
// (126A) and the binned crop start.
//
// Taken from camera 1457's bodies: the exposure-line conversion and the exposure's count
// back (ExposureOf1457), the gain code, regions and windows, the readout rows, the sensor's
// crop rows and the precise bounds. The line-block geometry is the register-pair
// sensor-port design's (LinePacking12List).
//
// Not a row of CModel1457 (common/model_1457.h, same sensor and arithmetic): the FPGA's
// older map (frame length 0x4000 / 0x5000, line length 0x8000, sensor ports in register
// pairs against bridge triples), line blocks without 1457's frame ring, the 0x0A00 gate.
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
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/common/onboard_isp.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"
#include "models/common/model_1457.h"

namespace ostrel::models::uncooled_c {

// The capability bits: mixed trigger, the continuous count and the sequencer mirroring
// step 0 from FPGA version 0x0500 on; the trigger-delay bit on every FPGA.
inline constexpr uint32_t kCapsFpga0500_1268 = 0x30000803;
inline constexpr uint32_t kCapsOldFpga1268 = 0x800;
// Up to this FPGA version the trigger gate takes 2 (trigger off first) in trigger mode.
inline constexpr uint16_t kLastOldGate1268 = 0x0500;

// The I/O block: the register-pair sensor-port design (a continuous count leaves trigger
// mode, the pulse register by register, step exposure at 0xEC41 / 0xEC42, step gain at
// 0xEC40) on the 27 MHz clock.
extern const uncooled_a::IoLineRow kIoLine1268;

struct Row1268 {
  FrameRow frame{};
  uint32_t line_length = 215;  // the line length (and its base) until the first bandwidth
  bool black_level = false;    // the pipeline's black level reaches the sensor
  bool isp = false;            // the processor is set up at the end of the start-up
  onboard_isp::IspCodes isp_codes{};
  uint8_t binned_crop = 4;  // binned 0xA600 = (x + binned_crop) >> 2
};

extern const Row1268 kCModel1268;
extern const Row1268 kCModel126A;

// ---- Arithmetic -------------------------------------------------------------------------

// The exposure's 14 pairs for one bulk pair request: inside the hold (page 2 0x07) the
// shutter at page 2 0x34-0x36 (17 bits) and the frame length at 0x4000 / 0x5000; the
// exposure ticks at 0xEC05 / 0xEC06; L x shutter at 0xEC30 / 0xEC31 (saturated at 32 bits);
// the read-out vmaxMin x L as 48 bits at 0xEC24 / 0xEC26 / 0xEC25.
HwList ExposureList1268(const Exposure1457& e, uint32_t line_length, uint32_t min_frame);
// Sequencer step `step` as host pairs: the index at 0xEC52, ticks at 0xEC41 / 0xEC42, the
// shutter's bits 0-15 at 0xEC43 and bit 16 at 0xEC49, the frame length at 0xEC45 (high) /
// 0xEC44, L x shutter at 0xEC38 / 0xEC39.
HwList SequencerExposureList1268(uint32_t step, const Exposure1457& e, uint32_t line_length);

// The line length at 100 %: on USB 3 at the full frame 424 deep and 215 at 8 bits, the
// other cases as camera 1457 (205 binned on USB 3; USB 2 2400, 580 binned, doubled deep).
uint32_t BaseLine1268(bool usb3, uint8_t resolution, bool deep);
// 0xEC28 with every line length: USB 3 1000 deep, 2 at 8 bits; USB 2 21000 and 9000.
uint16_t LinkWord1268(bool usb3, bool deep);

// The window's 14 pairs: the sensor's crop rows on page 3, then the FPGA's output width
// 0xA200 = w / 4 and height 0xA400, crop start 0xA600 / 0xA800 = 1 / 20 at the full frame,
// (x + `binned_crop`) / 4 and y + 10 binned.
HwList SensorWindowList1268(uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y,
                            uint8_t binned_crop);

// The trigger gate's writes: on, the gate 0 and (after the caller's flush) on FPGAs up to
// 0x0500 trigger off and the gate 2, then trigger on; off, (after the flush) the gate
// free-running and trigger off.
struct TriggerSync1268 {
  HwList before_flush;
  HwList after_flush;
};
TriggerSync1268 TriggerSyncLists1268(bool on, uint16_t version);

// ---- Start tables -----------------------------------------------------------------------

// The sensor's two set-up tables (40 and 48 rows, each ending in a 5 ms pause).
std::span<const HwTriple> SetUpTableA1268();
std::span<const HwTriple> SetUpTableB1268();

// ---- Driver -----------------------------------------------------------------------------

class CModel1268 : public uncooled_a::UncooledModel<CModel1268>,
                   public CIoUsb,
                   public uncooled_a::IoLineDriver {
 public:
  CModel1268(const Row1268& row, const ModelRecord* model, Implcfg* config,
             const std::string& path);
  ~CModel1268() override;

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
  // The readout rows of the current index (a failure ends only them), then its window.
  void WriteReadoutMode();
  // The window kept, its pairs written (not answered), then the line blocks.
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // 0x5C00 / 0x5E00 of a w x h window; the second write's result.
  HRESULT SetLineBlocks(uint32_t w, uint32_t h);
  // The trigger gate (TriggerSyncLists1268 around the flush); the first failure ends it.
  HRESULT SetTriggerSync(bool on);

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SetTriggerSync(on); }
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t base_line() const { return m_base_line.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  const Row1268& row() const { return m_row; }
  ExposureInputs1457 Inputs(uint32_t time) const;

 private:
  const Row1268& m_row;
  std::atomic<uint32_t> m_line_length{215};
  std::atomic<uint32_t> m_window_w{kWidth1457};
  std::atomic<uint32_t> m_window_h{kHeight1457};
  std::atomic<uint32_t> m_min_frame{2128};
  std::atomic<uint32_t> m_base_line{215};
};

}  // namespace ostrel::models::uncooled_c
