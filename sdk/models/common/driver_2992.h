// The 2992 x 3000 sensor on the boards with the I/O block, as one set of bodies over a
// variant row: the cooled group-C pair (CCooledC08 monochrome, CCooledC09 colour) and
// the group-B later board (TB14, TB15) drive it alike and differ only where the row
// says. Every group of writes goes out as one bulk request of camera triples; the
// camera paces the frames (frame length 0x0500 / 0x0600 in lines of 0x0700 clocks at
// 72 MHz), keeps a frame ring in its memory and runs the I/O block's trigger engine at
// 50 ticks per microsecond. Exposures of 5 s and more in a trigger mode put the sensor
// in its long-exposure state, where each trigger counts 2n - 1 frames for n. Entering
// a trigger mode clears the sensor with one dummy frame of 100 us.
//
// A class derives from Sensor2992Io<itself, Base>, where Base is its group's frame with
// CIoUsb and the timing members (line_length(), window_width(), window_height(),
// StoreLineLength(), StoreWindow()); it supplies variant() and InitColourIsp().
//
// Runs on it: CCooledC08 (cooled_c/cooled_2992.h) over GroupCModel and CTb2992Io
// (cooled_b/family_2992_io.h) over CooledBIoFrame.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes speed, window
// or depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "base/sensor/cio_usb.h"
#include "base/usb/vendor_request.h"
#include "models/common/cooled_model.h"
#include "models/common/family_a10.h"
#include "models/common/frame_memory.h"
#include "models/common/long_burst.h"
#include "models/common/sensor_2992.h"
#include "models/frame/hw_list.h"
#include "win/clock.h"

namespace ostrel::models::cooled_c {

// Where the cameras of this sensor differ.
struct Variant2992 {
  Window2992Io window{};
  bool colour = false;  // image processor at start; no black-level override
  // The monochrome group-B camera reads its window mirrored, counted from the right,
  // from FPGA version 0x0501.
  bool mirror_from_0501 = false;
  // The dummy frame counts the remembered frames per trigger as at least 1 (else as
  // stored, 0 before any count was set).
  bool dummy_count_at_least_one = false;
  // The start-up's and the depth switch's dummy frame selects the source chosen before
  // it again (else the software source stays).
  bool dummy_gives_source_back = false;
  // The external trigger mode is switched as the software one, then the mixed flag and
  // the source chosen before (else only the software mode arms the engine).
  bool arms_external_mode = false;
  // The trigger cancel writes the dummy line length once the engine is on again and the
  // line length back after the exposure is re-applied (else the dummy line before the
  // re-arm and the line length right after it).
  bool cancel_line_after_exposure = false;
  uint16_t cancel_settle_ms = 10;   // the cancel's last sleep
  uint16_t trigger_settle_ms = 10;  // the trigger-mode switch's last sleep
};

inline constexpr uint16_t kFrameOutput2992 = 0x0100;  // 0xFFFF: frames out continuously; 0: stopped
inline constexpr uint16_t kEngine2992 = 0xEC00;       // trigger engine on (1) or off (0)
inline constexpr uint16_t kDummyLine2992 = 750;       // line length of the trigger switch's dummy frame

template <class D, class Base>
class Sensor2992Io : public Base {
 public:
  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override {
    const bool trigger = this->Trigger();
    const Exposure2992Io x = ExposureOf2992Io(time, {.lines = {.line_length = this->line_length(),
                                                               .window_height = this->window_height(),
                                                               .index = Index(),
                                                               .low_noise = this->PlbIsLowNoise()},
                                                     .version = this->m_version,
                                                     .trigger = trigger,
                                                     .burst = this->m_burst_count});
    if (trigger) {
      const bool now_long = time >= kLongExposure2992;
      if (long_exposure() != now_long) {
        m_long_exposure.store(now_long, std::memory_order_relaxed);
        const HRESULT hr = this->Send(now_long ? LongExposureEnter2992() : LongExposureLeave2992());
        if (FAILED(hr)) return hr;
        RewriteBurst();
      }
    }
    (void)this->Send(x.shutter_list);
    return this->Send(x.main);
  }
  HRESULT SetExpoGainInternal(uint16_t gain) override { return this->Send(GainList2992(gain)); }

