// The driver anatomy the 2048 x 2048 cooled classes share: the cooled frame (CSonyCmos,
// PlUsb, the row's open form and trailer, the version word from the open) with the I/O
// mix-in on the model's clock and the software trigger source, over one register map.
// It holds the family's operations that read only the map and the row: the frame-memory
// flush, the ring for a window, the region rule, the trigger enable and the counted
// trigger, reload, sequencer switch, the cooler, fan, heater and thermometer of the
// first cooler generation on the map's registers, TEC voltage, unsharp mask, denoise,
// the real-time switch, the capability word, and the scaffold's stop and still forms by
// the row's numbers. A class derives from Family2048Model<itself> and supplies the
// window routine (ApplyWindow), InitSensor, ResolutionRoutine and its exposure.
//
// Runs on it: CCooledD01, CCooledD02, CCooledD03 (family_2048_variant_<n>.h) and CCooledD07
// (hdr_2048.h), on which uncooled_f's CPid149F builds.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/sensor/cio_usb.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cooled_model.h"
#include "models/common/cooler.h"
#include "models/common/family_2048.h"
#include "models/common/group_c_stop_still_forms.h"
#include "models/frame/cooling.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "win/clock.h"

namespace ostrel::models::cooled_d {

inline constexpr uint8_t kSoftwareSource = 5;
inline constexpr uint16_t kTriggerEngine = 0xEC00;
inline constexpr uint16_t kMixedTrigger = 0xEC29;
inline constexpr uint16_t kSequencer = 0xEC50;

// The values of one model that the shared operations read.
struct FamilyRow {
  FrameRow frame{};
  const RegisterMap* map = nullptr;
  double clock = 50.0;                 // MHz
  FirstGenerationCooler cooler{};      // the map's cooler, fan pre-register, heater, thermometer
  uint16_t fan_speed = 0;              // the fan speed register
  uint16_t tec_voltage = 0;            // its read-back register
  int32_t column_step = 8;             // region columns
  int32_t min_width = 264, min_height = 32;
  uint32_t initial_extension = 0;      // the timing extension before the first speed
  // The cooler of FPGA builds below version 0x0400, where the model supports them (its
  // switch and heater on other registers); null: `cooler` whatever the version.
  const FirstGenerationCooler* cooler_before_0400 = nullptr;
  bool ring_host_pairs = false;        // the ring's five writes one at a time, not one bulk request
  // The free run's frames stopped, freed and applied as one bulk request, not one by one.
  bool free_run_as_list = false;
  // Lists as bulk triple requests (0x22), not pair requests (0xDA); the ring in words.
  bool triple_lists = false;
};

// Map 2's cooling (the later models of variants 2 and 3): switch 0x4200 and its
// start-up registers 0x4900, 0x4400, 0x4800, power-down 0x4500, fan stop 0x4A00, target
// 0x4300, thermometer 0x4000, heater 0x4D00 with its level 0x4E00; fan speed 0x4C00; TEC
// voltage 0x4600.
inline void CoolOnMap2(FamilyRow& row) {
  row.map = &kMap2;
  row.cooler = {.tec = 0x4200, .target = 0x4300, .fan = 0x4900, .heater_enable = 0x4D00, .heater_level = 0x4E00,
                .temperature = 0x4000, .heater_level4 = 0, .stage = 0x4400, .cooler_start = 0x4800,
                .fan_stop = 0x4A00, .cooler_stop = 0x4500, .priming_fails = true};
  row.fan_speed = 0x4C00;
  row.tec_voltage = 0x4600;
}
// Map 1 with the earlier boards' cooling (the earlier models of variants 2 and 3):
// switch 0x4700, start-up 0x3200, 0x8C00, 0x9600, heater 0x2500; fan speed 0x3400; TEC
// voltage 0x3000; the ring written one register at a time.
inline void CoolOnEarlierMap1(FamilyRow& row) {
  row.map = &kMap1;
  row.cooler = {.tec = 0x4700, .target = 0x9200, .fan = 0x3200, .heater_enable = 0x2500, .heater_level = 0x9A00,
                .temperature = 0x9800, .heater_level4 = 0, .stage = 0x8C00, .cooler_start = 0x9600,
                .cooler_stop = 0x8E00, .priming_fails = true};
  row.fan_speed = 0x3400;
  row.tec_voltage = 0x3000;
  row.ring_host_pairs = true;
}

template <class D>
class Family2048Model : public cooled_a::CooledModel<D>, public CIoUsb {
  using Base = cooled_a::CooledModel<D>;

 public:
  const FamilyRow& row() const { return m_row; }
  const RegisterMap& map() const { return *m_row.map; }
  uint32_t extension() const { return m_extension.load(std::memory_order_relaxed); }
  uint16_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint16_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint16_t ddr_frames() const { return m_ddr_frames; }

