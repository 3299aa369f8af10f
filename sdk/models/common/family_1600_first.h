// The 1600 x 1100 sensor (chip id 0x432A) on the first cooled board with the I/O block:
// the monochrome TB03 and the colour TB04. The sensor counts lines of `lineLength`
// clocks at 74.0371 MHz, the I/O block ticks 50 times a microsecond; every group of
// writes goes out as one bulk request of triples, the sensor behind the camera's
// window registers 0x1000 + page. The two rows differ in how the start-up ends (one
// table, or plain writes and the image processor's set-up) and in the colour row's
// still switch.
//
// Not a row of CTb1600LaterIo (cooled_b/family_1600_later_io.h), its sibling on
// Sensor1600Model, which serves both: on this first board the sensor keeps the line length
// in its own clocks and the I/O block times the exposure, where the later board holds line
// and frame length itself and gives the sensor only its shutter.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes bandwidth,
// window or depth: the members those paths share are relaxed atomics, each read once
// per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/config/implcfg.h"
#include "base/sensor/cam.h"
#include "base/sensor/cio_usb.h"
#include "base/sensor/isp_registers.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cooled_b_model.h"
#include "models/common/group_b_board_controls.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

struct Sensor1600Row {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
  bool colour = false;  // start-up ends in plain writes and the processor's set-up; still switch
};

extern const Sensor1600Row kTB03;
extern const Sensor1600Row kTB04;

inline constexpr double kClock1600 = 74.0371;    // sensor clocks per microsecond
inline constexpr double kIoClock1600 = 50.0;     // I/O block ticks per microsecond
inline constexpr uint32_t kWidth1600 = 1600;
inline constexpr uint32_t kHeight1600 = 1100;

// ---- Arithmetic -----------------------------------------------------------------------

// Sensor register page:address = data through the camera's window.
HwList& Sensor1600(HwList& list, uint16_t page_address, uint8_t data);

// The 165 start-up triples: 164 sensor writes by address then page, a 5 ms pause last.
const HwList& StartupTable1600();

// The frame ring of a w x h window and the line packing (two plain writes).
struct Ring1600 {
  uint16_t frames = 0;
  HwList ring;  // 0xB600-0xBE00
  uint16_t packing_word = 0;
  uint16_t packing_rows = 0;
};
Ring1600 ConfigDdrFrames1600(uint32_t w, uint32_t h, bool deep, bool realtime);

// Line length of percentage p (0 counts as 1) at 640 clocks on USB 3, 3320 on USB 2
// (doubled at high depth); even, between 2 and 0xFFFE.
uint32_t LineLength1600(uint8_t percent, bool usb3, bool deep);
HwList LineLengthList1600(uint32_t line_length);

struct Timing1600 {
  uint32_t line_length = 0;
  uint32_t frame_min = 0;
  uint32_t window_height = 0;
  uint32_t precise = 0;
  bool trigger = false;
};
// Frame-rate bounds in tenths of a frame per second; a line length of 0 answers the
// fastest form's bound of 0 (no rate is known yet).
uint32_t PreciseMax1600(const Timing1600& t);
uint32_t PreciseMin1600(const Timing1600& t);

struct Exposure1600 {
  uint32_t lines = 0;
  uint32_t frame = 0;    // V
  uint32_t shutter = 0;  // SHS
  uint32_t ticks = 0;    // I/O ticks of the exposure, saturated at 32 bits
  uint32_t wait = 0;
  uint32_t period = 0;
  uint32_t start = 0;    // S
  HwList list;           // the 21 triples
};
// Exposure of `time_us`. A line length of 0 counts one line; a precise value of 0 takes
// the minimum frame length.
Exposure1600 ExposureOf1600(uint32_t time_us, const Timing1600& t);

HwList GainList1600(uint32_t gain_percent);

// The window table (13 triples): sensor window counted as given, output w / 4 x h; the
// later boards' sensor window is 8 columns wider and its output form 0x23.
HwList WindowList1600(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool later_board);

// The region rule: 16-column, 4-row grid at least 256 x 32; all zero the full frame.
RoiRect AlignRoi1600(const RoiRect& rect);

// The sensor trigger table (8 triples), f 1 trigger, 0 free running.
HwList SensorTriggerList1600(uint8_t f);

// ---- What both boards' classes share -------------------------------------------------

