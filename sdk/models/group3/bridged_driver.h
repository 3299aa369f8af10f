// The bodies the bridged-sensor boards with the I/O block share (CM2904, CM2905): stop
// and sensor standby, the paced frame-memory flush and real-time bypass, the trigger
// mode switch, the trigger counts and their software pulse, the sequencer switch and
// entries, the cooler reading and target, and the capability word. `D` supplies what
// differs: its sensor start table, its modes (kModes) and their tables (kModeTables),
// its window write (SetSensorWindow), the exposure inputs (Inputs), the version
// register (kVersionRegister), the trigger source of the
// software mode (SoftwareModeSource), the count write (WriteTriggerCount) and what
// leaving trigger mode undoes (LeaveTriggerSetUp).
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <atomic>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>

#include "models/frame/hw_list.h"
#include "models/common/cooler.h"
#include "models/common/cm2807_driver.h"
#include "models/common/sony_usb_driver.h"
#include "models/common/trigger_steps.h"
#include "models/group3/cm2904_arithmetic.h"
#include "models/common/frame_memory.h"
#include "win/clock.h"

namespace ostrel::models::group3 {

// A readout mode's size: full, 2 x 2 binned and 3 x 3 binned in that order.
struct BridgedMode {
  uint32_t width = 0, height = 0;
};

// The tables that set up each mode; the full mode has 8-bit, deep and low-noise forms.
struct BridgedModeTables {
  std::span<const HwTriple> binned2, binned3, full8, full8_low_noise, full_deep, full_deep_low_noise;

  std::span<const HwTriple> Select(uint8_t resolution, bool deep, bool low_noise) const {
    if (resolution == 1) return binned2;
    if (resolution == 2) return binned3;
    if (deep) return low_noise ? full_deep_low_noise : full_deep;
    return low_noise ? full8_low_noise : full8;
  }
};

RoiRect AlignRoiGrown(const RoiRect& rect, int32_t width, int32_t height, int32_t min_width, int32_t min_height);

template <class D>
class BridgedDriver : public group2::SonyUsbDriver<D> {
  using Base = group2::SonyUsbDriver<D>;

 public:
  static constexpr uint8_t kSoftwareSource = 5;

  HRESULT StopCamera() {
    (void)WriteRegister(this, 0x0100, 0);
    return this->Send(HwList().Add(Cm2904Page(0, 0x00, 0x01)));
  }

  uint32_t GetCaps() override { return CUsb::GetCaps() | this->m_frame.caps; }
  // The version word is read at every ask: the open does not read it.
  HRESULT ReadFpgaVersion(uint16_t* version) override {
    if (version == nullptr) return E_POINTER;
    return ReadRegister(this, D::kVersionRegister, version);
  }
  HRESULT DdrFlush() override { return DdrFlushPaced(*this); }
  HRESULT SetRealtime(uint8_t mode) override {
    m_realtime_on = mode;
    return WriteRegister(this, 0xB600, mode != 0 ? 0 : m_ring_count);
  }

  void SetTriggerMode(uint8_t /*previous*/) override {
    (void)this->Pause(1);
    win::SleepMs(10);
    switch (this->m_trigger_mode.load(std::memory_order_relaxed)) {
      case 0:
        Self().LeaveTriggerSetUp();
        (void)group2::TriggerEnableBody(*this, false);
        (void)WriteRegister(this, 0xEC29, 0);
        (void)WriteRegister(this, 0xEC50, 0);
        (void)Self().CallExpoProcBoth();
        break;
      case 1:
        (void)group2::TriggerEnableBody(*this, true);
        (void)this->SetTriggerSource(Self().SoftwareModeSource());
        break;
      case 2:
        (void)group2::TriggerEnableBody(*this, true);
        (void)WriteRegister(this, 0xEC29, this->m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0);
        break;
      default: break;
    }
    (void)DdrFlush();
    (void)this->Pause(0);
    win::SleepMs(10);
  }

  // 0: stop and re-arm (pending frames dropped, the pause released on every way out);
  // 0xFFFF: continuous; else the count and, from the software line, its pulse.
  HRESULT SoftwareTrigger(uint16_t count) override {
    if (count == 0) return group2::RearmTriggerPaused(*this, 0x0100);
    if (count == 0xFFFF) return group2::StopTriggerBurst(*this, 0x0100);
    const HRESULT hr = Self().WriteTriggerCount(count);
    if (FAILED(hr)) return hr;
    if (this->m_trigger_source == kSoftwareSource || this->m_mixed_trigger.load(std::memory_order_relaxed) != 0)
      return Pulse();
    return S_OK;
  }
  // The trigger gate and the I/O block's trigger switch (the re-arm's step).
  HRESULT SetTriggerEnable(bool on) { return group2::TriggerEnableBody(*this, on); }