  HRESULT SetSpeedInternal(uint16_t level, bool /*force*/) override {
    ConfigDdrFrames2992();
    const bool deep = this->PlbIsHighDepth();
    const uint32_t l = LineLength2992(level, Index(), deep, this->PlbIsLowNoise(), this->Usb3(), true);
    this->StoreLineLength(l);
    (void)WriteRegister(this, 0x0700, uint16_t(l));
    return WriteRegister(this, 0x1A00, deep ? 2048 : 1024);
  }

  void SetHighBitDepth(bool /*deep*/) override {
    if (Index() == 0) WriteModeTable2992();  // the full readout's tables depend on the depth
    (void)WriteRegister(this, 0x0200, this->PlbIsHighDepth() ? 1 : 0);
    ConfigDdrFrames2992();
    if (this->Trigger() && this->PlbGetExpoTime() < kLongExposure2992) (void)DummyFrame(0);
    (void)this->SetSpeed(this->m_speed, true);
  }

  HRESULT SetLowNoiseInternal(int32_t /*on*/) override {
    if (Index() != 0) return S_OK;
    const bool low_noise = this->PlbIsLowNoise();
    (void)this->Send(HwList().Append(ModeTable2992(ModeTableOf2992(0, this->PlbIsHighDepth(), low_noise))));
    const Window2992Io& w = Variant().window;
    (void)WriteRegister(this, 0x0B00, low_noise ? w.full_low_noise : w.full);
    (void)this->SetSpeed(this->m_speed, true);
    return S_OK;
  }

  HRESULT SetBlackLevel(int32_t level) override {
    if (Variant().colour) return Base::SetBlackLevel(level);
    return this->Send(BlackLevelList2992(uint16_t(level), this->PlbIsHighDepth()));
  }

  RoiRect AlignRoi(const RoiRect& rect) override { return AlignRoi2992(rect, Index()); }

  // All zero, or a region outside the readout: the full frame.
  void WriteRoiRegisters(const RoiRect& rect) override {
    const Size2992 full = FullFrame2992(Index());
    const RoiRect r = RegionOrFrame(rect, full.width, full.height);
    const bool mirrored = Variant().mirror_from_0501 && this->m_version >= 0x0501;
    const uint32_t x = mirrored ? full.width - uint32_t(r.right) : uint32_t(r.left);
    (void)SetWindow2992(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), x, uint32_t(r.top));
  }

  // The stream is released and the engine settled whatever the steps answered.
  void SetTriggerMode(uint8_t /*previous*/) override {
    const uint8_t mode = this->m_trigger_mode.load(std::memory_order_relaxed);
    (void)this->Pause(1);
    win::SleepMs(10);
    if (mode == 0) {
      if (long_exposure()) {
        m_long_exposure.store(false, std::memory_order_relaxed);
        (void)this->Send(LongExposureLeave2992());
        (void)SetExpoTimeInternal(50);
        (void)Pulse();
      }
      (void)ApplyTriggerEnable(false);
      (void)WriteRegister(this, kMixedTrigger2992, 0);
      (void)WriteRegister(this, 0xEC50, 0);
      (void)this->CallExpoProcBoth();
    } else if (mode == 1 || (mode == 2 && Variant().arms_external_mode)) {
      const uint8_t earlier = this->m_trigger_source;
      (void)ApplyTriggerEnable(true);
      (void)DummyFrame(kDummyLine2992);
      if (mode == 2) {
        (void)WriteRegister(this, kMixedTrigger2992, this->m_mixed_trigger.load() != 0 ? 1 : 0);
        (void)this->CIoUsb::SetTriggerSource(earlier);
      }
    }
    (void)this->DdrFlush();
    (void)this->Pause(0);
    win::SleepMs(Variant().trigger_settle_ms);
  }