// The anatomy of the family's classes on the boards with the I/O block: the members the
// exposure, bandwidth, window and depth paths share (relaxed atomics, each read once per
// call), the start-up head, the window, depth, gain, region, trigger pulse and stop. A
// board's class derives from Sensor1600Model<itself> and supplies InitSensor, the frame
// ring and bandwidth, the exposure and the trigger engine; `kWindowFromRight` says
// whether its sensor window is counted from the right edge.
template <class D>
class Sensor1600Model : public CooledBModel<D>, public CIoUsb {
 public:
  // ---- Handle operations -------------------------------------------------------------
  HRESULT SwitchStill(uint8_t /*resolution*/, uint8_t /*still*/, uint8_t /*raw*/) { return S_OK; }

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoGainInternal(uint16_t gain) override { return this->Send(GainList1600(gain)); }
  // The sample depth while the stream is held: 0xB200 = 1, 1 ms, stream reset, 1 ms,
  // 0x0200 = depth, the bandwidth again (line length, ring and frame rate follow),
  // 0xB200 = 0.
  void SetHighBitDepth(bool deep) override { (void)this->HoldAndSetDepth(deep); }
  RoiRect AlignRoi(const RoiRect& rect) override { return AlignRoi1600(rect); }
  // All zero: the full frame. Then the bandwidth again for the new window.
  void WriteRoiRegisters(const RoiRect& rect) override {
    RoiRect r = rect;
    if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) r = {0, 0, int32_t(kWidth1600), int32_t(kHeight1600)};
    const int32_t x = D::kWindowFromRight ? int32_t(kWidth1600) - r.right : r.left;
    (void)Self().SetWindow1600(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(x), uint32_t(r.top));
    (void)this->SetBandwidth(this->m_bandwidth, true);
  }

  // ---- What CooledModel calls ---------------------------------------------------------
  // Sensor 02:00 = 1 (standby), 10 ms.
  void ShutdownCamera() {
    (void)WriteRegister(this, 0x1002, 0x0001);
    win::SleepMs(10);
  }

  // ---- Family routines ------------------------------------------------------------------
  HRESULT SetWindow1600(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
    m_window_w.store(w, std::memory_order_relaxed);
    m_window_h.store(h, std::memory_order_relaxed);
    (void)this->Send(WindowList1600(w, h, x, y, !D::kWindowFromRight));
    (void)Self().ConfigDdrFrames1600(w, h);
    return this->DdrFlush();
  }

  // What tests read back.
  const Sensor1600Row& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t frame_length_min() const { return m_frame_min.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t shutter_lines() const { return m_shutter.load(std::memory_order_relaxed); }

 protected:
  Sensor1600Model(const Sensor1600Row& row, const ModelRecord* model, Implcfg* config, const std::string& path,
                  uint32_t shutter)
      : CooledBModel<D>(row.frame, *row.board, kIoClock1600, model, config, path), m_row(row), m_shutter(shutter) {
    m_device = &this->Port();
    m_clock_factor = kIoClock1600;
    m_trigger_source = 5;  // the software trigger
  }

  Timing1600 Timing() const {
    return {.line_length = m_line_length.load(std::memory_order_relaxed),
            .frame_min = m_frame_min.load(std::memory_order_relaxed),
            .window_height = m_window_h.load(std::memory_order_relaxed),
            .precise = this->m_precise,
            .trigger = this->Trigger()};
  }
  // The start-up table and the second table (its 10 ms pause in the camera).
  HRESULT SendStartupHead() {
    const HRESULT hr = this->Send(StartupTable1600());
    if (FAILED(hr)) return hr;
    HwList second;
    Sensor1600(second, 0x0420, 0x50);
    Sensor1600(second, 0x0421, 0x16);
    Sensor1600(second, 0x0424, 0x50);
    Sensor1600(second, 0x0425, 0x16);
    return this->Send(second.Wait(10));
  }
  // The trigger pulse 0xEC0A = 0, 1, 0 when the source is the software trigger or the
  // trigger is mixed; else nothing.
  HRESULT PulseIfSoftware() {
    if (m_trigger_source != 5 && this->m_mixed_trigger.load(std::memory_order_relaxed) == 0) return S_OK;
    HwList pulse;
    return this->Send(pulse.Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0));
  }
  // A trigger count of 0: paused, the trigger released and armed again (each its board's
  // steps), the frame memory flushed, running again; the first failure is answered.
  template <class Release, class Arm>
  HRESULT RearmTrigger(Release release, Arm arm) {
    HRESULT hr = this->Pause(1);
    if (FAILED(hr)) return hr;
    win::SleepMs(10);
    if (FAILED(hr = release())) return hr;
    win::SleepMs(1);
    if (FAILED(hr = arm())) return hr;
    win::SleepMs(1);
    if (FAILED(hr = this->DdrFlush())) return hr;
    if (FAILED(hr = this->Pause(0))) return hr;
    win::SleepMs(10);
    return S_OK;
  }
  // Frame-min, the line length of `line` and its base `base`.
  void StoreBandwidth(uint32_t line, uint32_t base) {
    m_frame_min.store(m_window_h.load(std::memory_order_relaxed) + 76, std::memory_order_relaxed);
    m_line_length_base.store(base, std::memory_order_relaxed);
    m_line_length.store(line, std::memory_order_relaxed);
  }

  const Sensor1600Row& m_row;
  std::atomic<uint32_t> m_line_length{640};
  std::atomic<uint32_t> m_line_length_base{640};
  std::atomic<uint32_t> m_frame_min{1172};
  std::atomic<uint32_t> m_window_w{kWidth1600};
  std::atomic<uint32_t> m_window_h{kHeight1600};
  std::atomic<uint32_t> m_shutter;

 private:
  D& Self() { return static_cast<D&>(*this); }
};

// ---- Driver ----------------------------------------------------------------------------

class CTb1600First : public Sensor1600Model<CTb1600First> {
 public:
  static constexpr bool kWindowFromRight = true;

  CTb1600First(const Sensor1600Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb1600First() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT StartSensor() override;
  void SetTriggerMode(uint8_t mode) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT SetConversionGain(int32_t gain) override;
  IspStateList GetIspState() override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();

  // ---- Family routines ------------------------------------------------------------------
  HRESULT ConfigDdrFrames1600(uint32_t w, uint32_t h);
  HRESULT SetSensorTrigger(uint8_t f);

  uint32_t frame_length() const { return m_frame_length.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint32_t> m_frame_length{0};
};

}  // namespace ostrel::models::cooled_b
