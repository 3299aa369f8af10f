// The 1920 x 1200 sensor (chip id 0x2110) on the boards with the I/O block, as one set of
// bodies over a variant row: the cooled group-C pair (CCooledC04 monochrome, CCooledC05
// colour) and the group-B later board (TB11, TB12) drive it alike. Two readouts (1920 x
// 1200, 960 x 600); the sensor counts in periods of a 324 MHz clock and its registers
// travel as bulk triples on target 0x0160 (single writes by the sensor request); the
// camera's I/O engine counts 27 ticks a microsecond. The bandwidth sets the line length,
// which reaches the sensor with the next exposure; exposures longer than the 16-bit
// frame allows stretch the line instead. The sensor reads its whole readout; the camera
// cuts the window. Every change that reloads the sensor table rewrites its trigger input
// from the trigger mode.
//
// A class derives from Sensor1920Io<itself, Base>, where Base is its group's frame with
// CIoUsb and the timing members (line_length(), window_width(), window_height(),
// StoreLineLength(), StoreWindow()); it supplies variant(), InitColourIsp() (Bayer 4,
// demosaic 2), its open, stop and still switch.
//
// Runs on it: CCooledC04 (cooled_c/cooled_1920.h) over GroupCModel and CTb1920
// (family_1920.h) over CooledBIoFrame.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes bandwidth,
// window, depth or conversion gain: the timing members it reads are relaxed atomics,
// each read once per call.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/sensor/cio_usb.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/family_a10.h"
#include "models/common/group_c_bodies.h"
#include "models/common/sensor_1920.h"
#include "models/frame/hw_list.h"
#include "win/clock.h"

namespace ostrel::models::cooled_c {

// Where the cameras of this sensor differ.
struct Variant1920 {
  // The colour camera: its fewest rows follow the high conversion gain alone (HDR counts
  // low), its conversion-gain word is on or off, and its start sets up the image
  // processor after the stream enable and answers that.
  bool colour = false;
  // The line stretch with the step and offset rounded to nearest (ExpoTimeToLines3).
  bool rounded_stretch = false;
};

template <class D, class Base>
class Sensor1920Io : public Base {
 public:
  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override {
    const cooled_b::Exposure1920 e = cooled_b::Exposure1920Of(time, this->line_length(), this->m_precise, MinRows(),
                                                              Variant().rounded_stretch);
    if (this->Trigger()) (void)HoldSensor();
    return this->Send(cooled_b::ExposureList1920(e));
  }
  HRESULT SetExpoGainInternal(uint16_t gain) override {
    return this->SendSensorPairs(cooled_b::GainList1920(gain));
  }

  // The ring for the current window and the line length of the bandwidth (no register:
  // it reaches the sensor with the next exposure); with `apply` the frame rate and the
  // exposure again. The ring's failure is answered.
  HRESULT SetBandwidth(uint8_t percent, bool apply) override {
    const HRESULT hr = ConfigDdr1920(this->window_width(), this->window_height());
    const uint32_t base = cooled_b::LineLengthBase1920(
        {.usb3 = this->Usb3(), .cg_on = CgOn(), .deep = this->PlbIsHighDepth(), .mode = Mode()});
    m_line_length_base.store(base, std::memory_order_relaxed);
    this->StoreLineLength(cooled_b::LineLength1920(base, percent));
    if (apply) (void)this->SetPrecise(this->m_precise);
    return FAILED(hr) ? hr : S_OK;
  }
  uint32_t GetMaxFrameRate() override { return PreciseMax1920(this->line_length(), Mode()); }
  uint32_t GetMinFrameRate() override { return PreciseMin1920(this->line_length()); }

  void SetHighBitDepth(bool /*deep*/) override {
    (void)WriteRegister(this, kFrames1920, 0);
    win::SleepMs(1);
    (void)WriteRegister(this, 0x0200, this->PlbIsHighDepth() ? 1 : 0);
    (void)WriteModeTable1920();
    (void)HoldSensor();
    (void)SetBandwidth(this->m_bandwidth, true);
    (void)this->DdrFlush();
    (void)WriteRegister(this, kFrames1920, this->Trigger() ? 0 : 0xFFFF);
    win::SleepMs(1);
  }