  // 0xFFFF runs free, 0 cancels the running trigger and arms the engine again, any
  // other count triggers (by the strobe when the software source is set or external
  // triggers let software ones through).
  HRESULT SoftwareTrigger(uint16_t count) override {
    if (count == 0xFFFF) return ApplyTriggerEnable(false);
    if (count == 0) return CancelTrigger();
    HRESULT hr = S_OK;
    if (count != this->m_burst_count && FAILED(hr = SetBurstCount(count))) return hr;
    if (this->m_trigger_source != kSoftwareSource2992 && this->m_mixed_trigger.load(std::memory_order_relaxed) == 0)
      return S_OK;
    return Pulse();
  }

  // ---- The I/O block ---------------------------------------------------------------------
  // 0 is refused before anything is written; any other count is kept, then written
  // (2n - 1 while exposing long), high word first; the second write's result.
  HRESULT SetBurstCount(uint16_t count) override {
    if (count == 0) return E_INVALIDARG;
    this->m_burst_count = count;
    return WriteBurst(count);
  }

  // ---- Start -------------------------------------------------------------------------------
  // The start-up table, the readout's mode, the colour camera's image processor, the
  // trigger engine and, in a trigger mode, the dummy frame; 0xEE00 = 1 last. The first
  // table, the image processor, the dummy frame's table and the last write answer.
  HRESULT InitSensor() {
    win::SleepMs(100);
    HRESULT hr = this->Send(StartupList2992Io(this->PlbIsHighDepth()));
    if (FAILED(hr)) return hr;
    WriteModeTable2992();
    if (Variant().colour && FAILED(hr = Self().InitColourIsp())) return hr;
    win::SleepMs(10);
    (void)ApplyTriggerEnable(this->Trigger());
    if (this->Trigger() && FAILED(hr = DummyFrame(0))) return hr;
    return WriteRegister(this, 0xEE00, 1);
  }

  // ---- Readout routines ---------------------------------------------------------------------
  // The mode register, the readout's table (the full readout's by depth and low noise,
  // after its depth path 0x1F02) and the window of the whole readout. Nothing is
  // reported: a refused table leaves the sensor as it was.
  void WriteModeTable2992() {
    const uint8_t index = Index();
    const bool deep = this->PlbIsHighDepth();
    (void)WriteRegister(this, 0x0400, index);
    if (index == 0) (void)WriteRegister(this, 0x1F02, deep ? 2 : 1);
    (void)this->Send(HwList().Append(ModeTable2992(ModeTableOf2992(index, deep, this->PlbIsLowNoise()))));
    const Size2992 full = FullFrame2992(index);
    (void)SetWindow2992(full.width, full.height, 0, 0);
  }
  // The frame ring and the window of w x h at (x, y); the line length and the exposure
  // follow by the speed again, whose result is answered.
  HRESULT SetWindow2992(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
    this->StoreWindow(w, h);
    ConfigDdrFrames2992();
    (void)this->Send(WindowList2992Io(w, h, x, y, Index(), this->PlbIsLowNoise(), this->m_version, Variant().window));
    return this->SetSpeed(this->m_speed, true);
  }
  // On: frames held, the flush, the engine on; off: the flush, frames out, the engine
  // off. Each step only after the one before succeeded; the first failure is answered.
  HRESULT ApplyTriggerEnable(bool on) {
    HRESULT hr = S_OK;
    if (on) {
      if (FAILED(hr = WriteRegister(this, kFrameOutput2992, 0))) return hr;
      if (FAILED(hr = this->DdrFlush())) return hr;
      return WriteRegister(this, kEngine2992, 1);
    }
    if (FAILED(hr = this->DdrFlush())) return hr;
    if (FAILED(hr = WriteRegister(this, kFrameOutput2992, 0xFFFF))) return hr;
    return WriteRegister(this, kEngine2992, 0);
  }

  bool long_exposure() const { return m_long_exposure.load(std::memory_order_relaxed); }

 protected:
  using Base::Base;

 private:
  static constexpr uint8_t kSoftwareSource2992 = 5;
  static constexpr uint16_t kMixedTrigger2992 = 0xEC29;

