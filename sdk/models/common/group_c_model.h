// What the cooled group-C driver classes on the I/O board share: the group-A frame
// (CSonyCmos, PlUsb, the row's open form and trailer, the version word from the open)
// with the I/O mix-in on the board's clock and the software trigger source; the cooler,
// fan, heater and thermometer on the fixed registers 0x4000-0x4E00; the frame ring's
// count for the real-time switch 0xB600; the sequencer switch 0xEC50; the counted
// trigger with its software strobe; the scaffold's stop and still forms by the row's
// numbers. A class derives from GroupCModel<itself> and supplies InitSensor and the
// resolution routine the still forms call.
//
// Runs on it: group C's classes on the I/O board (C01, C02, C04, C06, C08, C10, C12, C14,
// C15, C17, C19, C23, C24) and group D's CCooledD04, CCd14 and SecondMapModel (D11, D12,
// D13).
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes bandwidth or
// window: the timing members it reads are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/config/implcfg.h"
#include "base/sensor/cio_usb.h"
#include "base/sensor/isp_registers.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cooled_model.h"
#include "models/common/group_c_stop_still_forms.h"
#include "models/common/io_family_timing.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cooled_c {

inline constexpr uint8_t kSoftwareSource = 5;
inline constexpr uint16_t kStreamGate = 0x0100;     // 0 stopped, 0xFFFF video, 1 armed for triggers
inline constexpr uint16_t kTriggerEngine = 0xEC00;  // trigger block on (1) / off (0)
inline constexpr uint16_t kMixedTrigger = 0xEC29;   // software triggers let through in external mode

// The first failure of a run of calls that all go ahead.
inline HRESULT FirstFailure(HRESULT kept, HRESULT next) { return FAILED(kept) ? kept : next; }

// How the software strobe 0xEC0A = 0, 1, 0 reaches the camera.
enum class StrobeBy : uint8_t {
  kTriples,    // one bulk triple request
  kBulkPairs,  // one bulk pair request (0xDA)
  kHostPairs,  // one register write each
};

// How a board reaches its trigger block: the stream gate, the register that lets
// software triggers through in external mode, how the sensor side is held around a
// switch (bLegacyInit 0 / 3 on the earlier boards, Pause 1 / 0 on the fourth
// generation) and the strobe's transport.
struct TriggerBlock {
  uint16_t gate = kStreamGate;
  uint16_t mixed = kMixedTrigger;
  bool legacy_hold = false;
  StrobeBy strobe = StrobeBy::kTriples;
  // Video mode gives the exposure back even when the sequencer switch-off was refused.
  bool exposure_always = false;
  // The class switches the engine with an ApplyTriggerEnable(on) of its own (its sensor
  // input and port writes) in place of the gate, flush and engine writes.
  bool own_enable = false;
};

template <class D>
class GroupCModel : public cooled_a::CooledModel<D>, public CIoUsb {
  using Base = cooled_a::CooledModel<D>;