  HRESULT SetSequencerMode(uint8_t mode) override {
    const HRESULT hr = WriteRegister(this, 0xEC50, mode);
    if (FAILED(hr)) return hr;
    if (mode == 0) (void)Self().CallExpoProcBoth();
    return S_OK;
  }
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override {
    return this->Send(Cm2904SequencerExposure(Self().Inputs(), step, time));
  }
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override {
    return this->Send(Cm2904SequencerGain(step, uint16_t(gain < 0xFFFF ? gain : 0xFFFF)));
  }

  HRESULT GetTemperature(int16_t* temperature) override {
    if (temperature == nullptr) return E_POINTER;
    return ReadCoolerTemperature(this->Port(), m_cooler_on, temperature);
  }
  HRESULT SetTECTarget(int16_t target) override { return SetTecTarget(this->Port(), target); }

  // What tests read back.
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_width; }
  uint32_t window_height() const { return m_window_height; }
  uint16_t ring_count() const { return m_ring_count; }
  bool cooler_on() const { return m_cooler_on; }

 protected:
  BridgedDriver(const FrameRow& frame, const ModelRecord* model, Implcfg* config, const std::string& path)
      : Base(frame, model, config, path, kSoftwareSource) {}

  // The sensor start table, the sample depth and the readout of the mode; a failure of
  // the first two ends it.
  HRESULT InitSensorWith(std::span<const HwTriple> start) {
    HRESULT hr = this->Send(HwList().Append(start));
    if (FAILED(hr)) return hr;
    hr = WriteRegister(this, 0x0200, Self().PlbIsHighDepth() ? 1 : 0);
    if (FAILED(hr)) return hr;
    WriteModeTable();
    win::SleepMs(10);
    return S_OK;
  }
  // The frame memory of a window; the sections sent apart or as one burst.
  void ConfigDdrFrames(uint32_t width, uint32_t height, bool one_burst) {
    const DdrRing r = ConfigDdrFrames1(width, height, Self().PlbIsHighDepth(), m_realtime_on != 0);
    m_ring_count = r.count;
    if (one_burst) {
      (void)this->Send(HwList().Append(r.frames.triples()).Append(r.blocks.triples()));
    } else {
      (void)this->Send(r.frames);
      (void)this->Send(r.blocks);
    }
  }
  // The size of mode `index` (the full mode for an index out of range).
  static BridgedMode ModeOf(uint8_t index) { return D::kModes[index < std::size(D::kModes) ? index : 0]; }
  // `rect`, or the whole frame of the current mode when it is empty.
  RoiRect FullOrRegion(const RoiRect& rect) {
    if (rect.left != 0 || rect.top != 0 || rect.right != 0 || rect.bottom != 0) return rect;
    const BridgedMode g = ModeOf(Self().m_resolution);
    return {0, 0, int32_t(g.width), int32_t(g.height)};
  }
  RoiRect AlignRoi(const RoiRect& rect) override {
    const BridgedMode g = ModeOf(Self().m_resolution);
    return AlignRoiGrown(rect, int32_t(g.width), int32_t(g.height), 96, 32);
  }
  // The mode register, the sample depth of the full mode, the mode's table and its
  // whole window.
  void WriteModeTable() {
    D& d = Self();
    const uint8_t mode = d.m_resolution;
    (void)WriteRegister(this, 0x0400, mode);
    if (mode != 1 && mode != 2) (void)WriteRegister(this, 0x1F02, d.Deep() ? 3 : 1);
    (void)this->Send(HwList().Append(D::kModeTables.Select(mode, d.Deep(), d.PlbIsLowNoise())));
    const BridgedMode g = ModeOf(mode);
    d.SetSensorWindow(g.width, g.height, 0, 0);
  }
  HRESULT Pulse() {
    constexpr HwTriple kPulse[] = {{kTargetFpga, 0xEC0A, 0}, {kTargetFpga, 0xEC0A, 1}, {kTargetFpga, 0xEC0A, 0}};
    return this->Send(HwList().Append(kPulse));
  }

  std::atomic<uint32_t> m_line_length{1200};
  uint32_t m_window_width = 0;
  uint32_t m_window_height = 0;
  uint16_t m_ring_count = 0;
  uint8_t m_realtime_on = 0;
  bool m_cooler_on = false;  // set only once the cooler was switched on

 private:
  D& Self() { return static_cast<D&>(*this); }
};

}  // namespace ostrel::models::group3