  D& Self() { return static_cast<D&>(*this); }
  const Variant2992& Variant() const { return static_cast<const D&>(*this).variant(); }
  uint8_t Index() const { return uint8_t(this->m_resolution); }

  HRESULT Pulse() { return this->Send(HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0)); }

  HRESULT WriteBurst(uint16_t count) { return cooled_b::WriteLongBurst(this, count, long_exposure()); }
  // The remembered count again after a switch of the long-exposure state; results not
  // looked at.
  void RewriteBurst() {
    if (this->m_burst_count != 0) (void)WriteBurst(this->m_burst_count);
  }

  // The frame ring of the window last given; the ring's frames kept for real time.
  void ConfigDdrFrames2992() {
    const group3::DdrRing ring = group3::ConfigDdrFrames1(this->window_width(), this->window_height(),
                                                          this->PlbIsHighDepth(), this->m_realtime != 0);
    this->m_ring_frames = ring.count;
    (void)this->Send(ring.frames);
    (void)this->Send(ring.blocks);
  }

  // One software-triggered frame of 100 us that clears the sensor. With `line` (the
  // trigger-mode switch) the line length is `line` during it and back after, and the
  // software source stays; without, the memory is flushed after it and, where the row
  // says, the earlier source selected again. The pipeline's exposure and gain follow
  // either way. A refused trigger table is answered at once.
  HRESULT DummyFrame(uint16_t line) {
    const uint8_t earlier = this->m_trigger_source;
    (void)this->CIoUsb::SetTriggerSource(kSoftwareSource2992);
    (void)SetExpoTimeInternal(100);
    if (line != 0) (void)WriteRegister(this, 0x0700, line);
    const uint16_t count =
        Variant().dummy_count_at_least_one ? std::max<uint16_t>(this->m_burst_count, 1) : this->m_burst_count;
    const HRESULT hr = this->Send(
        HwList().Fpga(0xEC03, 1).Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0).Fpga(0xEC03, count));
    if (FAILED(hr)) return hr;
    win::SleepMs(this->Usb3() ? 50 : 300);
    if (line != 0) {
      (void)WriteRegister(this, 0x0700, uint16_t(this->line_length()));
    } else {
      (void)this->DdrFlush();
    }
    (void)this->CallExpoProcBoth();
    if (line == 0 && Variant().dummy_gives_source_back) (void)this->CIoUsb::SetTriggerSource(earlier);
    return S_OK;
  }

  // The running trigger cancelled and the engine armed again; a long exposure is left
  // for the re-arm and pushed again after it. The hold, the flush and the engine's
  // writes answer at once; the stream is released at the end.
  HRESULT CancelTrigger() {
    const bool long_now = this->PlbGetExpoTime() >= kLongExposure2992;
    const bool line_late = Variant().cancel_line_after_exposure;
    HRESULT hr = S_OK;
    if (FAILED(hr = this->Pause(1))) return hr;
    win::SleepMs(10);
    if (FAILED(hr = ApplyTriggerEnable(false))) return hr;
    if (long_now) (void)SetExpoTimeInternal(50);
    if (!line_late) (void)WriteRegister(this, 0x0700, kDummyLine2992);
    win::SleepMs(1);
    if (FAILED(hr = ApplyTriggerEnable(true))) return hr;
    if (line_late) {
      (void)WriteRegister(this, 0x0700, kDummyLine2992);
      if (long_now) (void)this->CallExpoProcBoth();
      (void)WriteRegister(this, 0x0700, uint16_t(this->line_length()));
    } else {
      (void)WriteRegister(this, 0x0700, uint16_t(this->line_length()));
      if (long_now) (void)this->CallExpoProcBoth();
    }
    win::SleepMs(1);
    if (FAILED(hr = this->DdrFlush())) return hr;
    if (FAILED(hr = this->Pause(0))) return hr;
    win::SleepMs(Variant().cancel_settle_ms);
    return S_OK;
  }

  std::atomic<bool> m_long_exposure{false};
};

}  // namespace ostrel::models::cooled_c