  // ---- Handle operations -------------------------------------------------------------
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
    m_switch_index = resolution;
    (void)still;
    Steps hooks(*this);
    return RunSteps(*this, hooks, cooled_c::StillForm(this->m_frame.still_form));
  }

  // ---- What CooledModel calls ---------------------------------------------------------
  void ShutdownCamera() {
    Steps hooks(*this);
    (void)RunSteps(*this, hooks, cooled_c::StopForm(this->m_frame.stop_form));
  }
  cooled_a::BoardControls Controls() const {
    if (m_row.cooler_before_0400 != nullptr && this->version() < 0x0400) return {.first = m_row.cooler_before_0400};
    return {.first = &m_row.cooler};
  }

  // ---- Cam slots -------------------------------------------------------------------------
  // Hold, stream reset, release; the first failure is answered and the hold is released
  // on every way out.
  HRESULT DdrFlush() override {
    const Step steps[] = {step::Write(map().hold, 1, OnFail::kReturn), step::Wait(1),
                          {.kind = StepKind::kStreamReset, .fail = OnFail::kReturn}, step::Wait(30)};
    const Step close[] = {step::Write(map().hold, 0, OnFail::kKeep), step::Wait(1)};
    NoStepHooks hooks;
    return RunSteps(*this, hooks, StepList{.steps = steps, .close = close, .close_from = 0});
  }
  RoiRect AlignRoi(const RoiRect& rect) override {
    return AlignRoi2048(rect, ResolutionWidth(), ResolutionHeight(), m_row.column_step, m_row.min_width,
                        m_row.min_height);
  }
  // All zero is the whole current resolution.
  void WriteRoiRegisters(const RoiRect& rect) override {
    RoiRect r = rect;
    if (r == RoiRect{}) r = {0, 0, int32_t(ResolutionWidth()), int32_t(ResolutionHeight())};
    (void)Self().ApplyWindow(uint16_t(r.right - r.left), uint16_t(r.bottom - r.top), uint16_t(r.left),
                             uint16_t(r.top));
  }
  // The depth with the frame memory held: the speed again rebuilds the ring.
  void SetHighBitDepth(bool deep) override {
    (void)WriteRegister(this, map().hold, 1);
    (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
    (void)this->SetSpeed(this->m_speed, true);
    win::SleepMs(1);
    (void)WriteRegister(this, map().hold, 0);
  }
  HRESULT SetConversionGain(int32_t gain) override {
    (void)WriteRegister(this, map().conversion_gain, uint8_t(gain));
    return this->CallExpoProcBoth();
  }
  HRESULT SetBurstCount(uint16_t count) override {
    if (count == 0) return E_INVALIDARG;
    const HRESULT hr = WriteRegister(this, 0xEC03, count);
    if (FAILED(hr)) return hr;
    m_burst_count = count;
    return Self().AfterCount(count);
  }
  HRESULT SoftwareTrigger(uint16_t count) override {
    HRESULT hr = S_OK;
    if (count == 0xFFFF) {
      if (FAILED(hr = TriggerEnable(0))) return hr;
      return S_OK;
    }
    if (count == 0) {
      // The stream is held while the frame count is cleared and the engine re-armed, and
      // resumed on every way out; the first failure is still the answer.
      if (FAILED(hr = this->bLegacyInit(0))) return hr;
      win::SleepMs(10);
      if (SUCCEEDED(hr = WriteRegister(this, map().frames, 0))) {
        win::SleepMs(1);
        if (SUCCEEDED(hr = DdrFlush()) && SUCCEEDED(hr = WriteRegister(this, kTriggerEngine, 1))) hr = DdrFlush();
      }
      const HRESULT resumed = this->bLegacyInit(3);
      win::SleepMs(10);
      return FAILED(hr) ? hr : resumed;
    }
    if (FAILED(hr = WriteRegister(this, 0xEC03, count))) return hr;
    m_burst_count = count;
    if (FAILED(hr = Self().AfterCount(count))) return hr;
    if (m_trigger_source != kSoftwareSource && this->m_mixed_trigger.load() == 0) return S_OK;
    return SendList(HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0));
  }
  HRESULT ReloadSensor() override {
    if (this->Trigger()) {
      (void)WriteRegister(this, map().reload, 0);
      return WriteRegister(this, map().reload, 1);
    }
    return WriteRegister(this, map().reload, 0);
  }
  HRESULT SetSequencerMode(uint8_t mode) override {
    const HRESULT hr = WriteRegister(this, kSequencer, mode);
    if (FAILED(hr)) return hr;
    if (mode == 0) (void)this->CallExpoProcBoth();
    return S_OK;
  }
  // 450, 300, 150, 0 by level after the pre-register; 0 shuts the cooler down instead.
  HRESULT SetFanSpeed(int32_t speed) override {
    const uint16_t level = uint16_t(speed);
    const FirstGenerationCooler& cooler = *Controls().first;
    if (level == 0) return ostrel::SetFan(this->Port(), cooler, this->m_cooler_mode, 0);
    win::SleepMs(20);
    (void)WriteRegister(this, cooler.fan, 0);
    return WriteRegister(this, m_row.fan_speed, FanSpeedValue(level));
  }
  int32_t GetTecVoltage() override {
    return ReadCoolerValue(this->Port(), this->m_cooler_mode != 0, m_row.tec_voltage);
  }
  HRESULT SetSharpen(int32_t strength) override { return SendList(UnsharpList(map(), uint16_t(strength))); }
  HRESULT SetDenoise(uint8_t strength) override { return SendList(DenoiseList(map(), strength)); }
  HRESULT SetRealtime(uint8_t mode) override {
    this->m_realtime = mode;
    return WriteRegister(this, map().ring[0], mode != 0 ? 0 : m_ddr_frames);
  }