  void SetTriggerMode(uint8_t /*previous*/) override {
    const uint8_t mode = this->m_trigger_mode.load(std::memory_order_relaxed);
    if (mode == 1) {
      ArmEngine();
      (void)this->CIoUsb::SetTriggerSource(5);
    } else if (mode == 2) {
      (void)RestartSensor1920(1);
      (void)WriteRegister(this, 0xEC29, this->m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0);
    } else if (mode == 0) {
      (void)RestartSensor1920(0);
      (void)WriteRegister(this, 0xEC29, 0);
      if (SUCCEEDED(WriteRegister(this, 0xEC50, 0))) (void)this->CallExpoProcBoth();
    }
    (void)this->DdrFlush();
    (void)this->bLegacyInit(3);
    win::SleepMs(10);
  }

  HRESULT SoftwareTrigger(uint16_t count) override {
    HRESULT hr = S_OK;
    if (count == 0xFFFF) return RestartSensor1920(0);
    if (count == 0) {
      // Stopped and armed again; the first failure ends it.
      if (FAILED(hr = this->Pause(1))) return hr;
      win::SleepMs(10);
      if (FAILED(hr = RestartSensor1920(0))) return hr;
      win::SleepMs(1);
      if (FAILED(hr = WriteRegister(this, kFrames1920, 0)) || FAILED(hr = WriteModeTable1920()) ||
          FAILED(hr = SetBandwidth(this->m_bandwidth, true)) || FAILED(hr = WriteRegister(this, kFrames1920, 0)) ||
          FAILED(hr = this->DdrFlush()) || FAILED(hr = WriteRegister(this, kEngine1920, 1)))
        return hr;
      win::SleepMs(1);
      if (FAILED(hr = this->DdrFlush()) || FAILED(hr = this->Pause(0))) return hr;
      win::SleepMs(10);
      return S_OK;
    }
    if (FAILED(hr = this->CIoUsb::SetBurstCount(count))) return hr;
    if (this->m_trigger_source != 5 && this->m_mixed_trigger.load(std::memory_order_relaxed) == 0) return S_OK;
    // The sensor restarted for the new count, then the software pulse; a refused write
    // is answered, never a pulse reported sent that was not.
    if (FAILED(hr = HoldSensor())) return hr;
    win::SleepMs(5);
    if (FAILED(hr = WriteSonyI2C(this, 0x0100, 1))) return hr;
    HwList pulse(cooled_b::kTargetSensor60);
    return this->Send(pulse.Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0));
  }

  RoiRect AlignRoi(const RoiRect& rect) override { return cooled_b::AlignRoi1920(rect, Mode()); }

