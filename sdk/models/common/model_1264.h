// CModel1264: the 800 x 620 monochrome camera on the sensor with chip id 0x433A, one
// resolution, on CSonyCmos with the I/O mix-in. The sensor is written one register at a
// time through the FPGA's page bridge (0x1000 + page, address << 8 | data): start-up lists
// pair by pair, the exposure and gain as one request-0xDA pair list inside the sensor's
// hold (page 2 address 0x34). Lines count a 74.25 MHz sensor clock; the FPGA's exposure,
// readout and sequencer counters run at 48.001 MHz on the older FPGA interface (12-byte
// trailer behind the request's own, time stamps divided by 96.002). The sensor's window
// origin is counted from the bottom edge.
//
// The open (OpenUsb1264), the feature word (Caps1264), the thermometer
// (GetTemperature1264) and the lower frame-rate bound (MinPrecise1264) are free functions:
// the 800 x 620 colour camera on the same sensor takes them as they are.
//
// Could be a row of CModel120B (model_120b.h), as its colour twin 1266 is: exposure, gain,
// bandwidth, region rule, trigger sync and sequencer already run 120B's bodies over 1266's
// timing and window rows. What differs is data and order: the start as code (lists A to D
// with the window between C and D, where 1266 runs 120B's step list over these tables) and
// its own window list (rows from the bottom) in place of 120B's writer over kWindow1266.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes bandwidth, window or
// depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "base/sensor/register_port.h"
#include "base/usb/cusb.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"
#include "models/common/model_14d5.h"
#include "models/common/sensor_port_timing.h"
#include "models/common/sensor_port_window.h"

namespace ostrel::models::uncooled_c {

inline constexpr uint64_t kFrameNumerator1264 = 742500000;  // the clock in Hz x 10
inline constexpr uint32_t kWidth1264 = 800;
inline constexpr uint32_t kHeight1264 = 620;
inline constexpr uint64_t kLargestFrame1264 = 16777214;  // lines the slowest frame may have

struct Row1264 {
  FrameRow frame{};  // the roster's row
};
extern const Row1264 kCModel1264;

// The I/O design of the board: 14D5's (register pairs, a continuous count leaves trigger
// mode, the count's pulse three single writes, sequencer steps at 0xEC41 / 0xEC42 and
// 0xEC40) at 48.001 ticks a microsecond.
extern const uncooled_a::IoLineRow kIoLine1264;

// ---- Bodies the colour camera on the same sensor shares ----------------------------------

// The open: the row's form (chip id 0x433A polled at 0xFFFF every 100 ms for 2 s, the
// revision byte, the version word at 0xFEFF), the version word kept in `*version`. The
// form's result; 0x8007001F after the time-out, nothing written to the camera.
HRESULT OpenUsb1264(CUsb& usb, const FrameRow& row, uint16_t* version);

// The feature word: the base word of the sensor part (`base`) and, from FPGA 0x0200, the
// mixed external and software trigger (0x2) and the sequencer's bits (0x30000000).
inline constexpr uint16_t kCapsVersion1264 = 0x0200;
inline constexpr uint32_t kCaps1264 = 0x30000002;
constexpr uint32_t Caps1264(uint32_t base, uint16_t fpga_version) {
  return base | (fpga_version >= kCapsVersion1264 ? kCaps1264 : 0);
}

// The sensor's thermometer: page 7 address 0x88 = 0x31 then 0x30, the reading at 0x428A
// (low byte) and 0x428B (high byte), (246.312 - raw x 0.304) x 10 tenths of a degree. The
// first failed request is answered; a reading below -273.0 degrees (no sensor behind the
// bridge) is refused with E_FAIL. Either way `out` is left as it was.
HRESULT GetTemperature1264(RegisterPort& port, int16_t* out);
// A thermometer read's answer: its failure, or E_FAIL for a reading below -273.0 degrees
// (no sensor answering); only a sound reading reaches `out`.
HRESULT TemperatureAboveAbsoluteZero(HRESULT read, int16_t tenths, int16_t* out);

// The lower frame-rate bound: 742,500,000 / (base x 16,777,214) + 1 in 64 bits (1 for every
// base of these cameras; a base of 0 answers 1).
uint32_t MinPrecise1264(uint32_t base_line);

// ---- Window and start-up -------------------------------------------------------------------

// Exposure, gain, the trigger switch and the sequencer's ticks are the sensor-port
// design's bodies over its 800 x 620 row (kTiming1266), the bandwidth 14D5's register-pair
// body over that row's band (kWindow1266.band): the monochrome and colour cameras on this
// sensor share them. The window is this camera's own: its FPGA output counts 2 pixels.

// The window: page 3 from 0x20 (x, y, w + 16, h + 8, low byte first), then 0xA200 = w / 2,
// 0xA400 = h, 0xA600 = 2, 0xA800 = 32.
HwList WindowList1264(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The start-up's pair lists, written pair by pair (0xFFFF rows are host pauses): A (5
// pairs), B (111), C (16) before the window, D (4) after it.
std::span<const ListTriple> StartListA1264();
std::span<const ListTriple> StartListB1264();
std::span<const ListTriple> StartListC1264();
std::span<const ListTriple> StartListD1264();

// ---- Driver ----------------------------------------------------------------------------

class CModel1264 : public uncooled_a::UncooledModel<CModel1264>, public CIoUsb, public uncooled_a::IoLineDriver {
 public:
  CModel1264(const Row1264& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1264() override;

  HRESULT OpenDevice();

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  void SetHighBitDepth(bool deep) override;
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
  // The window (its height kept first); results are not looked at.
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override;
  // Count 0: trigger mode left and entered again under the legacy stop; the stream is
  // started again whichever step fails.
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  const Row1264& row() const { return m_row; }
  uint32_t line_length() const { return m_window.line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window.height.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_window.min_frame.load(std::memory_order_relaxed); }
  uint32_t base_line() const { return m_window.base_line.load(std::memory_order_relaxed); }

 private:
  // The band's link: one resolution, the older FPGA (no line packing).
  Link12 link() const;

  const Row1264& m_row;
  Window12State m_window;  // its width is not kept
};

}  // namespace ostrel::models::uncooled_c