  // ---- Family routines -----------------------------------------------------------------
  // The ring for a window: the five ring registers (one bulk request, or one by one where
  // the row says so; none without `ring`), the packing one register at a time;
  // the last write's result.
  HRESULT ConfigDdr(uint16_t w, uint16_t h, bool ring = true) {
    const RingUnits units = m_row.triple_lists ? RingUnits::kWords : RingUnits::kBytes;
    const DdrRing r = DdrRingOf(map(), w, h, this->PlbIsHighDepth(), this->m_realtime != 0, units);
    m_ddr_frames = r.frames;
    if (ring) (void)(m_row.ring_host_pairs ? this->SendPairs(r.ring) : SendList(r.ring));
    HRESULT hr = S_OK;
    for (const HwTriple& t : r.packing.triples()) hr = WriteRegister(this, t.reg, t.value);
    return hr;
  }
  // On: the frames stopped, the flush, the engine; off: the engine, the flush, the
  // frames stopped and free again, applied, the exposure again. Failures end it.
  HRESULT TriggerEnable(uint8_t value) {
    HRESULT hr = S_OK;
    if (value != 0) {
      if (FAILED(hr = WriteRegister(this, map().frames, 0))) return hr;
      win::SleepMs(1);
      if (FAILED(hr = DdrFlush())) return hr;
      return WriteRegister(this, kTriggerEngine, value);
    }
    if (FAILED(hr = WriteRegister(this, kTriggerEngine, 0))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
    if (m_row.free_run_as_list) {
      hr = this->SendBulkPairs(HwList().Fpga(map().frames, 0).Fpga(map().frames, 0xFFFF).Fpga(map().apply, 1));
      if (FAILED(hr)) return hr;
    } else {
      if (FAILED(hr = WriteRegister(this, map().frames, 0))) return hr;
      if (FAILED(hr = WriteRegister(this, map().frames, 0xFFFF))) return hr;
      if (FAILED(hr = WriteRegister(this, map().apply, 1))) return hr;
    }
    (void)this->CallExpoProcBoth();
    return S_OK;
  }
  // After a count of frames a trigger: the frames register in a trigger mode, then the
  // exposure again; the first failure is answered.
  HRESULT FramesThenExposure(uint16_t count) {
    if (this->Trigger()) {
      const HRESULT hr = WriteRegister(this, map().frames, count);
      if (FAILED(hr)) return hr;
    }
    return this->CallExpoProcTime();
  }
  // A window routine's common course: the window stored and its list sent, the speed
  // again (its ring), 100 ms, the timing applied, the exposure and gain pushed again;
  // the flush's result is answered.
  HRESULT ProgramWindow(uint16_t w, uint16_t h, const HwList& window) {
    StoreWindow(w, h);
    (void)SendList(window);
    (void)this->SetSpeed(this->m_speed, true);
    win::SleepMs(100);
    (void)WriteRegister(this, map().apply, 1);
    (void)this->CallExpoProcBoth();
    return DdrFlush();
  }
  // One bulk request of `list`: triples or pairs by the row.
  HRESULT SendList(const HwList& list) { return m_row.triple_lists ? this->Send(list) : this->SendBulkPairs(list); }
  // The window of the current resolution and its mode registers.
  HRESULT ResolutionRoutine() {
    (void)Self().ApplyWindow(uint16_t(ResolutionWidth()), uint16_t(ResolutionHeight()), 0, 0);
    (void)WriteRegister(this, map().resolution, Index());
    return WriteRegister(this, map().mode, 0);
  }
  // A start in a trigger mode: the frames stopped, the flush and the engine on (each
  // failure answered), then the software source written, one frame a trigger applied on
  // a short exposure, and the stored source again.
  HRESULT ArmTrigger() {
    HRESULT hr = S_OK;
    if (FAILED(hr = WriteRegister(this, map().frames, 0))) return hr;
    win::SleepMs(1);
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = WriteRegister(this, kTriggerEngine, 1))) return hr;
    (void)this->WriteTriggerSource(kSoftwareSource);
    (void)WriteRegister(this, map().frames, 1);
    (void)WriteRegister(this, map().apply, 1);
    (void)Self().SetExpoTimeInternal(100);
    (void)this->SetTriggerSource(m_trigger_source);
    return S_OK;
  }
  // The trigger-mode switch, the new mode already stored, with the sensor side held:
  // video mode runs free with the mixed trigger and the sequencer off (written twice
  // where `sequencer_twice`; the exposure and gain again once it is off); the trigger
  // modes arm the engine on the software source or with the mixed flag, one frame a
  // trigger on a short exposure (the exposure and gain again where `expo_after`). The
  // sensor side is released whatever the steps answered; nothing is reported.
  void SwitchTriggerMode(bool sequencer_twice, bool expo_after) {
    (void)this->bLegacyInit(0);
    win::SleepMs(10);
    const uint8_t mode = this->m_trigger_mode.load(std::memory_order_relaxed);
    if (mode == 0) {
      (void)TriggerEnable(0);
      (void)WriteRegister(this, kMixedTrigger, 0);
      if (sequencer_twice) (void)WriteRegister(this, kSequencer, 0);
      if (SUCCEEDED(WriteRegister(this, kSequencer, 0))) (void)this->CallExpoProcBoth();
    } else if (mode == 1 || mode == 2) {
      EnterTrigger();
      if (mode == 1) {
        (void)this->SetTriggerSource(kSoftwareSource);
      } else {
        (void)WriteRegister(this, kMixedTrigger, this->m_mixed_trigger.load() != 0 ? 1 : 0);
      }
      (void)WriteRegister(this, map().frames, 1);
      (void)WriteRegister(this, map().apply, 1);
      (void)Self().SetExpoTimeInternal(100);
      if (expo_after) (void)this->CallExpoProcBoth();
    }
    (void)DdrFlush();
    win::SleepMs(50);
    (void)this->bLegacyInit(3);
    win::SleepMs(10);
  }
  // Entering a trigger mode: each step only after the one before it went through.
  void EnterTrigger() {
    if (FAILED(WriteRegister(this, map().frames, 0))) return;
    win::SleepMs(1);
    if (FAILED(DdrFlush())) return;
    (void)WriteRegister(this, kTriggerEngine, 1);
  }
  uint32_t ResolutionWidth() const { return this->m_resolution == 1 ? kSensorSide / 2 : kSensorSide; }
  uint32_t ResolutionHeight() const { return ResolutionWidth(); }
  // The cooled capability word over the model's base word.
  uint32_t FamilyCapsOf(uint32_t word) const {
    return FamilyCaps(word, Cam::m_model != nullptr ? Cam::m_model->info.flag : 0);
  }

 protected:
  Family2048Model(const FamilyRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
      : Base(row.frame, model, config, path), m_row(row), m_extension(row.initial_extension) {
    m_device = &this->Port();
    m_clock_factor = row.clock;
    m_trigger_source = kSoftwareSource;
  }

  void StoreWindow(uint16_t w, uint16_t h) {
    m_window_w.store(w, std::memory_order_relaxed);
    m_window_h.store(h, std::memory_order_relaxed);
  }
  void StoreExtension(uint32_t e) { m_extension.store(e, std::memory_order_relaxed); }
  uint8_t Index() const { return uint8_t(this->m_resolution); }

 private:
  D& Self() { return static_cast<D&>(*this); }

  // The stop and still forms' roles: the version word, the switch's index, the class's
  // resolution routine, the exposure and gain again.
  class Steps final : public StepHooks {
   public:
    explicit Steps(Family2048Model& d) : d_(d) {}
    uint32_t Source(uint8_t src) override { return src == step_src::kVersion ? d_.version() : 0; }
    HRESULT Body(const Step& step) override {
      switch (step.id) {
        case step_body::kSetResolution:
          d_.m_resolution = d_.m_switch_index;
          d_.m_resolution_link = d_.m_switch_index;
          return S_OK;
        case step_body::kResolutionRoutine: return static_cast<D&>(d_).ResolutionRoutine();
        case step_body::kExpoGain: return d_.CallExpoProcGain();
        case step_body::kExpoBoth: return d_.CallExpoProcBoth();
        default: return E_NOTIMPL;
      }
    }

   private:
    Family2048Model& d_;
  };

  const FamilyRow& m_row;
  std::atomic<uint32_t> m_extension;
  std::atomic<uint16_t> m_window_w{kSensorSide};
  std::atomic<uint16_t> m_window_h{kSensorSide};
  uint16_t m_ddr_frames = 0;
  uint8_t m_switch_index = 0;
};

}  // namespace ostrel::models::cooled_d
