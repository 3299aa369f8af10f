// The anatomy every cooled group-A driver class shares: the sensor part on CSonyCmos and
// the pipeline part PlUsb over one object, opened by the row's open form, frames read by
// the row's trailer forms, the FPGA version word kept from the open, and the start and
// stop hooks of the camera object (pipeline step 1, then the family's start-up
// sequence; the family's stop). A family class derives from CooledModel<itself> and
// supplies InitSensor and ShutdownCamera; it may replace Trailers() where the trailer
// depends on more than the version word, and names its cooling controls with
// Controls() to take the shared cooler, fan, heater, temperature and light bodies.
//
// Runs on it: the cooled group-A families (A1 to A12, CTecHoldSensor, CTecThreeReadout),
// every uncooled class through UncooledModel (uncooled_model.h), the group-B, group-C and
// 2048 x 2048 anatomies (cooled_b_model.h, group_c_model.h, family_2048_model.h) and group
// C's classes that take none of them (CCooled4640, CCooled8256, CCooledC28).
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/sensor_bases/csony.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/frame/cooling.h"
#include "models/frame/frame_math.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/open_form.h"
#include "models/frame/pl_usb.h"
#include "models/frame/raw_frame.h"
#include "models/frame/step_list.h"
#include "models/frame/usb_constants.h"
#include "models/common/cooler.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {

// The cooler registers of the first board of families A1, A7, A8 and A9: stopping the
// fan reports a failed cooler switch-off.
inline constexpr FirstGenerationCooler kFirstBoardCooler{
    .tec = 0x2700, .target = 0x2600, .fan = 0xB000, .temperature = 0x6000, .fan_stop_checks_switch = true};
// The first board of the three-readout families (A5, A10, A11, A12), with its heater.
inline constexpr FirstGenerationCooler kThreeReadoutCoolerFirst{.tec = 0x4700,
                                                                .target = 0x4800,
                                                                .fan = 0xB100,
                                                                .heater_enable = 0x2500,
                                                                .heater_level = 0x2700,
                                                                .temperature = 0x8800,
                                                                .heater_level4 = 0};

// Sensor register `reg` = `data` through the FPGA's sensor window: FPGA register
// 0x1000 + page, the offset in the high byte of the value.
inline HwList& SensorByte(HwList& list, uint16_t reg, uint32_t data) {
  return list.Fpga(uint16_t(0x1000 + (reg >> 8)), (uint32_t(reg & 0xFF) << 8) | (data & 0xFF));
}

// A list's FPGA rows as host pairs, with a camera wait as a host sleep (the first
// boards play what the later boards send as one bulk request).
inline std::vector<uint16_t> HostPairsOf(const HwList& list) {
  std::vector<uint16_t> pairs;
  pairs.reserve(list.triples().size() * 2);
  for (const HwTriple& t : list.triples()) pairs.insert(pairs.end(), {t.reg, t.value});
  return pairs;
}

// The frame row of a cooled class: CSonyCmos without the I/O mix-in, its own start and
// stop forms, and the camera's frame memory where the board has one.
constexpr FrameRow CooledFrameRow(std::string_view label, uint16_t pid, uint16_t twin, uint16_t chip_id,
                                  const OpenForm* open, std::span<const VersionedTrailer> trailer, bool ring) {
  return {.label = label,
          .subsystem = 30,
          .pids = {pid, twin},
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kNone,
          .usb = UsbConstantsOf(SensorBase::kSonyCmos),
          .chip_id = chip_id,
          .open = open,
          .trailer = trailer,
          .start_form = kOwnForm,
          .stop_form = kOwnForm,
          .ring_bytes = ring ? kFrameMemoryBytes : 0,
          .ring_margin = ring ? kRingMargin : 0};
}

// Fourth revisions, between the guarded zero and the count of a counted trigger: a stream
// reset and a stream-hold pulse, each failure ending the trigger.
inline constexpr Step kTriggerPulse[] = {step::Wait(1),
                                         {.kind = StepKind::kStreamReset, .fail = OnFail::kReturn},
                                         step::Wait(1),
                                         step::Write(0xB200, 1, OnFail::kReturn),
                                         step::Wait(1),
                                         step::Write(0xB200, 0, OnFail::kReturn),
                                         step::Wait(1)};

// The frame-memory flush: hold, reset, release. The first failure is answered; the
// release runs on every exit once the hold was sent, so a failed reset never leaves
// the stream held.
inline constexpr Step kFlushSteps[] = {step::Write(0xB200, 1, OnFail::kReturn), step::Wait(1),
                                       {.kind = StepKind::kStreamReset, .fail = OnFail::kReturn}, step::Wait(30)};