  // All zero, or a region outside the readout: the full frame of the mode.
  void WriteRoiRegisters(const RoiRect& rect) override {
    int32_t w = 0, h = 0;
    cooled_b::ModeFrame1920(Mode(), w, h);
    const RoiRect r = RegionOrFrame(rect, w, h);
    SetWindow1920(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
  }

  // Both cameras reload the table of the new gain (the pipeline holds it already), the
  // window and the exposure; then the camera's word.
  HRESULT SetConversionGain(int32_t gain) override {
    (void)this->DdrFlush();
    ReloadForCG1920();
    (void)HoldSensor();
    (void)this->CallExpoProcTime();
    return WriteRegister(this, 0x0C00, cooled_b::ConversionGainWord1920(Variant().colour, gain));
  }

  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override {
    const cooled_b::Exposure1920 e =
        cooled_b::Exposure1920Of(time, this->line_length(), this->m_precise, cooled_b::SequencerMinRows1920(Mode()),
                                 Variant().rounded_stretch);
    return this->SendPairs(cooled_b::SequencerExpoList1920(uint16_t(step), e));
  }
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override {
    return this->SendPairs(cooled_b::SequencerGainList1920(uint16_t(step), gain));
  }

  // ---- Start -------------------------------------------------------------------------------
  // After pipeline step 1: depth, full window, the trigger engine or the running sensor,
  // the stream enable and (colour) the image processor. The depth's write, the stream
  // enable and the image processor answer.
  HRESULT InitSensor() {
    HRESULT hr = WriteRegister(this, 0x0200, this->PlbIsHighDepth() ? 1 : 0);
    if (FAILED(hr)) return hr;
    FullWindow();
    if (this->Trigger()) {
      ArmEngine();
      (void)this->CIoUsb::SetTriggerSource(this->m_trigger_source);
      win::SleepMs(5);
      (void)this->DdrFlush();
    } else {
      (void)RestartSensor1920(0);
    }
    hr = WriteRegister(this, 0xEE00, 1);
    if (!Variant().colour) return hr;
    return static_cast<D&>(*this).InitColourIsp();
  }

  // ---- Readout routines ---------------------------------------------------------------------
  // The sensor table of the mode and conversion gain, then 0x3222 = 2 in a trigger mode
  // (else 0), whose result is answered.
  HRESULT WriteModeTable1920() {
    const HRESULT hr = this->Send(cooled_b::ModeTable1920(Mode(), CgOn()));
    if (FAILED(hr)) return hr;
    return WriteSonyI2C(this, 0x3222, this->Trigger() ? 2 : 0);
  }
  void SetWindow1920(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
    this->StoreWindow(w, h);
    (void)this->Send(cooled_b::WindowList1920(w, h, x, y));
    (void)WriteRegister(this, 0x0400, Mode());
    // The sensor reads its full frame; the ring, the line length and the frame rate
    // follow the camera's crop.
    (void)SetBandwidth(this->m_bandwidth, true);
  }
  HRESULT ConfigDdr1920(uint32_t w, uint32_t h) {
    const cooled_b::Ddr1920 ddr = cooled_b::Ddr1920Of(w, h, this->PlbIsHighDepth(), this->m_realtime != 0);
    this->m_ring_frames = ddr.frames;
    return this->Send(ddr.rows);
  }
  // The sensor table again, then the engine `a` (not 0) with the frames held, or (0) the
  // engine off and the frames out continuously with the sensor restarted.
  HRESULT RestartSensor1920(uint16_t a) {
    HRESULT hr = WriteRegister(this, kFrames1920, 0);
    if (FAILED(hr) || FAILED(hr = WriteModeTable1920())) return hr;
    (void)SetBandwidth(this->m_bandwidth, true);
    if (a != 0) {
      if (FAILED(hr = WriteRegister(this, kFrames1920, 0)) || FAILED(hr = this->DdrFlush())) return hr;
      return WriteRegister(this, kEngine1920, a);
    }
    if (FAILED(hr = WriteRegister(this, kEngine1920, 0)) || FAILED(hr = this->DdrFlush()) ||
        FAILED(hr = WriteRegister(this, kFrames1920, 0xFFFF)) || FAILED(hr = HoldSensor()))
      return hr;
    win::SleepMs(30);
    return WriteSonyI2C(this, 0x0100, 1);
  }
  // The table of the conversion gain, the stream held and the mode's full window.
  void ReloadForCG1920() {
    (void)WriteModeTable1920();
    (void)HoldSensor();
    FullWindow();
  }
  void FullWindow() {
    int32_t w = 0, h = 0;
    cooled_b::ModeFrame1920(Mode(), w, h);
    SetWindow1920(uint32_t(w), uint32_t(h), 0, 0);
  }

  uint32_t line_length_base() const { return m_line_length_base.load(std::memory_order_relaxed); }

 protected:
  using Base::Base;

  static constexpr uint16_t kFrames1920 = 0x0100;  // frames to stream: 0 holds, 0xFFFF runs
  static constexpr uint16_t kEngine1920 = 0xEC00;

  HRESULT HoldSensor() { return WriteSonyI2C(this, 0x0100, 0); }

 private:
  const Variant1920& Variant() const { return static_cast<const D&>(*this).variant(); }
  uint8_t Mode() const { return uint8_t(this->m_resolution); }
  bool CgOn() const { return this->PlbGetCG() != 0; }
  // The fewest rows: the monochrome camera's follow the conversion gain on (1 or 2), the
  // colour camera's the high gain exactly.
  uint32_t MinRows() const {
    const uint8_t cg = this->PlbGetCG();
    return cooled_b::MinRows1920(Mode(), Variant().colour ? cg == 1 : cg != 0);
  }
  // Frames held, the sensor table, the bandwidth, then with the frames held and flushed
  // the engine on; results not looked at beyond what each next step needs.
  void ArmEngine() {
    (void)WriteRegister(this, kFrames1920, 0);
    if (FAILED(WriteModeTable1920())) return;
    (void)SetBandwidth(this->m_bandwidth, true);
    if (SUCCEEDED(WriteRegister(this, kFrames1920, 0)) && SUCCEEDED(this->DdrFlush()))
      (void)WriteRegister(this, kEngine1920, 1);
  }

  std::atomic<uint32_t> m_line_length_base{240};
};

}  // namespace ostrel::models::cooled_c