 public:
  // ---- Handle operations -------------------------------------------------------------
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
    m_switch_index = resolution;
    m_switch_still = still;
    Steps hooks(*this);
    return RunSteps(*this, hooks, StillForm(this->m_frame.still_form));
  }

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override { return CUsb::GetCaps() | D::kCaps; }
  // 0xB600 = 0 on, the ring's frames off.
  HRESULT SetRealtime(uint8_t mode) override {
    this->m_realtime = mode;
    return WriteRegister(this, 0xB600, mode != 0 ? 0 : m_ring_frames);
  }
  // 0 hands the exposure and gain back to the ordinary values.
  HRESULT SetSequencerMode(uint8_t mode) override {
    const HRESULT hr = WriteRegister(this, 0xEC50, mode);
    if (FAILED(hr)) return hr;
    return mode == 0 ? this->CallExpoProcBoth() : S_OK;
  }

  // ---- What CooledModel calls ---------------------------------------------------------
  void ShutdownCamera() {
    NoStepHooks hooks;
    (void)RunSteps(*this, hooks, StopForm(this->m_frame.stop_form));
  }
  cooled_a::BoardControls Controls() const { return {}; }

  uint16_t ring_frames() const { return m_ring_frames; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint32_t min_line() const { return m_min_line.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

  // The timing members' values before the start-up sets them.
  struct Timing {
    uint32_t line_length, width, height, min_frame, min_line;
  };

 protected:
  GroupCModel(const FrameRow& frame, double clock, const Timing& initial, const ModelRecord* model,
              Implcfg* config, const std::string& path)
      : Base(frame, model, config, path),
        m_line_length(initial.line_length),
        m_window_w(initial.width),
        m_window_h(initial.height),
        m_min_frame(initial.min_frame),
        m_min_line(initial.min_line) {
    m_device = &this->Port();
    m_clock_factor = clock;
    m_trigger_source = kSoftwareSource;
  }

  // n frames a trigger and, when the software source is set or external triggers let
  // software ones through, the strobe 0xEC0A = 0, 1, 0 in one list.
  HRESULT CountedTrigger(uint16_t count, StrobeBy strobe = StrobeBy::kTriples) {
    const HRESULT hr = SetBurstCount(count);
    if (FAILED(hr)) return hr;
    if (m_trigger_source != kSoftwareSource && this->m_mixed_trigger.load() == 0) return S_OK;
    const HwList pulse = HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0);
    switch (strobe) {
      case StrobeBy::kBulkPairs: return this->SendBulkPairs(pulse);
      case StrobeBy::kHostPairs: return this->SendPairs(pulse);
      case StrobeBy::kTriples: break;
    }
    return this->Send(pulse);
  }

  // ---- The trigger block by the board's TriggerBlock ------------------------------------
  HRESULT HoldSensor(const TriggerBlock& b) { return b.legacy_hold ? this->bLegacyInit(0) : this->Pause(1); }
  HRESULT ReleaseSensor(const TriggerBlock& b) { return b.legacy_hold ? this->bLegacyInit(3) : this->Pause(0); }
  // On: the gate stopped, the flush, the engine on; off: the flush, the gate running, the
  // engine off. The first failure ends it. A block with own_enable calls the class's.
  HRESULT TriggerEnable(const TriggerBlock& b, bool on) {
    if constexpr (requires(D& d) { d.ApplyTriggerEnable(true); }) {
      if (b.own_enable) return static_cast<D&>(*this).ApplyTriggerEnable(on);
    }
    HRESULT hr = S_OK;
    if (on) {
      if (FAILED(hr = WriteRegister(this, b.gate, 0))) return hr;
      if (FAILED(hr = this->DdrFlush())) return hr;
      return WriteRegister(this, kTriggerEngine, 1);
    }
    if (FAILED(hr = this->DdrFlush())) return hr;
    if (FAILED(hr = WriteRegister(this, b.gate, 0xFFFF))) return hr;
    return WriteRegister(this, kTriggerEngine, 0);
  }
  // The trigger-mode switch, the new mode already stored, with the sensor side held:
  // video mode runs free with the mixed trigger and the sequencer off (the ordinary
  // exposure and gain again once the sequencer is off), software mode arms the engine on
  // the software source, external mode arms it with the mixed-trigger flag. The sensor
  // side is released whatever the steps answered; nothing is reported.
  void SwitchTriggerMode(const TriggerBlock& b) {
    (void)HoldSensor(b);
    win::SleepMs(10);
    switch (this->m_trigger_mode.load(std::memory_order_relaxed)) {
      case 0:
        (void)TriggerEnable(b, false);
        (void)WriteRegister(this, b.mixed, 0);
        if (SUCCEEDED(WriteRegister(this, 0xEC50, 0)) || b.exposure_always) (void)this->CallExpoProcBoth();
        break;
      case 1:
        (void)TriggerEnable(b, true);
        (void)SetTriggerSource(kSoftwareSource);
        break;
      default:
        (void)TriggerEnable(b, true);
        (void)WriteRegister(this, b.mixed, this->m_mixed_trigger.load() != 0 ? 1 : 0);
        break;
    }
    (void)this->DdrFlush();
    (void)ReleaseSensor(b);
    win::SleepMs(10);
  }
  // 0xFFFF runs free; 0 drops what is pending (the engine off and armed again on an
  // empty memory, the sensor side released on every exit); another n is counted.
  HRESULT TriggerFrames(const TriggerBlock& b, uint16_t n) {
    if (n == 0xFFFF) return TriggerEnable(b, false);
    if (n != 0) return CountedTrigger(n, b.strobe);
    HRESULT hr = HoldSensor(b);
    win::SleepMs(10);
    hr = FirstFailure(hr, TriggerEnable(b, false));
    win::SleepMs(1);
    if (SUCCEEDED(hr)) hr = TriggerEnable(b, true);
    win::SleepMs(1);
    if (SUCCEEDED(hr)) hr = this->DdrFlush();
    hr = FirstFailure(hr, ReleaseSensor(b));
    win::SleepMs(10);
    return hr;
  }
  // The stream at a start: in a trigger mode the engine armed on the remembered source,
  // in video mode running free. The first failure ends it.
  HRESULT ArmOrRun(const TriggerBlock& b) {
    if (!this->Trigger()) return TriggerEnable(b, false);
    const HRESULT hr = TriggerEnable(b, true);
    if (FAILED(hr)) return hr;
    return SetTriggerSource(m_trigger_source);
  }

  void StoreMinima(uint32_t frame, uint32_t line) {
    m_min_frame.store(frame, std::memory_order_relaxed);
    m_min_line.store(line, std::memory_order_relaxed);
  }

  // The trigger engine off: the flush, free run, the engine; the first failure ends it.
  HRESULT EngineOff() { return TriggerEnable(TriggerBlock{}, false); }

  // The colour cameras' image processor: the configuration's enable (its isp setting and
  // raw flag), Bayer pattern `bayer`, demosaic `method`.
  HRESULT InitIsp(uint16_t bayer, uint16_t method) {
    const bool raw = Cam::m_config != nullptr && Cam::m_config->raw;
    const int32_t isp = Cam::m_config != nullptr ? Cam::m_config->isp : 0;
    return IspInit(this->Port(), IspEnableValue(isp, raw), bayer, method);
  }

  // The bandwidth's line length over `base` with the minimum frame `min_frame`: the ring
  // for the current window, 0x0700 and, with `apply`, the frame rate and exposures again.
  // Every write is made; the first failure is answered (the pipeline keeps the
  // percentage for the next start).
  HRESULT ApplyLineLength(uint8_t percent, bool apply, uint32_t min_frame, uint32_t base) {
    m_min_frame.store(min_frame, std::memory_order_relaxed);
    HRESULT hr = static_cast<D&>(*this).ConfigDdrFrames(window_width(), window_height());
    m_min_line.store(base, std::memory_order_relaxed);
    const uint32_t line = LineLengthFor(base, percent);
    m_line_length.store(line, std::memory_order_relaxed);
    hr = FirstFailure(hr, WriteRegister(this, 0x0700, uint16_t(line)));
    if (apply) hr = FirstFailure(hr, this->SetPrecise(this->m_precise));
    return hr;
  }
  void StoreLineLength(uint32_t line) { m_line_length.store(line, std::memory_order_relaxed); }
  // The line length, the minimum frame and the line length at 100 %.
  void StoreTiming(uint32_t line, uint32_t min_frame, uint32_t base) {
    StoreLineLength(line);
    StoreMinima(min_frame, base);
  }
  // The ring's bulk, then its packing rows one by one (every row written); the ring's
  // count is kept for the real-time switch. The first failure is answered.
  HRESULT WriteRing(const Ring& r) {
    m_ring_frames = r.count;
    HRESULT hr = this->Send(r.bulk);
    for (const auto& pair : r.packing) {
      if (pair) hr = FirstFailure(hr, WriteRegister(this, (*pair)[0], (*pair)[1]));
    }
    return hr;
  }
  void StoreWindow(uint32_t w, uint32_t h) {
    m_window_w.store(w & 0xFFFF, std::memory_order_relaxed);
    m_window_h.store(h & 0xFFFF, std::memory_order_relaxed);
  }
  // A region as the class's window (all zero: the whole `width` x `height`), then the line
  // length and the frame rate again.
  void ApplyRegion(const RoiRect& rect, uint32_t width, uint32_t height) {
    RoiRect r = rect;
    if (r == RoiRect{}) r = {0, 0, int32_t(width), int32_t(height)};
    (void)static_cast<D&>(*this).WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top),
                                             uint32_t(r.left), uint32_t(r.top));
    (void)this->SetBandwidth(this->m_bandwidth, true);
  }

  uint16_t m_ring_frames = 0;

 private:
  // The still forms' roles: the switch's index, the class's resolution routine, the
  // pipeline's gain or exposure and gain again, the bandwidth without re-apply, the
  // class's own whole switch (still form 7).
  class Steps final : public StepHooks {
   public:
    explicit Steps(GroupCModel& d) : d_(d) {}
    HRESULT Body(const Step& step) override {
      switch (step.id) {
        case step_body::kSetResolution:
          d_.m_resolution = d_.m_switch_index;
          d_.m_resolution_link = d_.m_switch_index;
          return S_OK;
        case step_body::kResolutionRoutine:
          return static_cast<D&>(d_).ResolutionRoutine();
        case step_body::kStillRoutine:
          // The class's whole switch, with the switch's index.
          if constexpr (requires(D& d) { d.StillRoutine(uint8_t(0)); }) {
            return static_cast<D&>(d_).StillRoutine(d_.m_switch_index);
          }
          return E_NOTIMPL;
        case step_body::kStartup:
          // The start-up initialisation again (still form 5).
          if constexpr (requires(D& d) { d.InitSensor(); }) return static_cast<D&>(d_).InitSensor();
          return E_NOTIMPL;
        case step_body::kExpoGain:
          return d_.CallExpoProcGain();
        case step_body::kExpoBoth:
          return d_.CallExpoProcBoth();
        case step_body::kBandwidthKeep:
          return d_.SetBandwidth(d_.m_bandwidth, false);
        case step_body::kWindowOfIndex:
          // The window routine with the stored index's whole readout, where the class
          // has one (still form 2).
          if constexpr (requires(D& d) { d.WindowOfIndex(); }) return static_cast<D&>(d_).WindowOfIndex();
        case step_body::kBandwidthStill:
          // The class's line-length routine, at the highest frame rate when entering a still.
          if constexpr (requires(D& d) { d.FrameTiming(uint8_t(0), true, true); }) {
            return static_cast<D&>(d_).FrameTiming(d_.m_bandwidth, true, d_.m_switch_still != 0);
          }
          return E_NOTIMPL;
        default:
          return E_NOTIMPL;
      }
    }

   private:
    GroupCModel& d_;
  };

  std::atomic<uint32_t> m_line_length;
  std::atomic<uint32_t> m_window_w;
  std::atomic<uint32_t> m_window_h;
  std::atomic<uint32_t> m_min_frame;
  std::atomic<uint32_t> m_min_line;
  uint8_t m_switch_index = 0;
  uint8_t m_switch_still = 0;
};

}  // namespace ostrel::models::cooled_c