inline constexpr Step kFlushClose[] = {step::Write(0xB200, 0, OnFail::kKeep), step::Wait(1)};
inline constexpr StepList kFrameMemoryFlush{.steps = kFlushSteps, .close = kFlushClose, .close_from = 0};

// A board's cooling controls: the first cooler generation's registers (a board without
// a heater has heater_enable 0), or, when `first` is null, the second generation's
// fixed registers with the board's row; and whether the LED and tail light are the
// register 0x2000 (else the base's request).
struct BoardControls {
  const FirstGenerationCooler* first = nullptr;
  CoolerRow second{};
  bool register_lights = false;
};

// A class that names its cooling controls gets the cooler, fan, heater, temperature
// and light operations below; any other keeps its bases'.
template <class D>
concept NamesBoardControls = requires(const D& d) {
  { d.Controls() } -> std::same_as<BoardControls>;
};

template <class D>
class CooledModel : public CSonyCmos, public PlUsb<D> {
 public:
  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice() {
    OpenOutcome out;
    const HRESULT hr = RunOpen(*this, *m_frame.open, m_frame.chip_id, out);
    if (SUCCEEDED(hr)) m_version = out.version;
    return hr;
  }
  FrameReadPlan FrameRead() {
    FrameReadPlan plan = TrailerPlan(Self().Trailers(), m_version);
    plan.packed12 = m_frame.packed12;
    plan.still_reads = m_frame.still_reads;
    plan.wait_ms = FrameWaitLimitMs(Trigger(), this->m_expo_max);
    plan.capacity = Cam::m_model->framesize;
    return plan;
  }
  std::span<const VersionedTrailer> Trailers() const { return m_frame.trailer; }

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution) {
    this->InitPipeLineStep1(resolution);
    m_resolution_link = this->m_resolution;
    return Self().InitSensor();
  }
  HRESULT StopCamera() {
    Self().ShutdownCamera();
    return S_OK;
  }

  // The version word read at open.
  HRESULT ReadFpgaVersion(uint16_t* version) override {
    if (version == nullptr) return E_POINTER;
    *version = m_version;
    return S_OK;
  }

  // ---- Cooling and lights by the board's controls ---------------------------------------
  // Every switch returns its first failed write; the cooler flag is set only once the
  // switch-on write went through.
  HRESULT SetTecEnable(int32_t on) override {
    if constexpr (NamesBoardControls<D>) {
      const BoardControls c = Self().Controls();
      if (c.first != nullptr) return ostrel::SetTec(Port(), *c.first, m_cooler_mode, on != 0);
      return ostrel::SetTec(Port(), m_cooler_on, on != 0, c.second);
    } else {
      return CSonyCmos::SetTecEnable(on);
    }
  }
  HRESULT SetTECTarget(int16_t target) override {
    if constexpr (NamesBoardControls<D>) {
      const BoardControls c = Self().Controls();
      if (c.first != nullptr) return ostrel::SetTecTarget(Port(), *c.first, target);
      return ostrel::SetTecTarget(Port(), target);
    } else {
      return CSonyCmos::SetTECTarget(target);
    }
  }
  HRESULT SetFanSpeed(int32_t speed) override {
    if constexpr (NamesBoardControls<D>) {
      const BoardControls c = Self().Controls();
      if (c.first != nullptr) return ostrel::SetFan(Port(), *c.first, m_cooler_mode, speed);
      return ostrel::SetFan(Port(), m_cooler_on, speed);
    } else {
      return CSonyCmos::SetFanSpeed(speed);
    }
  }
  // Level 0 switches the heater off and answers 0; a board without a heater answers
  // E_NOTIMPL.
  HRESULT SetHeat(int32_t level) override {
    if constexpr (NamesBoardControls<D>) {
      const BoardControls c = Self().Controls();
      if (c.first != nullptr && c.first->heater_enable == 0) return E_NOTIMPL;
      const HRESULT hr = c.first != nullptr ? ostrel::SetHeat(Port(), *c.first, level)
                                            : ostrel::SetHeat(Port(), level, c.second);
      return level == 0 ? S_OK : hr;
    } else {
      return CSonyCmos::SetHeat(level);
    }
  }
  HRESULT GetTemperature(int16_t* temperature) override {
    if constexpr (NamesBoardControls<D>) {
      if (temperature == nullptr) return E_POINTER;
      const BoardControls c = Self().Controls();
      if (c.first != nullptr) return ostrel::ReadCoolerTemperature(Port(), *c.first, m_cooler_mode, temperature);
      return ostrel::ReadCoolerTemperature(Port(), m_cooler_on, temperature, c.second);
    } else {
      return CSonyCmos::GetTemperature(temperature);
    }
  }
  HRESULT SetLedState(uint8_t index, uint16_t state, uint16_t period) override {
    if constexpr (NamesBoardControls<D>) {
      if (Self().Controls().register_lights) return ostrel::SetLight(Port(), state);
    }
    return CSonyCmos::SetLedState(index, state, period);
  }
  HRESULT SetTaillight(int32_t on) override {
    if constexpr (NamesBoardControls<D>) {
      if (Self().Controls().register_lights) return ostrel::SetLight(Port(), on);
    }
    return CSonyCmos::SetTaillight(on);
  }
  // Whether the cooler is switched on, by the board's flag.
  bool cooler_on() const {
    if constexpr (NamesBoardControls<D>) {
      if (static_cast<const D&>(*this).Controls().first == nullptr) return m_cooler_on;
    }
    return m_cooler_mode != 0;
  }

  uint16_t version() const { return m_version; }
  const FrameRow& frame_row() const { return m_frame; }

  // The trigger-mode switch of the boards whose trigger re-runs the start-up: the
  // sample depth (inverted where the board wants it so), the legacy stop and a stream
  // reset; in video mode then the start-up, the region size, the flush and the legacy
  // start. Results not looked at.
  void SwitchTriggerByRestart(bool depth_inverted = true) {
    (void)WriteRegister(this, 0x0200, this->PlbIsHighDepth() != depth_inverted ? 1 : 0);
    win::SleepMs(20);
    (void)bLegacyInit(0);
    win::SleepMs(20);
    (void)ostrel::StreamReset(*this);
    win::SleepMs(30);
    if (Trigger()) return;
    (void)Self().InitSensor();
    (void)UpdateRoiSize(*this, 0, 0);
    win::SleepMs(10);
    (void)DdrFlush();
    (void)bLegacyInit(3);
  }

 protected:
  CooledModel(const FrameRow& frame, const ModelRecord* model, Implcfg* config, const std::string& path)
      : CSonyCmos(&m_resolution_link, frame.usb.endpoint, model, config, path, frame.usb.transfer_blocks,
                  frame.usb.framing),
        PlUsb<D>(model, config),
        m_frame(frame) {
    PlBase::m_sensor = this;
  }

  bool Usb3() const { return Cam::m_model != nullptr && (Cam::m_model->info.flag & kFlagUsb3) != 0; }
  bool Trigger() const { return m_trigger_mode.load(std::memory_order_relaxed) != 0; }
  // One bulk triple request; an empty list sends nothing.
  HRESULT Send(const HwList& list) {
    if (list.triples().empty()) return S_OK;
    return WriteTriples(Port(), list);
  }
  // One bulk pair request (0xDA) of the list's rows, which hold no waits.
  HRESULT SendBulkPairs(const HwList& list) {
    const std::vector<uint16_t> pairs = HostPairsOf(list);
    if (pairs.empty()) return S_OK;
    return bWriteRegBulk(this, uint32_t(pairs.size() * 2), pairs.data());
  }
  // The sample depth while the stream is held: 0xB200 = 1, 1 ms, stream reset, 1 ms,
  // 0x0200 = depth, the bandwidth again (line length, ring and frame rate follow),
  // 0xB200 = 0, whose result is answered.
  HRESULT HoldAndSetDepth(bool deep) {
    (void)WriteRegister(this, 0xB200, 1);
    win::SleepMs(1);
    (void)ostrel::StreamReset(*this);
    win::SleepMs(1);
    (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
    (void)this->SetBandwidth(this->m_bandwidth, true);
    return WriteRegister(this, 0xB200, 0);
  }
  // The list's sensor rows one register at a time (waits as host sleeps); the first
  // failed write ends it.
  HRESULT SendSensorPairs(const HwList& list) {
    const std::vector<uint16_t> pairs = HostPairsOf(list);
    if (pairs.empty()) return S_OK;
    return WriteSonyI2CList(this, pairs.data(), uint32_t(pairs.size()));
  }
  // The list's rows one by one through WriteRegister; the first failed write ends it.
  HRESULT SendPairs(const HwList& list) {
    const std::vector<uint16_t> pairs = HostPairsOf(list);
    if (pairs.empty()) return S_OK;
    return WriteRegisterList(this, pairs.data(), uint32_t(pairs.size()));
  }

  const FrameRow& m_frame;
  int m_resolution_link = 0;
  uint16_t m_version = 0;
  bool m_cooler_on = false;  // second generation: set only once the switch-on write went through

 private:
  D& Self() { return static_cast<D&>(*this); }
};

}  // namespace ostrel::models::cooled_a
