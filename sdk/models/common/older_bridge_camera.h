// What the two C2630 cameras on the interface chip's older programme share (1239 and
// 120F; their sensors differ, so each has its own class over this one): the frame
// table's row, the open that only opens the device, the frame read, the start at a
// resolution, the stop and still forms of the frame table, the start-up prologue
// (format request, legacy step 2, the chip's 43-register programme with 0x275A = 1),
// the wait for the sensor's identity byte, the chip's timing with the older chip's
// masked high bytes, and sensor lists that hold the sensor's timing while they run.
//
// The step interpreter runs the still forms through this class's hooks: the stored
// still index, the model's InitSensor, CallExpoProcGain and the model's own still routine.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while a caller changes speed or window:
// the members those share are relaxed atomics in the model classes. A region write
// runs where the camera object writes regions (the grab thread while streaming).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/sensor_bases/c2630.h"
#include "base/usb/c2630_protocol.h"
#include "catalogue/model_catalogue.h"
#include "models/common/bridge.h"
#include "models/common/cmos_frame_rows.h"
#include "models/common/frame_row_named.h"
#include "models/common/held_register_list.h"
#include "models/common/stop_still_forms.h"
#include "models/frame/frame_row.h"
#include "models/frame/open_form.h"
#include "models/frame/pl_usb.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cmos_a {

inline constexpr HRESULT kSensorIdTimeout = HRESULT(0x8007001F);
// The older chip's 0x275A for these two sensors.
inline constexpr uint8_t kOlderBridge275a = 0x01;
inline constexpr uint32_t kOlderIdIntervalMs = 50;
inline constexpr uint32_t kOlderIdLimitMs = 2000;

struct SensorOutput {
  uint16_t width = 0;
  uint16_t height = 0;
};

// The sensor's identity: the first byte of a three-byte read of `reg` (the reply's two
// bytes read as one word, the low byte not compared).
struct IdentityByte {
  uint16_t reg = 0;
  uint8_t byte = 0;
  uint32_t first_wait_ms = 0;  // before the first read; 50 ms before each further one
};

struct OlderBridgeRow {
  std::string_view label;  // the frame table's row
  std::span<const SensorOutput> outputs;
  IdentityByte identity;
  // A region whose identity never comes logs the time-out and still runs the region's
  // closing steps, so the stream the restart held goes on (camera 1236); else it stops
  // quietly after legacy step 3.
  bool region_closes_without_identity = false;
};

// The identity wait of `identity`: more than 2000 ms give up with `line` ("InitSensor"),
// no private flag, no mismatch line, a failed read counting as 0.
OpenForm IdentityWait(const IdentityByte& identity, uint8_t read_request, TimeoutLine line);

template <class Model>
class OlderBridgeCamera : public C2630, public PlUsb<Model>, public StepHooks {
 public:
  OlderBridgeCamera(const OlderBridgeRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
      : C2630(&m_resolution_link, FrameRowNamed(row.label).usb.endpoint, model, config, path,
              FrameRowNamed(row.label).usb.transfer_blocks, FrameRowNamed(row.label).usb.framing),
        PlUsb<Model>(model, config),
        m_row(row),
        m_frame(FrameRowNamed(row.label)) {
    PlBase::m_sensor = this;
  }

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice() {
    OpenOutcome out;
    return RunOpen(*this, *m_frame.open, m_frame.chip_id, out);
  }
  FrameReadPlan FrameRead() {
    FrameReadPlan plan = FrameReadPlanOf(m_frame, 0);
    plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, PlBase::m_expo_max);
    plan.capacity = Cam::m_model->framesize;
    return plan;
  }

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution) {
    PlBase::InitPipeLineStep1(resolution);
    m_resolution_link = PlBase::m_resolution;
    return Self().InitSensor();
  }
  HRESULT StopCamera() {
    NoStepHooks none;
    (void)RunSteps(*this, none, StopForm(m_frame.stop_form));
    return S_OK;
  }
  // The still forms' results are not used by the caller; the one the form answers is
  // handed on for the tests.
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw) {
    m_still = {resolution, still, raw};
    return RunSteps(*this, *this, StillForm(m_frame.still_form));
  }

  // ---- Step hooks --------------------------------------------------------------------
  uint32_t Source(uint8_t src) override { return src == step_src::kStillOn ? m_still.on : 0; }
  HRESULT Body(const Step& step) override {
    switch (step.id) {
      case step_body::kSetResolution: SetIndex(m_still.resolution); return S_OK;
      case step_body::kStartup: return Self().InitSensor();
      case step_body::kExpoGain: return PlBase::CallExpoProcGain();
      case step_body::kStillRoutine:
        // Only a model whose still form calls its own routine has one.
        if constexpr (requires(Model& m) { m.InitStillSensor(uint8_t(0), false, uint8_t(0)); }) {
          return Self().InitStillSensor(m_still.resolution, m_still.on != 0, m_still.raw);
        }
        return E_NOTIMPL;
      default: return E_NOTIMPL;
    }
  }

  // What tests read back.
  const FrameRow& frame_row() const { return m_frame; }
  uint8_t index() const { return PlBase::m_resolution; }
  bool Usb3() const { return (ModelFlags() & 0x40) != 0; }
  SensorOutput Output() const { return OutputOf(index()); }
  SensorOutput OutputOf(uint8_t index) const {
    return m_row.outputs[index < m_row.outputs.size() ? index : 0];
  }

 protected:
  void SetIndex(uint8_t resolution) {
    PlBase::m_resolution = resolution;
    m_resolution_link = resolution;
  }
  // The chip's programme: its 43 registers with 0x275A = 1.
  HRESULT InitSensorRegs() {
    static const OlderBridgeProgramme kProgramme = OlderBridgeProgrammeOf(kOlderBridge275a);
    return WriteBridge(*this, kProgramme);
  }
  // The format request for `o`, legacy step 2 and the chip's programme; the first
  // failure ends them.
  HRESULT StartBridge(const SensorOutput& o) {
    HRESULT hr = Set2630Format(*this, o.width, o.height);
    if (SUCCEEDED(hr)) hr = bLegacyInit(2);
    if (SUCCEEDED(hr)) hr = InitSensorRegs();
    return hr;
  }
  // The same, every result ignored, with the stream held first (the region and still
  // restarts).
  void RestartBridge(const SensorOutput& o) {
    (void)bLegacyInit(4);
    (void)Set2630Format(*this, o.width, o.height);
    (void)bLegacyInit(2);
    (void)InitSensorRegs();
  }
  HRESULT AwaitIdentity(TimeoutLine line, const char* tag = "InitSensor") {
    const IdentityByte& id = m_row.identity;
    OpenForm wait = IdentityWait(id, GetReadRequest(), line);
    wait.tag = tag;
    return PollIdentity(*this, wait, uint16_t(id.byte << 8));
  }
  void WriteTiming(const BridgeTiming& t) { (void)WriteBridgeTiming(*this, t, /*masked=*/true); }
  HRESULT WriteHeld(std::span<const uint16_t> rows) { return WriteHeldList(*this, rows); }
  HRESULT WriteRows(std::span<const uint16_t> rows) { return CmosRegWriteList(rows.data(), uint32_t(rows.size())); }

  int m_resolution_link = 0;

 private:
  Model& Self() { return static_cast<Model&>(*this); }

  struct StillArgs {
    uint8_t resolution = 0;
    uint8_t on = 0;
    uint8_t raw = 0;
  };
  const OlderBridgeRow& m_row;
  const FrameRow& m_frame;
  StillArgs m_still;
};

}  // namespace ostrel::models::cmos_a
